// Overall Attendance: the period, every employee's status on every day of it, the cards, trend,
// distribution, department rates, the employee table's filters and working hours, and the export.
import { addDays, daysBetween, wallClockInstant, weekStart } from "@/api/timezone";
import { toCsv } from "@/files/csv";
import { departmentName, fullName } from "../kit/records";
import type { Employee } from "../kit/types";
import { minutesBetween } from "../kit/time";
import { dayOfRecord, type AttendanceRecord, type Range } from "./rules";

export const MAX_DAYS = 62;
export type DayStatus = "Present" | "Absent" | "Late" | "On Leave";
export const STATUSES: readonly DayStatus[] = ["Present", "Absent", "On Leave", "Late"];

export type PeriodKind = "today" | "week" | "month" | "custom";

/** The chosen period; a custom end before its start is replaced by the start. */
export function periodRange(kind: PeriodKind, today: string, custom?: Range): Range {
  switch (kind) {
    case "today":
      return { from: today, to: today };
    case "week":
      return { from: weekStart(today), to: today };
    case "month":
      return { from: `${today.slice(0, 7)}-01`, to: today };
    case "custom": {
      const from = custom?.from || today;
      const to = custom?.to && custom.to >= from ? custom.to : from;
      return { from, to };
    }
  }
}

/** From the start to the earlier of the end and today, at most 62 days. */
export function periodDays(range: Range, today: string): string[] {
  const end = range.to < today ? range.to : today;
  const n = Math.min(MAX_DAYS, daysBetween(range.from, end) + 1);
  return Array.from({ length: Math.max(0, n) }, (_, i) => addDays(range.from, i));
}

export interface LeaveSpan {
  employeeId: string;
  startDate: string;
  endDate: string;
  status: string;
}

/** The instant a check-in of the day becomes late: 09:30 on the organisation's clock. */
export const lateAfter = (day: string, zone: string | null) => wallClockInstant(`${day}T09:30`, zone).getTime() + 59_999;

/** `late` is the instant from which a check-in of that day counts as late (see `lateAfter`). */
export function dayStatus(r: AttendanceRecord | undefined, onLeave: boolean, late: number): DayStatus {
  if (!r) return onLeave ? "On Leave" : "Absent";
  if (r.status === "absent") return "Absent";
  if (r.status === "on_leave" || r.status === "leave") return "On Leave";
  if (r.status === "late" || (r.checkInAt && Date.parse(r.checkInAt) > late)) return "Late";
  return "Present";
}

export interface Picture {
  days: string[];
  /** Status per employee id, one per day. */
  statuses: Map<string, DayStatus[]>;
  /** Each employee's record of the last day (today when the period reaches it). */
  todays: Map<string, AttendanceRecord | undefined>;
}

/** Every counted employee's status on every day of the period. */
export function picture(
  employees: readonly Employee[],
  records: readonly AttendanceRecord[],
  leaves: readonly LeaveSpan[],
  days: readonly string[],
  zone: string | null,
): Picture {
  const first = days[0] ?? "";
  const last = days[days.length - 1] ?? "";
  const byKey = new Map<string, AttendanceRecord>();
  for (const r of records) {
    const d = dayOfRecord(r);
    if (d >= first && d <= last) byKey.set(`${r.employeeId}|${d}`, r);
  }
  const leaveOf = new Map<string, LeaveSpan[]>();
  for (const l of leaves)
    if (l.status === "approved" && l.endDate.slice(0, 10) >= first && l.startDate.slice(0, 10) <= last)
      leaveOf.set(l.employeeId, [...(leaveOf.get(l.employeeId) ?? []), l]);
  // One zone lookup a day, not one a record.
  const late = days.map((d) => lateAfter(d, zone));
  const statuses = new Map<string, DayStatus[]>();
  const todays = new Map<string, AttendanceRecord | undefined>();
  for (const e of employees) {
    const spans = leaveOf.get(e.id) ?? [];
    statuses.set(
      e.id,
      days.map((d, i) => {
        const onLeave = spans.length > 0 && spans.some((l) => l.startDate.slice(0, 10) <= d && l.endDate.slice(0, 10) >= d);
        return dayStatus(byKey.get(`${e.id}|${d}`), onLeave, late[i]!);
      }),
    );
    todays.set(e.id, byKey.get(`${e.id}|${last}`));
  }
  return { days: [...days], statuses, todays };
}

export const counted = (employees: readonly Employee[]) => employees.filter((e) => e.status !== "terminated");

