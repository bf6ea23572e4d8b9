// The attendance timesheet grid: the period's days on the organisation's calendar, minutes per
// employee and day, approved leave expanded day by day, holidays, the cell of a day, the cards, one
// page of rows and the export.
import { addDays, daysBetween, weekStart } from "@/api/timezone";

export interface GridRecord {
  employeeId: string;
  date: string;
  checkInAt?: string | null;
  checkOutAt?: string | null;
  workMinutes?: number | null;
  workedMinutes?: number | null;
  status?: string | null;
  presenceStatus?: string | null;
  createdAt?: string | null;
}
export interface GridLeave {
  employeeId: string;
  leaveTypeName?: string | null;
  startDate: string;
  endDate: string;
  status: string;
}
export interface GridHoliday {
  name: string;
  date: string;
  isRecurring?: boolean | null;
}

/** Holidays by day within the period: a recurring one falls on its month and day in every year of it. */
export function holidaysIn(holidays: readonly GridHoliday[], days: readonly string[]): Map<string, string> {
  const inPeriod = new Set(days);
  const years = [...new Set(days.map((d) => d.slice(0, 4)))];
  const out = new Map<string, string>();
  for (const h of holidays) {
    const d = h.date.slice(0, 10);
    for (const day of h.isRecurring ? years.map((y) => y + d.slice(4)) : [d]) if (inPeriod.has(day)) out.set(day, h.name);
  }
  return out;
}
export interface GridEmployee {
  id: string;
  firstName?: string | null;
  lastName?: string | null;
  department?: { name?: string | null } | null;
  departmentName?: string | null;
}

export type Period = "month" | "week";
export const MAX_LEAVE_DAYS = 400;
export const DAY_TARGET = 480;
export const OVERTIME_FROM = 540;

/** The period's days, first to last, and its label. */
export function periodDays(period: Period, anchor: string): { days: string[]; label: string } {
  if (period === "week") {
    const first = weekStart(anchor);
    const days = Array.from({ length: 7 }, (_, i) => addDays(first, i));
    return { days, label: `${days[0]} – ${days[6]}` };
  }
  const first = `${anchor.slice(0, 7)}-01`;
  const next = addDays(first, 32).slice(0, 7) + "-01";
  const days = Array.from({ length: daysBetween(first, next) }, (_, i) => addDays(first, i));
  const label = new Date(`${first}T12:00:00Z`).toLocaleDateString("en-US", { month: "long", year: "numeric", timeZone: "UTC" });
  return { days, label };
}

/** The anchor moved by one period. */
export function movePeriod(period: Period, anchor: string, step: -1 | 1): string {
  if (period === "week") return addDays(anchor, 7 * step);
  const y = Number(anchor.slice(0, 4));
  const m = Number(anchor.slice(5, 7)) - 1 + step;
  const yy = y + Math.floor(m / 12);
  return `${yy}-${String((((m % 12) + 12) % 12) + 1).padStart(2, "0")}-01`;
}

/** The record's minutes: workMinutes, else workedMinutes, else for today's open record the minutes since check-in. */
export function recordMinutes(r: GridRecord, today: string, now: Date): number | null {
  if (typeof r.workMinutes === "number") return r.workMinutes;
  if (typeof r.workedMinutes === "number") return r.workedMinutes;
  if (r.date.slice(0, 10) === today && r.checkInAt && !r.checkOutAt) return Math.max(0, Math.floor((now.getTime() - Date.parse(r.checkInAt)) / 60_000));
  return null;
}

/** Approved leave by employee and day, each request at most 400 days, with the type's name. */
export function expandLeave(leave: readonly GridLeave[]): Map<string, string> {
  const out = new Map<string, string>();
  for (const l of leave) {
    if (l.status !== "approved") continue;
    const n = Math.min(MAX_LEAVE_DAYS, daysBetween(l.startDate.slice(0, 10), l.endDate.slice(0, 10)) + 1);
    for (let i = 0; i < n; i++) out.set(`${l.employeeId}|${addDays(l.startDate.slice(0, 10), i)}`, l.leaveTypeName || "Leave");
  }
  return out;
}

export type CellKind = "future" | "absent" | "leave" | "wfh" | "half" | "work" | "overtime" | "none" | "holiday" | "off" | "blank";
export interface Cell {
  text: string;
  kind: CellKind;
  title?: string;
  minutes: number;
}

/** Minutes as hours: whole, or with one decimal, then "h". */
export function hoursText(minutes: number): string {
  const h = Math.round((minutes / 60) * 10) / 10;
  return `${Number.isInteger(h) ? h : h.toFixed(1)}h`;
}

