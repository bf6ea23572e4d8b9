// The HR dashboard's figures over the organisation's day: totals, leave today, presence and the
// seven-day rate, the current review cycle, the summary points, the recommendation, the approvals
// table and the activity of the period. Pure: the page passes the lists and "today".
import { addDays } from "@/api/timezone";

export interface DashLeave {
  id: string;
  status: string;
  startDate: string;
  endDate: string;
  leaveTypeName?: string | null;
  employeeName?: string | null;
  createdAt?: string | null;
  updatedAt?: string | null;
}
export interface DashCorrection {
  id: string;
  date: string;
  employeeName?: string | null;
  status?: string;
}
export interface DashAttendance {
  date: string;
  employeeId: string;
  checkInAt: string | null;
  status: string;
}
export interface ReviewCycle {
  id: string;
  name: string;
  status: string;
  endDate?: string | null;
}
export interface Review {
  id: string;
  cycleId?: string | null;
  reviewCycleId?: string | null;
  status: string;
  employeeName?: string | null;
  submittedAt?: string | null;
  updatedAt?: string | null;
}
export interface PayPeriod {
  id: string;
  name: string | null;
  status: string;
  endDate: string;
}
export interface DashEmployee {
  id: string;
  firstName: string;
  lastName: string;
  joiningDate?: string | null;
  createdAt?: string | null;
}
export interface Todo {
  id: string;
  title: string;
  dueDate?: string | null;
  completedAt?: string | null;
}

export function greeting(hour: number): string {
  return hour < 12 ? "Good morning" : hour < 18 ? "Good afternoon" : "Good evening";
}

export function totalEmployees(overviewTotal: number | null | undefined, headcount: number | null | undefined, employees: unknown[] | undefined): number {
  return overviewTotal ?? headcount ?? employees?.length ?? 0;
}

export const pendingLeave = (leaves: DashLeave[]) => leaves.filter((l) => l.status === "pending" || l.status === "manager_approved");
export const onLeaveToday = (leaves: DashLeave[], today: string) =>
  leaves.filter((l) => l.status === "approved" && l.startDate.slice(0, 10) <= today && today <= l.endDate.slice(0, 10));
export const pendingCorrections = (list: DashCorrection[]) => list.filter((c) => (c.status ?? "pending") === "pending");

const PRESENT = new Set(["present", "late", "wfh", "half_day", "remote"]);

export function presentOn(records: DashAttendance[], day: string): number {
  return new Set(records.filter((r) => r.date.slice(0, 10) === day && (r.checkInAt || PRESENT.has(r.status))).map((r) => r.employeeId)).size;
}

export const rate = (present: number, total: number) => (total > 0 ? Math.round((present / total) * 100) : 0);

const WEEKDAY = ["Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"];

/** The last seven days, oldest first, each with its rate and bar height (at least 4 %). */
export function attendanceTrend(records: DashAttendance[], today: string, total: number) {
  return Array.from({ length: 7 }, (_, i) => {
    const day = addDays(today, i - 6);
    const r = rate(presentOn(records, day), total);
    return { day, weekday: WEEKDAY[new Date(`${day}T00:00:00Z`).getUTCDay()]!, rate: r, height: Math.max(4, r) };
  });
}

export const openTickets = (tickets: Array<{ status: string }>) => tickets.filter((t) => t.status !== "solved").length;

/** The active cycle ending last, else the latest-ending one not closed. */
export function currentCycle(cycles: ReviewCycle[]): ReviewCycle | null {
  const byEnd = (a: ReviewCycle, b: ReviewCycle) => (b.endDate ?? "").localeCompare(a.endDate ?? "");
  return [...cycles].filter((c) => c.status === "active").sort(byEnd)[0] ?? [...cycles].filter((c) => c.status !== "closed").sort(byEnd)[0] ?? null;
}

export function cycleProgress(cycle: ReviewCycle | null, reviews: Review[]) {
  const mine = cycle ? reviews.filter((r) => (r.cycleId ?? r.reviewCycleId) === cycle.id) : [];
  const completed = mine.filter((r) => r.status === "acknowledged").length;
  const submitted = mine.filter((r) => r.status === "submitted").length;
  const total = mine.length;
  return { total, completed, submitted, pending: total - completed - submitted, percent: total ? Math.round(((completed + submitted) / total) * 100) : 0 };
}

export const latestPeriod = (periods: PayPeriod[]) => [...periods].sort((a, b) => b.endDate.localeCompare(a.endDate))[0] ?? null;

export interface BriefFacts {
  approvals: number;
  onLeave: number;
  cycle: ReviewCycle | null;
  openReviews: number;
  period: PayPeriod | null;
  employees: number;
  attendanceRate: number;
}

const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** At most five points, each only when it applies. */
export function summaryPoints(f: BriefFacts): string[] {
  const out: string[] = [];
  if (f.approvals > 0) out.push(f.approvals === 1 ? "1 request needs your approval." : `${f.approvals} requests need your approval.`);
  if (f.onLeave > 0) out.push(f.onLeave === 1 ? "1 employee is on leave today." : `${f.onLeave} employees are on leave today.`);
  if (f.cycle) out.push(`Review cycle "${f.cycle.name}" is in progress (${f.openReviews} ${plural(f.openReviews, "review", "reviews")} open).`);
  if (f.period) out.push(`Payroll "${f.period.name || "current period"}" is ${f.period.status.replace(/_/g, " ")}.`);
  if (f.employees > 0) out.push(`Team attendance is ${f.attendanceRate}% today.`);
  return out.slice(0, 5);
}

export const NOTHING_URGENT = "Nothing urgent right now — keep an eye on attendance trends and the next review cycle.";

