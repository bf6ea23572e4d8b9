// Times, ordering and day groups of meetings, the card countdown and accent, and the calendar marks.
import { dateTimeFormat } from "@/api/timezone";
import type { CalendarEvent, Meeting } from "./types";

const MIN = 60_000;
const DAY = 86_400_000;

/** Meetings the page lists: everything but interviews and chat calls. */
export function listedMeetings(all: Meeting[]): Meeting[] {
  return all.filter((m) => m.type !== "interview" && m.type !== "call" && m.type !== "voice_call");
}

const ms = (iso: string | null | undefined) => (iso ? Date.parse(iso) : NaN);

/** Start: scheduled, else started, else created (ms; NaN without any). */
export function meetingStart(m: Meeting): number {
  return ms(m.scheduledAt ?? m.startedAt ?? m.createdAt);
}

/** End, or null when the card shows it open ended. */
export function meetingEnd(m: Meeting): number | null {
  if (m.endedAt) return ms(m.endedAt);
  if (m.status === "started" && m.startedAt) return ms(m.startedAt) + (m.durationMinutes ?? 60) * MIN;
  if (m.status === "scheduled" && m.scheduledAt && m.durationMinutes) return ms(m.scheduledAt) + m.durationMinutes * MIN;
  return null;
}

/** The date past meetings are ordered and grouped by. */
export function pastDate(m: Meeting): number {
  return ms(m.endedAt ?? m.startedAt ?? m.scheduledAt ?? m.createdAt);
}

/** A formatter in the zone (the machine's when none), made once. */
export function formatter(timeZone: string | null | undefined, opts: Intl.DateTimeFormatOptions, locale = "en-US"): Intl.DateTimeFormat {
  return dateTimeFormat(locale, { ...opts, timeZone: timeZone ?? undefined });
}

/** "YYYY-MM-DD" of a moment in the given zone (the organisation's, else the machine's). */
export function dayKey(t: number, timeZone?: string | null): string {
  return formatter(timeZone, { year: "numeric", month: "2-digit", day: "2-digit" }, "en-CA").format(new Date(t));
}

export interface DayGroup {
  day: string;
  meetings: Meeting[];
}

function group(list: Meeting[], at: (m: Meeting) => number, tz: string | null | undefined, newestFirst: boolean): DayGroup[] {
  const sorted = [...list].sort((a, b) => (newestFirst ? at(b) - at(a) : at(a) - at(b)));
  const out: DayGroup[] = [];
  for (const m of sorted) {
    const day = dayKey(at(m), tz);
    const last = out[out.length - 1];
    if (last && last.day === day) last.meetings.push(m);
    else out.push({ day, meetings: [m] });
  }
  return out;
}

/**
 * The upcoming tab: live meetings first under today, then scheduled ones by start, grouped by day
 * ascending; with `onlyDay` only that day's scheduled meetings.
 */
export function upcomingGroups(all: Meeting[], now: number, tz?: string | null, onlyDay?: string | null): DayGroup[] {
  const scheduled = all.filter((m) => m.status === "scheduled" && (!onlyDay || dayKey(meetingStart(m), tz) === onlyDay));
  const groups = group(scheduled, meetingStart, tz, false);
  const live = onlyDay ? [] : all.filter((m) => m.status === "started").sort((a, b) => meetingStart(a) - meetingStart(b));
  if (!live.length) return groups;
  const today = dayKey(now, tz);
  const g = groups.find((x) => x.day === today);
  if (g) g.meetings = [...live, ...g.meetings];
  else groups.unshift({ day: today, meetings: live });
  return groups.sort((a, b) => a.day.localeCompare(b.day));
}

export function pastGroups(all: Meeting[], tz?: string | null): DayGroup[] {
  return group(
    all.filter((m) => m.status === "ended"),
    pastDate,
    tz,
    true,
  );
}

function addDays(day: string, n: number): string {
  const [y, mo, d] = day.split("-").map(Number);
  return new Date(Date.UTC(y!, mo! - 1, d! + n)).toISOString().slice(0, 10);
}

/** "Today", "Tomorrow", "Yesterday" (with the long date beside it), else the short date. */
export function dayHeading(day: string, now: number, tz?: string | null): { label: string; long: string | null } {
  const today = dayKey(now, tz);
  const [y, mo, d] = day.split("-").map(Number);
  const noon = new Date(Date.UTC(y!, mo! - 1, d!, 12));
  const long = formatter("UTC", { weekday: "long", day: "numeric", month: "long", year: "numeric" }).format(noon);
  const named = day === today ? "Today" : day === addDays(today, 1) ? "Tomorrow" : day === addDays(today, -1) ? "Yesterday" : null;
  if (named) return { label: named, long };
  return { label: formatter("UTC", { weekday: "short", month: "short", day: "numeric" }).format(noon), long: null };
}

