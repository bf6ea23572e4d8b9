// My Attendance's figures, all computed from the fetched records and the ticking clock: production
// minutes (a running break counted), period sums and overtime, the four cards with their
// comparisons, greeting, ring, day summary, timeline positions, the history's filters and the report.
import { addDays, daysBetween, weekStart } from "@/api/timezone";
import { toCsv } from "@/files/csv";
import { clockDuration, hoursDotMinutes, minutesBetween, minutesOfDay } from "../kit/time";

export const DAY_TARGET = 540;
export const WEEK_TARGET = 2400;
export const MONTH_TARGET = 9600;
export const OVERTIME_REFERENCE = 1680;
const TIMELINE_START = 360;
const TIMELINE_SPAN = 840;

export interface AttendanceRecord {
  id: string;
  employeeId: string;
  date: string;
  checkInAt?: string | null;
  checkOutAt?: string | null;
  breakStartedAt?: string | null;
  breakMinutes?: number | null;
  workMinutes?: number | null;
  workedMinutes?: number | null;
  status?: string | null;
  presenceStatus?: string | null;
  createdAt?: string | null;
}

export const dayOfRecord = (r: AttendanceRecord) => r.date.slice(0, 10);
export const isOpen = (r: AttendanceRecord | undefined | null) => !!r?.checkInAt && !r.checkOutAt;

/** Production minutes: live for today's open record, else what the service fixed. */
export function productionMinutes(r: AttendanceRecord, today: string, now: Date): number {
  if (dayOfRecord(r) === today && isOpen(r)) {
    const running = r.breakStartedAt ? Math.max(0, minutesBetween(r.breakStartedAt, now)) : 0;
    return Math.max(0, minutesBetween(r.checkInAt!, now) - ((r.breakMinutes ?? 0) + running));
  }
  return r.workMinutes ?? r.workedMinutes ?? 0;
}

export const overtimeMinutes = (production: number) => Math.max(0, production - DAY_TARGET);

export interface Range {
  from: string;
  to: string;
}

/** This week (Monday on), last week, this month and last month around today. */
export function periods(today: string): { week: Range; lastWeek: Range; month: Range; lastMonth: Range } {
  const monday = weekStart(today);
  const first = `${today.slice(0, 7)}-01`;
  const lastMonthEnd = addDays(first, -1);
  return {
    week: { from: monday, to: today },
    lastWeek: { from: addDays(monday, -7), to: addDays(monday, -1) },
    month: { from: first, to: today },
    lastMonth: { from: `${lastMonthEnd.slice(0, 7)}-01`, to: lastMonthEnd },
  };
}

const inRange = (r: AttendanceRecord, range: Range) => dayOfRecord(r) >= range.from && dayOfRecord(r) <= range.to;

export function sumProduction(records: readonly AttendanceRecord[], range: Range, today: string, now: Date, each = (m: number) => m): number {
  let total = 0;
  for (const r of records) if (inRange(r, range)) total += each(productionMinutes(r, today, now));
  return total;
}

/** The rounded change against the previous value; none when the previous is 0. */
export function comparison(current: number, previous: number): { percent: number; up: boolean } | null {
  if (!previous) return null;
  const change = ((current - previous) / previous) * 100;
  return { percent: Math.round(Math.abs(change)), up: change >= 0 };
}

export interface FigureCard {
  label: string;
  value: string;
  target: number;
  caption: string;
  change: { percent: number; up: boolean } | null;
}

export function figureCards(records: readonly AttendanceRecord[], today: string, now: Date): FigureCard[] {
  const p = periods(today);
  const day = (d: string): Range => ({ from: d, to: d });
  const sum = (range: Range) => sumProduction(records, range, today, now);
  const overtime = (range: Range) => sumProduction(records, range, today, now, overtimeMinutes);
  const card = (label: string, cur: number, prev: number, target: number, by: string): FigureCard => ({
    label,
    value: hoursDotMinutes(cur),
    target,
    caption: `by ${by}`,
    change: comparison(cur, prev),
  });
  return [
    card("Total Hours Today", sum(day(today)), sum(day(addDays(today, -1))), DAY_TARGET / 60, "Yesterday"),
    card("Total Hours Week", sum(p.week), sum(p.lastWeek), WEEK_TARGET / 60, "Last Week"),
    card("Total Hours Month", sum(p.month), sum(p.lastMonth), MONTH_TARGET / 60, "Last Month"),
    card("Overtime this Month", overtime(p.month), overtime(p.lastMonth), OVERTIME_REFERENCE / 60, "Last Month"),
  ];
}

/** "Good Morning, Sam": the hour on the organisation's clock, the first word of the name. */
export function greeting(hour: number, displayName: string | null | undefined): string {
  const part = hour < 12 ? "Good Morning" : hour < 18 ? "Good Afternoon" : "Good Evening";
  const first = (displayName ?? "").trim().split(/\s+/)[0];
  return `${part}, ${first || "there"}`;
}