export function recommendation(f: Pick<BriefFacts, "approvals" | "cycle" | "openReviews" | "period">): string {
  const parts: string[] = [];
  if (f.approvals > 0) parts.push(`prioritize the ${f.approvals} pending ${plural(f.approvals, "approval", "approvals")}`);
  if (f.cycle && f.openReviews > 0) parts.push(`review the ${f.openReviews} outstanding ${plural(f.openReviews, "review", "reviews")} in "${f.cycle.name}"`);
  if (f.period && f.period.status !== "paid") parts.push(`complete the ${f.period.name || "current period"} payroll review`);
  if (!parts.length) return NOTHING_URGENT;
  const joined = parts.length === 1 ? parts[0]! : `${parts.slice(0, -1).join(", ")}, and ${parts[parts.length - 1]}`;
  return joined.charAt(0).toUpperCase() + joined.slice(1) + ".";
}

const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
const dMon = (day: string) => `${Number(day.slice(8, 10))} ${MONTHS[Number(day.slice(5, 7)) - 1]}`;
export const dayRange = (from: string, to: string) => (from.slice(0, 10) === to.slice(0, 10) ? dMon(from) : `${dMon(from)} – ${dMon(to)}`);
export const refOf = (prefix: string, id: string) => `${prefix}-${id.replace(/-/g, "").slice(-4).toUpperCase()}`;

export interface ApprovalRow {
  ref: string;
  type: string;
  employee: string;
  dates: string;
  status: string;
  kind: "leave" | "correction";
}

/** Up to three pending leave requests, then corrections to fill three rows. */
export function approvalRows(leaves: DashLeave[], corrections: DashCorrection[]): ApprovalRow[] {
  const rows: ApprovalRow[] = pendingLeave(leaves)
    .slice(0, 3)
    .map((l) => ({
      ref: refOf("LV", l.id),
      type: l.leaveTypeName || "Leave",
      employee: l.employeeName || "Someone",
      dates: dayRange(l.startDate, l.endDate),
      status: l.status === "manager_approved" ? "Awaiting HR" : "Pending",
      kind: "leave",
    }));
  for (const c of pendingCorrections(corrections)) {
    if (rows.length >= 3) break;
    rows.push({
      ref: refOf("AC", c.id),
      type: "Attendance Correction",
      employee: c.employeeName || "Someone",
      dates: dMon(c.date),
      status: "Pending",
      kind: "correction",
    });
  }
  return rows;
}

export interface Activity {
  who: string;
  what: string;
  at: string;
}

/** Joins, leave requests and submitted reviews within the last `days` (null: all time), newest first, six at most. */
export function peopleActivity(employees: DashEmployee[], leaves: DashLeave[], reviews: Review[], days: number | null, now: Date): Activity[] {
  const from = days === null ? -Infinity : now.getTime() - days * 86_400_000;
  const within = (at: string | null | undefined) => !!at && Date.parse(at) >= from && Date.parse(at) <= now.getTime();
  const out: Activity[] = [];
  for (const e of employees) {
    const at = e.joiningDate ?? e.createdAt;
    if (within(at)) out.push({ who: `${e.firstName} ${e.lastName}`.trim(), what: "joined the company", at: at! });
  }
  for (const l of leaves) {
    const at = l.status === "approved" || l.status === "rejected" ? (l.updatedAt ?? l.createdAt) : l.createdAt;
    if (!within(at)) continue;
    const what =
      l.status === "approved" ? "had a leave request approved" : l.status === "rejected" ? "had a leave request rejected" : "submitted a leave request";
    out.push({ who: l.employeeName || "Someone", what, at: at! });
  }
  for (const r of reviews)
    if (r.status === "submitted" && within(r.submittedAt ?? r.updatedAt))
      out.push({ who: r.employeeName || "Someone", what: "submitted a performance review", at: (r.submittedAt ?? r.updatedAt)! });
  return out.sort((a, b) => Date.parse(b.at) - Date.parse(a.at)).slice(0, 6);
}

export function ageOf(at: string, now: Date): string {
  const mins = Math.floor((now.getTime() - Date.parse(at)) / 60_000);
  if (mins < 1) return "now";
  if (mins < 60) return `${mins} min ago`;
  const hrs = Math.floor(mins / 60);
  if (hrs < 24) return `${hrs} ${hrs === 1 ? "hr" : "hrs"} ago`;
  const d = Math.floor(hrs / 24);
  return d === 1 ? "1 day ago" : `${d} days ago`;
}

export type TaskIcon = "payroll" | "review" | "policy" | "survey" | "calendar";

export function taskIcon(title: string): TaskIcon {
  const t = title.toLowerCase();
  if (t.includes("payroll")) return "payroll";
  if (t.includes("review") || t.includes("performance")) return "review";
  if (t.includes("policy") || t.includes("document")) return "policy";
  if (t.includes("survey") || t.includes("send")) return "survey";
  return "calendar";
}

/** The four open to-dos with the nearest due dates (none last). */
export const upcomingTasks = (todos: Todo[]) =>
  todos
    .filter((t) => !t.completedAt)
    .sort((a, b) => (a.dueDate ?? "\uffff").localeCompare(b.dueDate ?? "\uffff"))
    .slice(0, 4);

/** Today's leaves per leave type, for the ring. */
export function leaveByType(today: DashLeave[]): Array<{ name: string; count: number }> {
  const m = new Map<string, number>();
  for (const l of today) m.set(l.leaveTypeName || "Leave", (m.get(l.leaveTypeName || "Leave") ?? 0) + 1);
  return [...m].map(([name, count]) => ({ name, count }));
}

export const PERIODS: Array<{ label: string; days: number | null }> = [
  { label: "All time", days: null },
  { label: "Last 7 days", days: 7 },
  { label: "Last 30 days", days: 30 },
  { label: "Last 90 days", days: 90 },
];
