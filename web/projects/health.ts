import { localDay, startOfDay } from "./dates";

export type ProjectStatus = "active" | "on_hold" | "completed" | "archived";
export type HealthLabel = "On Hold" | "Completed" | "Archived" | "At Risk" | "On Track";

export function projectHealth(p: { status: string; targetDate?: string | null }, now: Date): HealthLabel {
  if (p.status === "on_hold") return "On Hold";
  if (p.status === "completed") return "Completed";
  if (p.status === "archived") return "Archived";
  const target = localDay(p.targetDate);
  if (target && target < startOfDay(now)) return "At Risk";
  return "On Track";
}

export function projectProgress(tasks: ReadonlyArray<{ status: string }>): number {
  if (tasks.length === 0) return 0;
  return Math.round((tasks.filter((t) => t.status === "done").length / tasks.length) * 100);
}

/** Unsigned 32-bit string hash: h = h*31 + code mod 2^32. Picks a card banner stably per project. */
export function bannerHash(id: string): number {
  let h = 0;
  for (let i = 0; i < id.length; i++) h = (Math.imul(h, 31) + id.charCodeAt(i)) >>> 0;
  return h;
}

export const BANNER_STYLES = [
  "from-sky-500/70 to-indigo-500/70",
  "from-emerald-500/70 to-teal-500/70",
  "from-amber-500/70 to-orange-500/70",
  "from-rose-500/70 to-pink-500/70",
  "from-violet-500/70 to-fuchsia-500/70",
  "from-slate-500/70 to-zinc-500/70",
] as const;

export function bannerStyle(id: string): string {
  return BANNER_STYLES[bannerHash(id) % BANNER_STYLES.length];
}
