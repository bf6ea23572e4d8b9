// Leave figures: day counts from the date parts, the four ring cards, the 42-day calendar and its
// marks, the request card's icon, the policy line and the holidays card, the dialog bodies, the
// leaves page's cards on the organisation's day, and the types table's quota.
import { addDays, daysBetween, dayIn } from "@/api/timezone";

export interface LeaveType {
  id: string;
  name: string;
  code?: string | null;
  annualQuota?: number | null;
  quotaPeriod?: string | null;
  accrual?: string | null;
  isPaid?: boolean | null;
  isActive?: boolean | null;
  encashable?: boolean | null;
  encashmentCap?: number | null;
  carryForward?: number | null;
  maxConsecutiveDays?: number | null;
}
export interface Holiday {
  id: string;
  name: string;
  date: string;
  isRecurring?: boolean | null;
}
export interface Balance {
  leaveTypeId: string;
  leaveTypeName?: string | null;
  entitled: number;
  used: number;
  remaining: number;
}
export interface LeaveRequest {
  id: string;
  employeeId: string;
  employeeName?: string | null;
  leaveTypeId?: string | null;
  leaveTypeName?: string | null;
  startDate: string;
  endDate: string;
  days?: number | null;
  reason?: string | null;
  status: string;
  reviewNote?: string | null;
}
export interface Encashment {
  id: string;
  employeeId: string;
  employeeName?: string | null;
  leaveTypeId: string;
  leaveType?: { name?: string | null } | null;
  days: number;
  reason?: string | null;
  status: string;
}

export const PENDING_STATES = ["pending", "manager_approved"];
export const isPending = (r: { status: string }) => PENDING_STATES.includes(r.status);
export const isActiveType = (t: LeaveType) => t.isActive !== false;
const day10 = (s: string | null | undefined) => (s ? s.slice(0, 10) : "");

/** Inclusive calendar days, counted on the date parts (a daylight-saving change loses none). */
export function inclusiveDays(from: string | null | undefined, to: string | null | undefined): number {
  if (!from || !to) return 0;
  const n = daysBetween(day10(from), day10(to));
  return Number.isFinite(n) && n >= 0 ? n + 1 : 0;
}

export const requestDays = (r: LeaveRequest) => r.days ?? Math.max(1, inclusiveDays(r.startDate, r.endDate));
export const plural = (n: number, one: string, many: string) => (n === 1 ? one : many);

/** A ring's share, 0…100; 0 when the denominator is 0. */
export const ringPercent = (num: number, den: number) => (den > 0 ? Math.min(100, Math.max(0, (num / den) * 100)) : 0);

export interface RingCard {
  label: string;
  value: number;
  unit: string;
  subtitle: string;
  percent: number;
}

export function ringCards(balances: readonly Balance[], own: readonly LeaveRequest[], today: string, dateText: (d: string) => string): RingCard[] {
  const sum = (k: "remaining" | "entitled" | "used") => balances.reduce((s, b) => s + (Number(b[k]) || 0), 0);
  const entitled = sum("entitled");
  const sorted = [...own].sort((a, b) => a.startDate.localeCompare(b.startDate));
  const pending = sorted.filter(isPending).length;
  const coming = sorted.filter((r) => r.status === "approved" && day10(r.endDate) >= today);
  const upcomingDays = coming.reduce((s, r) => s + requestDays(r), 0);
  return [
    { label: "Available Leaves", value: sum("remaining"), unit: "days", subtitle: `out of ${entitled} days`, percent: ringPercent(sum("remaining"), entitled) },
    { label: "Used Leaves", value: sum("used"), unit: "days", subtitle: "this year", percent: ringPercent(sum("used"), entitled) },
    {
      label: "Pending Requests",
      value: pending,
      unit: plural(pending, "request", "requests"),
      subtitle: "awaiting approval",
      percent: ringPercent(pending, own.length),
    },
    {
      label: "Upcoming Leaves",
      value: upcomingDays,
      unit: "days",
      subtitle: coming[0] ? `next leave on ${dateText(day10(coming[0].startDate))}` : "nothing scheduled",
      percent: ringPercent(upcomingDays, entitled),
    },
  ];
}

/** Six weeks from the Sunday on or before the first of the month. */
export function sixWeeks(year: number, month: number): string[] {
  const first = `${year}-${String(month).padStart(2, "0")}-01`;
  const back = ((daysBetween("1970-01-04", first) % 7) + 7) % 7;
  const start = addDays(first, -back);
  return Array.from({ length: 42 }, (_, i) => addDays(start, i));
}