/** The cell of an employee on a day. */
export function cellOf(
  day: string,
  today: string,
  record: GridRecord | undefined,
  minutes: number | null,
  leaveName: string | undefined,
  holidayName: string | undefined,
): Cell {
  if (day > today) return { text: "–", kind: "future", minutes: 0 };
  const m = minutes ?? 0;
  if (record) {
    const status = record.status ?? "";
    if (status === "absent") return { text: "A", kind: "absent", minutes: m };
    // The service writes days off as `on_leave` too: both are leave, never "not logged".
    if (status === "leave" || status === "on_leave") return { text: "L", kind: "leave", title: leaveName, minutes: m };
    if (status === "wfh" || status === "remote") return { text: minutes ? hoursText(minutes) : "WFH", kind: "wfh", minutes: m };
    if (status === "half_day") return { text: minutes ? hoursText(minutes) : "HD", kind: "half", minutes: m };
    if (!minutes)
      return record.checkInAt ? { text: "In", kind: "work", title: "Checked in", minutes: 0 } : { text: "–", kind: "none", title: "Not logged", minutes: 0 };
    if (minutes >= OVERTIME_FROM) return { text: hoursText(minutes), kind: "overtime", minutes };
    if (minutes >= DAY_TARGET) return { text: hoursText(minutes), kind: "work", minutes };
    return { text: hoursText(minutes), kind: "half", minutes };
  }
  if (leaveName) return { text: "L", kind: "leave", title: leaveName, minutes: 0 };
  if (holidayName) return { text: "H", kind: "holiday", title: holidayName, minutes: 0 };
  const weekday = new Date(`${day}T12:00:00Z`).getUTCDay();
  if (weekday === 0 || weekday === 6) return { text: "–", kind: "off", minutes: 0 };
  return { text: "·", kind: "blank", title: "Not logged", minutes: 0 };
}

export const LEGEND: Array<[string, CellKind]> = [
  ["Work Hours", "work"],
  ["Overtime", "overtime"],
  ["Leave", "leave"],
  ["Holiday", "holiday"],
  ["WFH", "wfh"],
  ["Half Day", "half"],
  ["Absent", "absent"],
  ["Not Logged", "blank"],
];

export const departmentOf = (e: GridEmployee) => e.department?.name ?? e.departmentName ?? "";
export const nameOf = (e: GridEmployee) => [e.firstName ?? "", e.lastName ?? ""].join(" ").trim();

export interface GridRow {
  employee: GridEmployee;
  cells: Cell[];
  total: number;
  records: Map<string, GridRecord>;
}

export interface GridInput {
  employees: readonly GridEmployee[];
  records: readonly GridRecord[];
  leave: readonly GridLeave[];
  holidays: readonly GridHoliday[];
  days: readonly string[];
  today: string;
  now: Date;
}

/** Every employee's row over the period's days. */
export function gridRows(inp: GridInput): GridRow[] {
  const first = inp.days[0] ?? "";
  const last = inp.days[inp.days.length - 1] ?? "";
  const byEmployee = new Map<string, Map<string, GridRecord>>();
  for (const r of inp.records) {
    const d = r.date.slice(0, 10);
    if (d < first || d > last) continue;
    let m = byEmployee.get(r.employeeId);
    if (!m) byEmployee.set(r.employeeId, (m = new Map()));
    m.set(d, r);
  }
  const leave = expandLeave(inp.leave);
  const holidays = holidaysIn(inp.holidays, inp.days);
  return inp.employees.map((employee) => {
    const records = byEmployee.get(employee.id) ?? new Map<string, GridRecord>();
    let total = 0;
    const cells = inp.days.map((day) => {
      const rec = records.get(day);
      const minutes = rec ? recordMinutes(rec, inp.today, inp.now) : null;
      total += minutes ?? 0;
      return cellOf(day, inp.today, rec, minutes, leave.get(`${employee.id}|${day}`), holidays.get(day));
    });
    return { employee, cells, total, records };
  });
}

export function filterRows(rows: readonly GridRow[], department: string, search: string): GridRow[] {
  const q = search.trim().toLowerCase();
  return rows.filter(
    (r) =>
      (!department || departmentOf(r.employee) === department) &&
      (!q || nameOf(r.employee).toLowerCase().includes(q) || departmentOf(r.employee).toLowerCase().includes(q)),
  );
}

/** The five cards over the filtered rows. */
export function gridCards(rows: readonly GridRow[], days: readonly string[], leave: readonly GridLeave[], pending: number) {
  let minutes = 0;
  let overtime = 0;
  let active = 0;
  for (const r of rows) {
    minutes += r.total;
    if (r.total > 0) active++;
    for (const c of r.cells) overtime += Math.max(0, c.minutes - DAY_TARGET);
  }
  const inRows = new Set(rows.map((r) => r.employee.id));
  const first = days[0] ?? "";
  const last = days[days.length - 1] ?? "";
  let leaveDays = 0;
  for (const [key] of expandLeave(leave.filter((l) => inRows.has(l.employeeId)))) {
    const d = key.slice(key.indexOf("|") + 1);
    if (d >= first && d <= last) leaveDays++;
  }
  return { totalHours: Math.round(minutes / 60), overtimeMinutes: overtime, active, of: rows.length, leaveDays, pending };
}

export const GRID_PAGE = 10;

/** The export: Employee, Department, one column a day, Total (min); whole minutes. */
export function gridCsv(rows: readonly GridRow[], days: readonly string[]): { header: string[]; rows: Array<Array<string | number>> } {
  return {
    header: ["Employee", "Department", ...days, "Total (min)"],
    rows: rows.map((r) => [nameOf(r.employee), departmentOf(r.employee), ...r.cells.map((c) => Math.round(c.minutes)), Math.round(r.total)]),
  };
}

export const csvName = (days: readonly string[]) => `timesheets-${days[0]}-to-${days[days.length - 1]}.csv`;

/** The side panel's summary of one row. */
export function rowSummary(row: GridRow) {
  const logged = row.cells.filter((c) => c.minutes > 0).length;
  return {
    hours: hoursText(row.total),
    logged,
    average: logged ? hoursText(row.total / logged) : "0h",
    leaveDays: row.cells.filter((c) => c.kind === "leave").length,
  };
}