/** Count per status on one day index (the last: today). */
export function countsOn(p: Picture, index: number): Record<DayStatus, number> {
  const out: Record<DayStatus, number> = { Present: 0, Absent: 0, Late: 0, "On Leave": 0 };
  for (const list of p.statuses.values()) {
    const s = list[index];
    if (s) out[s]++;
  }
  return out;
}

/** "12.5%"; "—" when the total is 0. */
export const share = (n: number, total: number) => (total > 0 ? `${((n / total) * 100).toFixed(1)}%` : "—");

/** The trend's labels: every ceil(days / 6)-th day and the last. */
export function trendLabels(days: readonly string[], format: (d: string) => string): string[] {
  const step = Math.max(1, Math.ceil(days.length / 6));
  return days.map((d, i) => (i % step === 0 || i === days.length - 1 ? format(d) : ""));
}

export function trendSeries(p: Picture): Record<DayStatus, number[]> {
  const out: Record<DayStatus, number[]> = { Present: [], Absent: [], Late: [], "On Leave": [] };
  p.days.forEach((_, i) => {
    const c = countsOn(p, i);
    for (const s of STATUSES) out[s].push(c[s]);
  });
  return out;
}

/** Per department: employees and the present-or-late share of employee-days, largest first. */
export function departmentRates(employees: readonly Employee[], p: Picture): Array<{ name: string; employees: number; percent: number }> {
  const groups = new Map<string, { employees: number; attended: number }>();
  for (const e of employees) {
    const name = departmentName(e) === "—" ? "Unassigned" : departmentName(e);
    const g = groups.get(name) ?? { employees: 0, attended: 0 };
    g.employees++;
    g.attended += (p.statuses.get(e.id) ?? []).filter((s) => s === "Present" || s === "Late").length;
    groups.set(name, g);
  }
  const days = Math.max(1, p.days.length);
  return [...groups]
    .map(([name, g]) => ({ name, employees: g.employees, percent: Math.round((g.attended / (g.employees * days)) * 100) }))
    .sort((a, b) => b.employees - a.employees || a.name.localeCompare(b.name));
}

/** The location column: the employee's free-text address. */
export const locationOf = (e: Employee) => e.address?.trim() || "";

export interface TableFilter {
  search: string;
  department: string;
  location: string;
  status: string;
}

export interface EmployeeRow {
  employee: Employee;
  name: string;
  number: string;
  department: string;
  location: string;
  status: DayStatus;
  record: AttendanceRecord | undefined;
}

export function employeeRows(employees: readonly Employee[], p: Picture, f: TableFilter): EmployeeRow[] {
  const q = f.search.trim().toLowerCase();
  const last = p.days.length - 1;
  const rows: EmployeeRow[] = [];
  for (const e of employees) {
    const row: EmployeeRow = {
      employee: e,
      name: fullName(e),
      number: e.employeeNumber ?? "",
      department: departmentName(e),
      location: locationOf(e),
      status: p.statuses.get(e.id)?.[last] ?? "Absent",
      record: p.todays.get(e.id),
    };
    if (q && !`${row.name} ${row.number}`.toLowerCase().includes(q)) continue;
    if (f.department && row.department !== f.department) continue;
    if (f.location && row.location !== f.location) continue;
    if (f.status && row.status !== f.status) continue;
    rows.push(row);
  }
  return rows;
}

/** Worked minutes of the day: fixed by the service, else counted since check-in while still in. */
export function workingMinutes(r: AttendanceRecord | undefined, now: Date): number | null {
  if (!r) return null;
  if (r.workedMinutes != null) return r.workedMinutes;
  if (r.workMinutes != null) return r.workMinutes;
  if (r.checkInAt && !r.checkOutAt) return Math.max(0, minutesBetween(r.checkInAt, now));
  return null;
}

export function workingText(r: AttendanceRecord | undefined, now: Date): string {
  const m = workingMinutes(r, now);
  if (m === null) return "—";
  const whole = Math.floor(m);
  return `${Math.floor(whole / 60)}h ${whole % 60}m`;
}

/** The export: every filtered employee, every field quoted. */
export function exportText(rows: readonly EmployeeRow[], now: Date, time: (iso: string | null | undefined) => string): string {
  return toCsv(
    ["Employee", "Employee ID", "Department", "Location", "Status", "Check In", "Check Out", "Working Hours"],
    rows.map((r) => [r.name, r.number, r.department, r.location, r.status, time(r.record?.checkInAt), time(r.record?.checkOutAt), workingText(r.record, now)]),
    { quoting: "always" },
  );
}
