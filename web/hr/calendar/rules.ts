// The HR calendar: the month grid from Sunday, the fetched month's bounds as the organisation's
// times in ISO, items placed on their start day, cell titles with "+{n} more", "Upcoming", and the
// event dialog's body.
import { addDays, calendarParts, dayIn, daysBetween, wallClockInstant } from "@/api/timezone";

export interface CalendarItem {
  id: string;
  title: string;
  description?: string | null;
  startAt: string;
  endAt: string;
  allDay?: boolean;
  type?: string | null;
  visibility?: string | null;
}

export const WEEKDAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];
const pad2 = (n: number) => String(n).padStart(2, "0");

export const monthFirst = (year: number, month: number) => `${year}-${pad2(month)}-01`;
export function monthLast(year: number, month: number): string {
  return addDays(month === 12 ? `${year + 1}-01-01` : `${year}-${pad2(month + 1)}-01`, -1);
}
export function shiftMonth(year: number, month: number, by: number): { year: number; month: number } {
  const i = year * 12 + (month - 1) + by;
  return { year: Math.floor(i / 12), month: (i % 12) + 1 };
}

/** The month's days, the first row padded with empty cells (null) up to the first day's weekday. */
export function sundayGrid(year: number, month: number): Array<string | null> {
  const first = monthFirst(year, month);
  // 1970-01-04 was a Sunday.
  const pad = (((daysBetween("1970-01-04", first) % 7) + 7) % 7) as number;
  const n = daysBetween(first, monthLast(year, month)) + 1;
  return [...Array<null>(pad).fill(null), ...Array.from({ length: n }, (_, i) => addDays(first, i))];
}

/** The month fetched: its first day 00:00 to its last day 23:59:59 on the zone's clock, as ISO. */
export function monthBounds(year: number, month: number, zone: string | null): { from: string; to: string } {
  const from = wallClockInstant(`${monthFirst(year, month)}T00:00`, zone);
  const to = new Date(wallClockInstant(`${monthLast(year, month)}T23:59`, zone).getTime() + 59_000);
  return { from: from.toISOString(), to: to.toISOString() };
}

/** Items on the day of their start only. */
export function placeItems(items: readonly CalendarItem[], zone: string | null): Map<string, CalendarItem[]> {
  const out = new Map<string, CalendarItem[]>();
  for (const it of [...items].sort((a, b) => a.startAt.localeCompare(b.startAt))) {
    const d = dayIn(new Date(it.startAt), zone);
    out.set(d, [...(out.get(d) ?? []), it]);
  }
  return out;
}

/** Up to three titles and "+{n} more". */
export function cellTitles(items: readonly CalendarItem[]): { titles: string[]; more: string | null } {
  return { titles: items.slice(0, 3).map((i) => i.title), more: items.length > 3 ? `+${items.length - 3} more` : null };
}

export function upcoming(items: readonly CalendarItem[], now: Date): CalendarItem[] {
  return items
    .filter((i) => new Date(i.endAt).getTime() >= now.getTime())
    .sort((a, b) => a.startAt.localeCompare(b.startAt))
    .slice(0, 12);
}

export function badgeOf(i: CalendarItem): string {
  if (i.type === "holiday") return "holiday";
  if (i.type === "leave") return "leave";
  return i.visibility === "organisation" ? "org" : "private";
}

export interface EventForm {
  title: string;
  description: string;
  date: string;
  allDay: boolean;
  start: string;
  end: string;
  visibility: "private" | "organisation";
}

export const newEventForm = (date: string): EventForm => ({
  title: "",
  description: "",
  date,
  allDay: true,
  start: "09:00",
  end: "10:00",
  visibility: "private",
});

/** The create body: all-day 00:00:00–23:59:59, else the times, each the zone's wall clock sent in ISO. */
export function eventBody(f: EventForm, zone: string | null, canManage: boolean): Record<string, unknown> {
  const at = (hhmm: string, seconds = 0) => new Date(wallClockInstant(`${f.date}T${hhmm}`, zone).getTime() + seconds * 1000).toISOString();
  const description = f.description.trim();
  return {
    title: f.title.trim(),
    ...(description ? { description } : {}),
    startAt: f.allDay ? at("00:00") : at(f.start),
    endAt: f.allDay ? at("23:59", 59) : at(f.end),
    allDay: f.allDay,
    visibility: canManage ? f.visibility : "private",
  };
}

/** "Dec 17" and, for timed items, " · 09:00–10:00" on the zone's clock. */
export function whenText(i: CalendarItem, zone: string | null, dateText: (iso: string) => string): string {
  if (i.allDay) return dateText(i.startAt);
  const hm = (iso: string) => {
    const p = calendarParts(new Date(iso), zone);
    return `${pad2(p.hour)}:${pad2(p.minute)}`;
  };
  return `${dateText(i.startAt)} · ${hm(i.startAt)}–${hm(i.endAt)}`;
}
