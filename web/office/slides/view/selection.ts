// Selection rules: a press takes or toggles whole groups; a marquee chooses what it overlaps.
import { overlaps } from "../deck/geometry";
import { SLIDE_H, SLIDE_W, type SlideElement } from "../deck/model";

/** The element and every member of its group. */
export const groupOf = (els: SlideElement[], id: string): string[] => {
  const el = els.find((e) => e.id === id);
  if (!el) return [];
  return el.groupId ? els.filter((e) => e.groupId === el.groupId).map((e) => e.id) : [id];
};

/** The ids extended to whole groups, in list order. */
export function withGroups(els: SlideElement[], ids: string[]): string[] {
  const want = new Set(ids);
  const groups = new Set(els.filter((e) => want.has(e.id) && e.groupId).map((e) => e.groupId));
  return els.filter((e) => want.has(e.id) || (e.groupId && groups.has(e.groupId))).map((e) => e.id);
}

export function pressSelect(els: SlideElement[], selected: string[], id: string, toggle: boolean): string[] {
  const members = groupOf(els, id);
  if (!toggle) return members;
  const out = new Set(selected);
  for (const m of members)
    if (out.has(m)) out.delete(m);
    else out.add(m);
  return els.filter((e) => out.has(e.id)).map((e) => e.id);
}

/** Whether a press at this slide point may start a marquee. */
export const marqueeStarts = (x: number, y: number) => x >= -40 && x <= SLIDE_W + 40 && y >= -40 && y <= SLIDE_H + 40;

export interface Rect {
  l: number;
  t: number;
  r: number;
  b: number;
}
export function marqueeRect(x0: number, y0: number, x1: number, y1: number): Rect {
  const c = (v: number, max: number) => Math.min(max, Math.max(0, v));
  return { l: c(Math.min(x0, x1), SLIDE_W), t: c(Math.min(y0, y1), SLIDE_H), r: c(Math.max(x0, x1), SLIDE_W), b: c(Math.max(y0, y1), SLIDE_H) };
}

export function marqueeSelect(els: SlideElement[], selected: string[], rect: Rect, add: boolean): string[] {
  const hits = withGroups(
    els,
    els.filter((e) => overlaps(e, rect)).map((e) => e.id),
  );
  return add ? withGroups(els, [...selected, ...hits]) : hits;
}