/** The days of a span, at most 62. */
export function spanDays(from: string, to: string): string[] {
  const n = Math.min(62, inclusiveDays(from, to));
  return Array.from({ length: n }, (_, i) => addDays(day10(from), i));
}

export type Mark = "approved" | "pending" | "event";

/** Each day's mark: approved leave over pending leave over holidays and events. */
export function dayMarks(
  own: readonly LeaveRequest[],
  holidays: readonly Holiday[],
  items: ReadonlyArray<{ startAt: string; endAt: string }>,
  zone: string | null,
): Map<string, Mark> {
  const marks = new Map<string, Mark>();
  const rank: Record<Mark, number> = { approved: 3, pending: 2, event: 1 };
  const put = (d: string, m: Mark) => {
    const was = marks.get(d);
    if (!was || rank[m] > rank[was]) marks.set(d, m);
  };
  for (const h of holidays) put(day10(h.date), "event");
  for (const i of items) for (const d of spanDays(dayIn(new Date(i.startAt), zone), dayIn(new Date(i.endAt), zone))) put(d, "event");
  for (const r of own) {
    const m: Mark | null = r.status === "approved" ? "approved" : isPending(r) ? "pending" : null;
    if (m) for (const d of spanDays(r.startDate, r.endDate)) put(d, m);
  }
  return marks;
}

export type LeaveIcon = "medical" | "travel" | "home" | "casual" | "personal" | "errand" | "generic-0" | "generic-1" | "generic-2" | "generic-3";
const KEYWORDS: Array<[string[], LeaveIcon]> = [
  [["sick", "medical", "health"], "medical"],
  [["vacation", "annual", "travel", "trip", "holiday"], "travel"],
  [["home", "remote", "wfh"], "home"],
  [["casual"], "casual"],
  [["personal"], "personal"],
  [["errand"], "errand"],
];

/** The icon of a leave type name, else one of four by the type id's character codes. */
export function leaveIcon(typeName: string | null | undefined, typeId: string | null | undefined): LeaveIcon {
  const n = (typeName ?? "").toLowerCase();
  for (const [words, icon] of KEYWORDS) if (words.some((w) => n.includes(w))) return icon;
  let sum = 0;
  for (const ch of typeId ?? "") sum += ch.charCodeAt(0);
  return `generic-${sum % 4}` as LeaveIcon;
}

export const canCancel = (r: LeaveRequest, mayApply: boolean) => mayApply && r.status === "pending";

const accrualText = (a: string) => a.replace("_", " ");

/** "As per policy" or "{quota} days / year|month". */
export const quotaText = (t: LeaveType) =>
  t.annualQuota == null ? "As per policy" : `${t.annualQuota} days / ${t.quotaPeriod === "month" ? "month" : "year"}`;

/** "AL · Paid leave · monthly accrual · carries up to 5d · max 15d/request · encashable (≤10d)". */
export function policyLine(t: LeaveType): string {
  let s = t.code ? `${t.code} · ` : "";
  s += t.isPaid === false ? "Unpaid leave" : "Paid leave";
  if (t.accrual && t.accrual !== "upfront") s += ` · ${accrualText(t.accrual)} accrual`;
  if ((t.carryForward ?? 0) > 0) s += ` · carries up to ${t.carryForward}d`;
  if ((t.maxConsecutiveDays ?? 0) > 0) s += ` · max ${t.maxConsecutiveDays}d/request`;
  if (t.encashable) s += ` · encashable${(t.encashmentCap ?? 0) > 0 ? ` (≤${t.encashmentCap}d)` : ""}`;
  return s;
}

/** The "Public Holidays" card's count and line. */
export function holidaysCard(holidays: readonly Holiday[], today: string, dateText: (d: string) => string): { count: string; line: string } {
  const count = `${holidays.length} holidays`;
  if (!holidays.length) return { count, line: "No holidays configured yet." };
  const next = [...holidays]
    .filter((h) => day10(h.date) >= addDays(today, -1))
    .sort((a, b) => day10(a.date).localeCompare(day10(b.date)))
    .slice(0, 3);
  return {
    count,
    line: next.length ? next.map((h) => `${h.name} (${dateText(day10(h.date))})`).join(" · ") : "Company holidays are excluded from your leave balance.",
  };
}

/** The apply dialog's count line, or the refusal once both dates are set. */
export function applyCountText(from: string, to: string): { text: string | null; ok: boolean } {
  if (!from || !to) return { text: null, ok: false };
  const n = inclusiveDays(from, to);
  if (n < 1) return { text: "End date must be on or after the start date.", ok: false };
  return { text: `${n} ${plural(n, "day", "days")} requested.`, ok: true };
}