export const ringFraction = (production: number) => Math.min(1, Math.max(0, production / DAY_TARGET));

/** "Production :" text: live while open, else hours.minutes " hrs". */
export const productionText = (r: AttendanceRecord | undefined, production: number) =>
  isOpen(r) ? clockDuration(production) : `${hoursDotMinutes(production)} hrs`;

export interface DaySummary {
  working: number | null;
  productive: number | null;
  breaks: number | null;
  overtime: number | null;
}

export function daySummary(r: AttendanceRecord | undefined, production: number, now: Date): DaySummary {
  if (!r?.checkInAt) return { working: null, productive: null, breaks: null, overtime: null };
  const working = Math.max(0, minutesBetween(r.checkInAt, r.checkOutAt ?? now));
  return { working, productive: production, breaks: Math.max(0, working - production), overtime: overtimeMinutes(production) };
}

/** A time's place on the 06:00–20:00 line, 0…1. */
export const timelinePosition = (minutesAfterMidnight: number) => Math.min(1, Math.max(0, (minutesAfterMidnight - TIMELINE_START) / TIMELINE_SPAN));
export const TIMELINE_HOURS = ["06:00", "08:00", "10:00", "12:00", "14:00", "16:00", "18:00", "20:00"];

/** The worked span and its productive first part, as positions on the line. */
export function timeline(r: AttendanceRecord | undefined, production: number, now: Date, zone: string | null) {
  if (!r?.checkInAt) return null;
  const start = minutesOfDay(new Date(r.checkInAt), zone);
  const endAt = r.checkOutAt ? new Date(r.checkOutAt) : now;
  const end = minutesOfDay(endAt, zone);
  const s = timelinePosition(start);
  const e = Math.max(s, timelinePosition(end));
  return { start: s, productiveEnd: Math.min(e, timelinePosition(start + production)), end: e };
}

// "All time Attendance".
export const RANGE_PRESETS = [
  ["7", "Last 7 days"],
  ["30", "Last 30 days"],
  ["60", "Last 60 days"],
  ["90", "Last 90 days"],
  ["custom", "Custom range"],
] as const;

export function presetRange(preset: string, today: string): Range {
  const n = Number(preset) || 60;
  return { from: addDays(today, -n), to: today };
}

export interface HistoryFilter {
  status: string;
  search: string;
}

/** Newest first, by status and the typed part of the date. */
export function filterHistory(records: readonly AttendanceRecord[], f: HistoryFilter): AttendanceRecord[] {
  const q = f.search.trim();
  return records
    .filter((r) => (!f.status || r.status === f.status) && (!q || dayOfRecord(r).includes(q)))
    .sort((a, b) => dayOfRecord(b).localeCompare(dayOfRecord(a)));
}

export const statusesPresent = (records: readonly AttendanceRecord[]) => [...new Set(records.map((r) => r.status).filter((s): s is string => !!s))].sort();
export const statusLabel = (s: string | null | undefined) => (s ?? "").replace(/_/g, " ");

export function overtimeCell(production: number): string {
  const o = overtimeMinutes(production);
  return o > 0 ? `${Math.round(o)} Min` : "-";
}

export function productionCell(r: AttendanceRecord, today: string, now: Date): string {
  const p = productionMinutes(r, today, now);
  return dayOfRecord(r) === today && isOpen(r) ? clockDuration(p) : `${hoursDotMinutes(p)} Hrs`;
}

/** "Showing {a} to {b} of {n} entries". */
export function entriesText(page: number, size: number, total: number): string {
  const a = total ? (page - 1) * size + 1 : 0;
  return `Showing ${a} to ${Math.min(total, page * size)} of ${total} entries`;
}

export const reportName = (range: Range) => `attendance-${range.from}-to-${range.to}.csv`;

/** The report: every filtered record (all pages); no field needs quotes, so none gets them. */
export function reportText(records: readonly AttendanceRecord[], today: string, now: Date): string {
  const rows = records.map((r) => {
    const p = Math.round(productionMinutes(r, today, now));
    return [dayOfRecord(r), r.checkInAt ?? "", r.checkOutAt ?? "", r.status ?? "", p, Math.max(0, p - DAY_TARGET)];
  });
  return toCsv(["Date", "Check In", "Check Out", "Status", "Production (min)", "Overtime (min)"], rows);
}

/** A correction's time: the record's date + "T" + HH:MM + ":00"; left out when blank. */
export function correctionBody(r: AttendanceRecord, checkIn: string, checkOut: string, reason: string): Record<string, string> {
  const at = (hhmm: string) => `${dayOfRecord(r)}T${hhmm}:00`;
  return {
    attendanceId: r.id,
    reason: reason.trim(),
    ...(checkIn ? { requestedCheckInAt: at(checkIn) } : {}),
    ...(checkOut ? { requestedCheckOutAt: at(checkOut) } : {}),
  };
}

export const daysInRange = (range: Range) => daysBetween(range.from, range.to) + 1;
