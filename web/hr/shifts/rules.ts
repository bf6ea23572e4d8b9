// Shift figures: the span (an end at or before the start is the next day), work time, the timeline
// bar with its centred break, 12-hour clock and duration texts, weekly-off names, assignment states
// and the schedule of a week on the organisation's day, the cards, the dialog's body and the export.
import { addDays, weekStart } from "@/api/timezone";
import { vsLastQuarter } from "@/hr/kit/change";

export interface ShiftEmployee {
  firstName?: string | null;
  lastName?: string | null;
  employeeNumber?: string | null;
  department?: { name?: string | null } | null;
}
export interface Shift {
  id: string;
  name: string;
  code?: string | null;
  startTime: string;
  endTime: string;
  graceMinutes: number;
  breakMinutes: number;
  weeklyOff?: number[] | null;
  isActive: boolean;
  assignments?: ShiftAssignment[];
  createdAt?: string | null;
}
export interface ShiftAssignment {
  id: string;
  employeeId: string;
  employee?: ShiftEmployee | null;
  shift?: Shift | null;
  effectiveFrom: string;
  effectiveTo?: string | null;
  createdAt?: string | null;
}

export const SHORT_DAYS = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"] as const;
export const LONG_DAYS = ["Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"] as const;

const minutesOf = (hhmm: string) => {
  const m = /^(\d{1,2}):(\d{2})/.exec(hhmm);
  return m ? Number(m[1]) * 60 + Number(m[2]) : 0;
};

/** Start and end in minutes after midnight, the end moved a day on when not after the start. */
export function shiftSpan(startTime: string, endTime: string): { start: number; end: number; span: number } {
  const start = minutesOf(startTime);
  let end = minutesOf(endTime);
  if (end <= start) end += 1440;
  return { start, end, span: end - start };
}

export function workMinutes(s: Pick<Shift, "startTime" | "endTime" | "breakMinutes">): number {
  const { span } = shiftSpan(s.startTime, s.endTime);
  return span - Math.min(Math.max(0, s.breakMinutes || 0), span);
}

const pad2 = (n: number) => String(n).padStart(2, "0");

/** "10:00 PM" of minutes after midnight (a later day wraps); 00:xx is 12:xx AM. */
export function clock12(minutes: number): string {
  const m = ((Math.round(minutes) % 1440) + 1440) % 1440;
  const h = Math.floor(m / 60);
  return `${pad2(h % 12 === 0 ? 12 : h % 12)}:${pad2(m % 60)} ${h < 12 ? "AM" : "PM"}`;
}

export const clockText = (hhmm: string) => clock12(minutesOf(hhmm));

/** "8h", "7h 30m". */
export function durationText(minutes: number): string {
  const m = Math.max(0, Math.round(minutes));
  const h = Math.floor(m / 60);
  return m % 60 ? `${h}h ${m % 60}m` : `${h}h`;
}

/** "10:00 PM – 06:00 AM": the start and start + span. */
export function spanText(s: Pick<Shift, "startTime" | "endTime">): string {
  const { start, span } = shiftSpan(s.startTime, s.endTime);
  return `${clock12(start)} – ${clock12(start + span)}`;
}

export interface TimelineSegment {
  kind: "work" | "break";
  /** Share of the bar, 0…1. */
  from: number;
  to: number;
}

/** The bar over the span: work, the break (clamped to 0…span) centred, work; and its four markers. */
export function timeline(s: Pick<Shift, "startTime" | "endTime" | "breakMinutes">) {
  const { start, span } = shiftSpan(s.startTime, s.endTime);
  const brk = Math.min(Math.max(0, s.breakMinutes || 0), span);
  const breakStart = span / 2 - brk / 2;
  const breakEnd = breakStart + brk;
  const share = (m: number) => (span ? m / span : 0);
  const segments: TimelineSegment[] = [
    { kind: "work", from: 0, to: share(breakStart) },
    { kind: "break", from: share(breakStart), to: share(breakEnd) },
    { kind: "work", from: share(breakEnd), to: 1 },
  ];
  const markers = [
    { label: "Work", at: clock12(start) },
    { label: "Break", at: clock12(start + breakStart) },
    { label: "Work", at: clock12(start + breakEnd) },
    { label: "End", at: clock12(start + span) },
  ];
  return { segments, markers, caption: `${durationText(span - brk)} work time (including ${brk}m break)` };
}

