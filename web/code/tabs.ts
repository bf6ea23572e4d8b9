// Open tabs and their states follow renames, moves and deletes by whole path segments.
import { isUnder, movedPath } from "./tree";

export interface Tabs<S> {
  tabs: string[];
  active: string | null;
  states: Record<string, S>;
}

export function renameTabs<S>(t: Tabs<S>, from: string, to: string): Tabs<S> {
  const move = (p: string) => movedPath(p, from, to) ?? p;
  const states: Record<string, S> = {};
  for (const [p, s] of Object.entries(t.states)) states[move(p)] = s;
  return { tabs: t.tabs.map(move), active: t.active === null ? null : move(t.active), states };
}

export function closeTabsUnder<S>(t: Tabs<S>, root: string): Tabs<S> {
  const tabs = t.tabs.filter((p) => !isUnder(p, root));
  const states = Object.fromEntries(Object.entries(t.states).filter(([p]) => !isUnder(p, root)));
  const active = t.active !== null && !isUnder(t.active, root) ? t.active : (tabs.at(-1) ?? null);
  return { tabs, active, states };
}

/** Closing one tab: the active tab becomes the last remaining one. */
export function closeTab<S>(t: Tabs<S>, path: string): Tabs<S> {
  const tabs = t.tabs.filter((p) => p !== path);
  const { [path]: _gone, ...states } = t.states;
  return { tabs, active: t.active === path ? (tabs.at(-1) ?? null) : t.active, states };
}

/** Paths of `paths` that a rename of `from` touches. */
export function affected(paths: string[], root: string): string[] {
  return paths.filter((p) => isUnder(p, root));
}