export const countLabel = (n: number) => `${n} ${n === 1 ? "meeting" : "meetings"}`;

/** "In 25 min", "In 3h 5m", "In 2h" for a start within 24 hours; null otherwise. */
export function countdown(start: number, now: number): string | null {
  const diff = start - now;
  if (!(diff > 0) || diff > DAY) return null;
  const minutes = Math.ceil(diff / MIN);
  if (minutes < 60) return `In ${minutes} min`;
  const h = Math.floor(minutes / 60);
  const m = minutes % 60;
  return m ? `In ${h}h ${m}m` : `In ${h}h`;
}

/** Index 0–5 of a card's accent colour: hash × 31 + char code over the id, 32-bit. */
export function accentIndex(id: string): number {
  let hash = 0;
  for (let i = 0; i < id.length; i++) hash = (Math.imul(hash, 31) + id.charCodeAt(i)) | 0;
  return Math.abs(hash) % 6;
}

/** Scheduled meetings that start at most 7 days ahead (overdue included), first 6 by start. */
export function nextSevenDays(all: Meeting[], now: number): Meeting[] {
  return all
    .filter((m) => m.status === "scheduled" && meetingStart(m) <= now + 7 * DAY)
    .sort((a, b) => meetingStart(a) - meetingStart(b))
    .slice(0, 6);
}

export interface DayEntry {
  at: number;
  title: string;
}

/** Entries per day of calendar events and scheduled meetings; a meeting an event stands for counts once. */
export function calendarEntries(events: CalendarEvent[], meetings: Meeting[], tz?: string | null): Map<string, DayEntry[]> {
  const out = new Map<string, DayEntry[]>();
  const add = (at: number, title: string) => {
    if (Number.isNaN(at)) return;
    const k = dayKey(at, tz);
    out.set(k, [...(out.get(k) ?? []), { at, title }]);
  };
  const covered = new Set(events.map((e) => e.sourceId).filter(Boolean));
  for (const e of events) add(Date.parse(e.startsAt), e.title);
  for (const m of meetings) if (m.status === "scheduled" && m.scheduledAt && !covered.has(m.id)) add(Date.parse(m.scheduledAt), m.title);
  for (const list of out.values()) list.sort((a, b) => a.at - b.at);
  return out;
}

/** The weeks (Sunday first) of a month as day keys, null outside the month. */
export function monthGrid(year: number, month: number): Array<Array<string | null>> {
  const first = new Date(Date.UTC(year, month, 1)).getUTCDay();
  const days = new Date(Date.UTC(year, month + 1, 0)).getUTCDate();
  const cells: Array<string | null> = Array(first).fill(null);
  for (let d = 1; d <= days; d++) cells.push(`${year}-${String(month + 1).padStart(2, "0")}-${String(d).padStart(2, "0")}`);
  while (cells.length % 7) cells.push(null);
  const weeks: Array<Array<string | null>> = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(cells.slice(i, i + 7));
  return weeks;
}

/** A start rounded to the nearest quarter hour, seconds zeroed. */
export function roundToQuarter(t: number): number {
  const q = 15 * MIN;
  return Math.round(t / q) * q;
}

/** The "YYYY-MM-DDTHH:MM" a date-time field shows for a moment, on the clock of the zone (the machine's when none). */
export function wallClock(t: number, timeZone?: string | null): string {
  const parts = formatter(timeZone, { year: "numeric", month: "2-digit", day: "2-digit", hour: "2-digit", minute: "2-digit", hourCycle: "h23" }, "en-CA")
    .formatToParts(new Date(t))
    .reduce<Record<string, string>>((o, p) => ((o[p.type] = p.value), o), {});
  return `${parts.year}-${parts.month}-${parts.day}T${parts.hour}:${parts.minute}`;
}

/**
 * The moment a date-time field's "YYYY-MM-DDTHH:MM" names on the zone's clock (the machine's when
 * none); NaN when it is not such a text. A time skipped by a clock change lands after the gap.
 */
export function fromWallClock(text: string, timeZone?: string | null): number {
  const m = /^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2})$/.exec(text);
  if (!m) return NaN;
  const asUtc = Date.UTC(+m[1]!, +m[2]! - 1, +m[3]!, +m[4]!, +m[5]!);
  // The zone's offset at a moment: its clock read as if it were UTC, less the moment.
  const offset = (t: number) => Date.parse(wallClock(t, timeZone) + ":00Z") - t;
  const first = asUtc - offset(asUtc);
  return asUtc - offset(first);
}

/** Schedule check: a start more than 60 s in the past is refused. */
export const startTooEarly = (start: number, now: number) => start < now - 60_000;