export const weeklyOffOf = (s: Pick<Shift, "weeklyOff">) => [...(s.weeklyOff ?? [0, 6])].sort((a, b) => a - b);
/** Short names in day order joined by ", "; "—" when none. */
export const weeklyOffShort = (s: Pick<Shift, "weeklyOff">) =>
  weeklyOffOf(s)
    .map((d) => SHORT_DAYS[d])
    .join(", ") || "—";
export const weeklyOffLong = (s: Pick<Shift, "weeklyOff">) =>
  weeklyOffOf(s)
    .map((d) => LONG_DAYS[d])
    .join(", ") || "—";

export type AssignmentState = "Upcoming" | "Ended" | "Active";
export function assignmentState(a: Pick<ShiftAssignment, "effectiveFrom" | "effectiveTo">, today: string): AssignmentState {
  if (a.effectiveFrom.slice(0, 10) > today) return "Upcoming";
  if (a.effectiveTo && a.effectiveTo.slice(0, 10) < today) return "Ended";
  return "Active";
}

export const employeeName = (e: ShiftEmployee | null | undefined) => [e?.firstName ?? "", e?.lastName ?? ""].join(" ").trim();

/** The assignment in force on a day: from on or before it, to absent or on or after it; the latest from wins. */
export function assignmentOn<A extends Pick<ShiftAssignment, "effectiveFrom" | "effectiveTo">>(list: readonly A[], day: string): A | undefined {
  let best: A | undefined;
  for (const a of list) {
    const from = a.effectiveFrom.slice(0, 10);
    if (from > day || (a.effectiveTo && a.effectiveTo.slice(0, 10) < day)) continue;
    if (!best || from > best.effectiveFrom.slice(0, 10)) best = a;
  }
  return best;
}

export interface ScheduleDay {
  day: string;
  /** "Weekly Off", the shift's code (else name) and its times, or "—". */
  text: string;
  kind: "off" | "shift" | "none";
}

/** The seven days of the week holding `anchor`, Monday first, each from the assignment in force. */
export function weekSchedule(assignments: readonly ShiftAssignment[], shifts: readonly Shift[], anchor: string) {
  const monday = weekStart(anchor);
  const shiftOf = (a: ShiftAssignment | undefined) => (a ? (shifts.find((s) => s.id === a.shift?.id) ?? a.shift ?? undefined) : undefined);
  const days: ScheduleDay[] = Array.from({ length: 7 }, (_, i) => {
    const day = addDays(monday, i);
    const s = shiftOf(assignmentOn(assignments, day));
    if (!s) return { day, text: "—", kind: "none" };
    const weekday = new Date(`${day}T12:00:00Z`).getUTCDay();
    if (weeklyOffOf(s).includes(weekday)) return { day, text: "Weekly Off", kind: "off" };
    return { day, text: `${s.code || s.name} ${s.startTime} - ${s.endTime}`, kind: "shift" };
  });
  const first = shiftOf(assignmentOn(assignments, monday));
  return { monday, days, legend: first ? `${first.code || first.name} ${first.name} (${first.startTime} - ${first.endTime})` : null };
}

/** The four cards: shifts and assigned employees with their quarter change, unassigned, upcoming. */
export function shiftCards(shifts: readonly Shift[], assignments: readonly ShiftAssignment[], activeEmployees: number, today: string, zone: string | null) {
  const assigned = new Set(assignments.map((a) => a.employeeId)).size;
  return {
    total: shifts.length,
    totalChange: vsLastQuarter(
      shifts.map((s) => s.createdAt),
      today,
      zone,
    ),
    assigned,
    assignedChange: vsLastQuarter(
      assignments.map((a) => a.createdAt ?? a.effectiveFrom),
      today,
      zone,
    ),
    unassigned: Math.max(0, activeEmployees - assigned),
    upcoming: assignments.filter((a) => a.effectiveFrom.slice(0, 10) > today).length,
  };
}