export function balanceText(b: Balance | undefined, typeName: string | null | undefined): string | null {
  if (!b) return null;
  return `You have ${b.remaining} ${plural(b.remaining, "day", "days")} of ${typeName || "this leave"} remaining.`;
}

export function applyBody(f: { leaveTypeId: string; from: string; to: string; reason: string }): Record<string, unknown> | null {
  const days = inclusiveDays(f.from, f.to);
  if (!f.leaveTypeId || days < 1) return null;
  const reason = f.reason.trim();
  return { leaveTypeId: f.leaveTypeId, startDate: f.from, endDate: f.to, days, ...(reason ? { reason } : {}) };
}

/** Nothing is sent for a type missing or days not above 0. */
export function encashBody(f: { leaveTypeId: string; days: string; reason: string }): Record<string, unknown> | null {
  const days = Number(f.days);
  if (!f.leaveTypeId || !f.days.trim() || !Number.isFinite(days) || days <= 0) return null;
  const reason = f.reason.trim();
  return { leaveTypeId: f.leaveTypeId, days, ...(reason ? { reason } : {}) };
}

export const encashableTypes = (types: readonly LeaveType[]) => types.filter((t) => t.encashable && isActiveType(t));

/** The leaves page's "today": the organisation's day, never the UTC date. */
export const leavesToday = (now: Date, zone: string | null) => dayIn(now, zone);

export function leavesCards(requests: readonly LeaveRequest[], todaysRecords: number, employees: number, today: string) {
  const approved = requests.filter((r) => r.status === "approved");
  return {
    present: `${todaysRecords}/${employees}`,
    planned: approved.filter((r) => day10(r.startDate) > today).length,
    unplanned: approved.filter((r) => day10(r.startDate) <= today).length,
    pending: requests.filter((r) => r.status === "pending").length,
  };
}

/** "20/yr · monthly" for yearly types with a crediting; "1/mo" for monthly ones. */
export function tableQuota(t: LeaveType): string {
  if (t.annualQuota == null) return "—";
  const yearly = t.quotaPeriod !== "month";
  let s = `${t.annualQuota}${yearly ? "/yr" : "/mo"}`;
  if (yearly && t.accrual && t.accrual !== "none" && t.accrual !== "annual") s += ` · ${accrualText(t.accrual)}`;
  return s;
}

export const CREDITING = [
  ["monthly", "Monthly"],
  ["quarterly", "Quarterly"],
  ["half_yearly", "Half-yearly"],
  ["upfront", "Upfront"],
] as const;

export interface TypeForm {
  name: string;
  code: string;
  quota: string;
  period: "month" | "year";
  credited: string;
  isPaid: boolean;
  isActive: boolean;
}

export const newTypeForm = (): TypeForm => ({ name: "", code: "", quota: "", period: "month", credited: "monthly", isPaid: true, isActive: true });

export function typeFormOf(t: LeaveType): TypeForm {
  return {
    name: t.name,
    code: t.code ?? "",
    quota: t.annualQuota == null ? "" : String(t.annualQuota),
    period: t.quotaPeriod === "year" ? "year" : "month",
    credited: CREDITING.some(([k]) => k === t.accrual) ? t.accrual! : "monthly",
    isPaid: t.isPaid === true,
    isActive: t.isActive !== false,
  };
}

export function typeBody(f: TypeForm): Record<string, unknown> | null {
  if (!f.name.trim() || !f.code.trim()) return null;
  const quota = f.quota.trim() === "" ? null : Number(f.quota);
  return {
    name: f.name.trim(),
    code: f.code.trim(),
    ...(quota !== null && Number.isFinite(quota) ? { annualQuota: quota } : {}),
    quotaPeriod: f.period,
    accrual: f.period === "year" ? f.credited : "monthly",
    isPaid: f.isPaid,
    isActive: f.isActive,
  };
}

export const deactivatedText = (name: string) => `"${name}" has balances or requests — deactivated instead of deleted.`;

export { rejectWithNote } from "@/hr/kit/review";

/** The leaves list's start-date filter: on or after now minus 7, 30 or 90 days. */
export function startFilter(requests: readonly LeaveRequest[], since: string, today: string): LeaveRequest[] {
  if (!since) return [...requests];
  const from = addDays(today, -Number(since));
  return requests.filter((r) => day10(r.startDate) >= from);
}
