// The content calendar's arithmetic: the days each view asks the service for, where a post sits
// (day and hour in the display zone), how the arrows move, the week grid's hours and the month
// grid's cells. Days are "YYYY-MM-DD" in the display zone; the service is asked in whole UTC days.
import { addDays, calendarParts, dateTimeFormat, monthGrid, weekStart } from "@/api/timezone";
import type { Post } from "./api";
import { captionOf, platformsOf } from "./format";

export type CalendarView = "week" | "month" | "list";

const pad2 = (n: number) => String(n).padStart(2, "0");
const utcMidnight = (day: string) => `${day}T00:00:00.000Z`;

/** The calendar day of an instant in the zone. */
export function dayOfInstant(d: Date, zone: string | null): string {
  const p = calendarParts(d, zone);
  return `${p.year}-${pad2(p.month)}-${pad2(p.day)}`;
}

/** The first shown day of a view around `anchor`: the week's Monday, the month grid's Monday, the month's 1st. */
export function viewStart(view: CalendarView, anchor: string): string {
  if (view === "week") return weekStart(anchor);
  const first = `${anchor.slice(0, 7)}-01`;
  return view === "month" ? weekStart(first) : first;
}

/** What the service is asked for: a day before the view to some days after its start, at 00:00 UTC. */
export function requestRange(view: CalendarView, anchor: string): { from: string; to: string } {
  const start = viewStart(view, anchor);
  const after = view === "week" ? 8 : view === "month" ? 43 : 120;
  return { from: utcMidnight(addDays(start, -1)), to: utcMidnight(addDays(start, after)) };
}

/** The anchor one step back (-1) or forward (+1): 7 days, a month, or four months. */
export function moveAnchor(view: CalendarView, anchor: string, dir: 1 | -1): string {
  if (view === "week") return addDays(anchor, 7 * dir);
  const months = view === "month" ? 1 : 4;
  const y = Number(anchor.slice(0, 4));
  const m0 = Number(anchor.slice(5, 7)) - 1 + months * dir;
  const year = y + Math.floor(m0 / 12);
  return `${year}-${pad2((((m0 % 12) + 12) % 12) + 1)}-01`;
}

/** The seven days of the week shown for `anchor`. */
export const weekDays = (anchor: string) => Array.from({ length: 7 }, (_, i) => addDays(weekStart(anchor), i));

/** The month grid for `anchor`'s month: always six weeks (42 days), as the service range assumes. */
export function monthCells(anchor: string): string[] {
  const weeks = monthGrid(Number(anchor.slice(0, 4)), Number(anchor.slice(5, 7))).flat();
  const out = [...weeks];
  while (out.length < 42) out.push(addDays(out[out.length - 1]!, 1));
  return out;
}

/** Where a post sits: its scheduled time's day and hour in the zone; null without a time. */
export function placement(p: Pick<Post, "scheduledAt">, zone: string | null): { day: string; hour: number } | null {
  if (!p.scheduledAt) return null;
  const d = new Date(p.scheduledAt);
  if (Number.isNaN(d.getTime())) return null;
  const parts = calendarParts(d, zone);
  return { day: `${parts.year}-${pad2(parts.month)}-${pad2(parts.day)}`, hour: parts.hour };
}

/** The week grid's rows: 8 up to (not including) 20, widened to every shown post's hour. */
export function weekHours(postHours: number[]): number[] {
  let from = 8;
  let to = 20;
  for (const h of postHours) {
    from = Math.max(0, Math.min(from, h));
    to = Math.min(24, Math.max(to, h + 1));
  }
  return Array.from({ length: to - from }, (_, i) => from + i);
}

/** "12 AM", "6 AM", "12 PM", "8 PM". */
export const hourLabel = (h: number) => `${h % 12 === 0 ? 12 : h % 12} ${h < 12 ? "AM" : "PM"}`;

/** The zone's short offset at an instant, "GMT+0" read as "GMT". */
export function shortZoneLabel(zone: string | null, at: Date): string {
  const name = dateTimeFormat("en-US", { timeZone: zone ?? undefined, timeZoneName: "shortOffset" })
    .formatToParts(at)
    .find((x) => x.type === "timeZoneName")?.value;
  return !name || name === "GMT+0" ? "GMT" : name;
}

/** A month cell's posts: at most three, and how many more there are. */
export function cellPosts<T>(posts: T[], max = 3): { shown: T[]; more: number } {
  return { shown: posts.slice(0, max), more: Math.max(0, posts.length - max) };
}

/** The filters the calendar applies itself: the network and the search text. */
export function calendarMatches(p: Post, network: string, search: string): boolean {
  if (network && !platformsOf(p).includes(network)) return false;
  const q = search.trim().toLowerCase();
  if (!q) return true;
  return [p.title ?? "", captionOf(p), p.campaign?.name ?? ""].some((t) => t.toLowerCase().includes(q));
}