/** The distinct weekly-off sets among the shifts as filter entries: key and label. */
export function weeklyOffChoices(shifts: readonly Shift[]): Array<[string, string]> {
  const seen = new Map<string, string>();
  for (const s of shifts) seen.set(weeklyOffOf(s).join(","), weeklyOffShort(s));
  return [...seen.entries()];
}

export interface ShiftFilter {
  search: string;
  status: "" | "active" | "inactive";
  weeklyOff: string;
}
export function filterShifts(shifts: readonly Shift[], f: ShiftFilter): Shift[] {
  const q = f.search.trim().toLowerCase();
  return shifts.filter(
    (s) =>
      (!q || s.name.toLowerCase().includes(q) || (s.code ?? "").toLowerCase().includes(q)) &&
      (!f.status || (f.status === "active") === s.isActive) &&
      (!f.weeklyOff || weeklyOffOf(s).join(",") === f.weeklyOff),
  );
}

export const deleteManyText = (n: number) => "Delete " + n + " shift" + (n > 1 ? "s" : "") + "?";

export interface ShiftForm {
  name: string;
  code: string;
  startTime: string;
  endTime: string;
  graceMinutes: string;
  breakMinutes: string;
  weeklyOff: number[];
}
export const emptyShiftForm = (): ShiftForm => ({
  name: "",
  code: "",
  startTime: "09:30",
  endTime: "18:00",
  graceMinutes: "15",
  breakMinutes: "60",
  weeklyOff: [0, 6],
});
export const formOfShift = (s: Shift): ShiftForm => ({
  name: s.name,
  code: s.code ?? "",
  startTime: s.startTime,
  endTime: s.endTime,
  graceMinutes: String(s.graceMinutes ?? 0),
  breakMinutes: String(s.breakMinutes ?? 0),
  weeklyOff: weeklyOffOf(s),
});
/** A weekday toggled in or out, the list kept sorted. */
export const toggleDay = (list: readonly number[], day: number) => (list.includes(day) ? list.filter((d) => d !== day) : [...list, day].sort((a, b) => a - b));
export const canSaveShift = (f: ShiftForm) => !!f.name.trim() && !!f.startTime && !!f.endTime;
/** The body sent: numbers that do not parse are 0, the code left out when blank. */
export function shiftBody(f: ShiftForm): Record<string, unknown> {
  const num = (v: string) => {
    const n = parseInt(v, 10);
    return Number.isFinite(n) ? n : 0;
  };
  return {
    name: f.name.trim(),
    ...(f.code.trim() ? { code: f.code.trim() } : {}),
    startTime: f.startTime,
    endTime: f.endTime,
    graceMinutes: num(f.graceMinutes),
    breakMinutes: num(f.breakMinutes),
    weeklyOff: [...f.weeklyOff].sort((a, b) => a - b),
  };
}

export const SHIFTS_CSV_HEADER = ["Name", "Code", "Start", "End", "Break (mins)", "Grace (mins)", "Weekly Off", "Employees", "Status"] as const;
export const shiftCsvRows = (shifts: readonly Shift[]) =>
  shifts.map((s) => [
    s.name,
    s.code ?? "",
    s.startTime,
    s.endTime,
    s.breakMinutes,
    s.graceMinutes,
    weeklyOffOf(s)
      .map((d) => SHORT_DAYS[d])
      .join(", "),
    s.assignments?.length ?? 0,
    s.isActive ? "Active" : "Inactive",
  ]);

/** The week label: the short month and year of the week's Monday. */
export const weekLabel = (monday: string) => new Date(`${monday}T12:00:00Z`).toLocaleDateString("en-US", { month: "short", year: "numeric", timeZone: "UTC" });
