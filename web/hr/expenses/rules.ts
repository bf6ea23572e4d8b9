// Expense rules both pages share: references, the review table (who may act on which claim), the
// administrator's three-step progress and My Expenses' workflow, the cards, the charts with their
// bar heights, category colours, the filters and the CSV exports.
import { addDays, dayOf, quarterBounds } from "@/api/timezone";
import { toCsv } from "@/files/csv";
import { colourHash } from "@/ui/colour-hash";
import { changeFromEmpty, quarterCounts, vsLastQuarter } from "@/hr/kit/change";
import { wholeRupees } from "@/hr/kit/money";
import { fullName, reference } from "@/hr/kit/records";

export interface Approval {
  id: string;
  step: "manager" | "finance";
  action: "approved" | "rejected";
  note: string | null;
  actorId: string;
  createdAt: string;
}
export interface Claim {
  id: string;
  employeeId: string;
  employee?: { firstName: string; lastName: string; userId?: string | null } | null;
  manager?: { firstName: string; lastName: string } | null;
  categoryId: string | null;
  category?: { name: string; code: string } | null;
  title: string;
  description: string | null;
  amount: number;
  currency: string;
  expenseDate: string;
  receiptFileId: string | null;
  reimbursementMethod: "manual" | "payroll";
  status: string;
  approvals: Approval[];
  paidAt: string | null;
  createdAt: string;
  updatedAt: string;
}
export interface Category {
  id: string;
  name: string;
  code: string;
  maxAmount: number;
  requiresReceipt: boolean;
  isActive: boolean;
}
export interface Policy {
  id: string;
  categoryId: string | null;
  category: { name: string | null } | null;
  maxClaimAmount: number | null;
  requiresReceiptAbove: number | null;
  currency: string;
  isActive: boolean;
}

export const STATUSES = ["submitted", "manager_approved", "approved", "paid", "rejected", "cancelled"] as const;
export const STATUS_LABEL: Record<string, string> = {
  submitted: "Submitted",
  manager_approved: "Manager Approved",
  approved: "Finance Approved",
  paid: "Paid",
  rejected: "Rejected",
  cancelled: "Cancelled",
};
export const statusLabel = (s: string) => STATUS_LABEL[s] ?? s.replace(/_/g, " ");

/** The administrator's "EXP-2026-C12" (letters and digits, padded) and My Expenses' (expense year, as is). */
export const adminRef = (c: Pick<Claim, "id" | "createdAt">, thisYear: number) => reference("EXP", c.id, c.createdAt, thisYear);
export const myRef = (c: Pick<Claim, "id" | "createdAt" | "expenseDate">, thisYear: number) =>
  reference("EXP", c.id, c.expenseDate || c.createdAt, thisYear, 3, true);

export const inr = wholeRupees;
export const claimant = (c: Claim) => (c.employee ? fullName(c.employee) : "—");
export const categoryName = (c: Claim) => c.category?.name ?? "Uncategorised";

export interface Rights {
  approve: boolean;
  manage: boolean;
  /** The caller's own employee id: nobody reviews their own claim, only the owner cancels. */
  self: string | null;
}
export interface ReviewActions {
  step: "manager" | "finance" | null;
  markPaid: boolean;
  cancel: boolean;
}

/** Who may do what on a claim: the manager step, the finance step, "Mark paid", the owner's cancel. */
export function reviewActions(c: Pick<Claim, "status" | "reimbursementMethod" | "employeeId">, r: Rights): ReviewActions {
  const own = !!r.self && c.employeeId === r.self;
  let step: ReviewActions["step"] = null;
  if (!own && c.status === "submitted" && (r.approve || r.manage)) step = "manager";
  if (!own && c.status === "manager_approved" && r.manage) step = "finance";
  return {
    step,
    markPaid: r.manage && c.status === "approved" && c.reimbursementMethod !== "payroll",
    cancel: own && c.status === "submitted",
  };
}

export type StepState = "done" | "failed" | "pending";

/** The administrator panel's three steps and its "{done}/3". */
export function progress(c: Pick<Claim, "status" | "approvals">): { steps: Array<{ label: string; state: StepState }>; text: string } {
  const of = (step: Approval["step"]): StepState => {
    const a = [...c.approvals].reverse().find((x) => x.step === step);
    return a?.action === "approved" ? "done" : a?.action === "rejected" ? "failed" : "pending";
  };
  const pay: StepState = c.status === "paid" ? "done" : c.status === "cancelled" || c.status === "rejected" ? "failed" : "pending";
  const steps = [
    { label: "Manager Approval", state: of("manager") },
    { label: "Finance Approval", state: of("finance") },
    { label: "Reimbursement", state: pay },
  ];
  return { steps, text: `${steps.filter((s) => s.state === "done").length}/3` };
}

export type FlowState = "approved" | "rejected" | "pending" | "waiting" | "done";

/** My Expenses' "Approval Workflow": the three stages with their state and detail line. */
export function workflow(c: Pick<Claim, "status" | "approvals" | "manager" | "paidAt" | "reimbursementMethod">, when: (iso: string) => string) {
  const last = (step: Approval["step"]) => [...c.approvals].reverse().find((x) => x.step === step);
  const m = last("manager");
  const f = last("finance");
  const managerName = c.manager ? fullName(c.manager) : "manager";
  const manager: { state: FlowState; detail: string } = m
    ? { state: m.action, detail: `${m.action === "approved" ? "Approved" : "Rejected"} by ${managerName} · ${when(m.createdAt)}` }
    : c.status === "submitted"
      ? { state: "pending", detail: "Pending" }
      : { state: "waiting", detail: "—" };
  const financeOpen = m?.action === "approved" || ["manager_approved", "approved", "paid"].includes(c.status);
  const finance: { state: FlowState; detail: string } = f
    ? { state: f.action, detail: `${f.action === "approved" ? "Approved" : "Rejected"} · ${when(f.createdAt)}` }
    : financeOpen
      ? { state: "pending", detail: "Pending" }
      : { state: "waiting", detail: "Pending" };
  const via = c.reimbursementMethod === "payroll" ? "Via next payroll" : "Manual payment";
  const payment: { state: FlowState; detail: string } =
    c.status === "paid"
      ? { state: "done", detail: `Paid · ${c.paidAt ? when(c.paidAt) : "—"}` }
      : { state: c.status === "approved" ? "pending" : "waiting", detail: via };
  return [
    { label: "Manager Approval", ...manager },
    { label: "Finance Approval", ...finance },
    { label: "Payment Processing", ...payment },
  ];
}

const PENDING = ["submitted", "manager_approved"];
const LIVE = (c: Claim) => c.status !== "rejected" && c.status !== "cancelled";

/** The administrator's five cards, each with its "vs last quarter" trend (none from an empty quarter). */
export function adminCards(claims: readonly Claim[], today: string, zone: string | null) {
  const card = (label: string, list: readonly Claim[], date: (c: Claim) => string) => ({
    label,
    value: list.length,
    trend: vsLastQuarter(list.map(date), today, zone),
  });
  const created = (c: Claim) => c.createdAt;
  return [
    card("Total Claims", claims, created),
    card(
      "Pending Approval",
      claims.filter((c) => PENDING.includes(c.status)),
      created,
    ),
    card(
      "Approved",
      claims.filter((c) => c.status === "approved"),
      created,
    ),
    card(
      "Reimbursed (Paid)",
      claims.filter((c) => c.status === "paid"),
      (c) => c.paidAt ?? c.createdAt,
    ),
    card(
      "Rejected",
      claims.filter((c) => c.status === "rejected"),
      created,
    ),
  ];
}

/** My Expenses' five cards with their change, "+100%" from an empty quarter. */
export function myCards(claims: readonly Claim[], today: string, zone: string | null) {
  const counted = (list: readonly Claim[], date: (c: Claim) => string) => quarterCounts(list.map(date), today, zone);
  const summed = (list: readonly Claim[], date: (c: Claim) => string) => {
    const cur = quarterBounds(today);
    const prev = quarterBounds(today, -1);
    let current = 0;
    let previous = 0;
    for (const c of list) {
      const d = dayOf(date(c), zone);
      if (!d) continue;
      if (d >= cur.first && d <= cur.last) current += c.amount;
      else if (d >= prev.first && d <= prev.last) previous += c.amount;
    }
    return { current, previous };
  };
  const card = (label: string, value: string | number, q: { current: number; previous: number }) => ({
    label,
    value,
    change: changeFromEmpty(q.current, q.previous),
  });
  const created = (c: Claim) => c.createdAt;
  const pending = claims.filter((c) => PENDING.includes(c.status));
  const approved = claims.filter((c) => c.status === "approved" || c.status === "paid");
  const live = claims.filter(LIVE);
  const paid = claims.filter((c) => c.status === "paid");
  const total = (l: readonly Claim[]) => l.reduce((a, c) => a + c.amount, 0);
  return [
    card("Total Claims", claims.length, counted(claims, created)),
    card("Pending Approval", pending.length, counted(pending, created)),
    card("Approved", approved.length, counted(approved, created)),
    card("Total Claimed", inr(total(live)), summed(live, created)),
    card(
      "Reimbursed",
      inr(total(paid)),
      summed(paid, (c) => c.paidAt ?? c.createdAt),
    ),
  ];
}

/** Category colours: a pick from six by the hash of the category's code. */
export const CATEGORY_COLOURS = ["#6366f1", "#22c55e", "#f59e0b", "#ef4444", "#06b6d4", "#a855f7"] as const;
export const categoryColour = (code: string | null | undefined) => colourHash(code ?? "", CATEGORY_COLOURS);

/** Largest first, the first `n` kept and the rest summed under `rest`. */
export function topSlices(totals: Map<string, number>, n: number, rest: string): Array<[string, number]> {
  const all = [...totals.entries()].sort((a, b) => b[1] - a[1]);
  const head = all.slice(0, n);
  const tail = all.slice(n).reduce((a, [, v]) => a + v, 0);
  return tail > 0 ? [...head, [rest, tail]] : head;
}

const sumBy = <T>(items: readonly T[], key: (t: T) => string, value: (t: T) => number) => {
  const m = new Map<string, number>();
  for (const t of items) m.set(key(t), (m.get(key(t)) ?? 0) + value(t));
  return m;
};

/** "Expense by Category": this quarter's live claims by expense date, five largest and "Other". */
export function byCategoryThisQuarter(claims: readonly Claim[], today: string) {
  const q = quarterBounds(today);
  const inQuarter = claims.filter((c) => LIVE(c) && c.expenseDate >= q.first && c.expenseDate <= q.last);
  const slices = topSlices(
    sumBy(inQuarter, categoryName, (c) => c.amount),
    5,
    "Other",
  );
  const total = slices.reduce((a, [, v]) => a + v, 0);
  return { slices, total, labels: slices.map(([, v]) => `${total ? Math.round((v / total) * 100) : 0}% · ${inr(v)}`) };
}

/** "Claims Status": the five groups that have claims, "{count} ({percent}%)". */
export function statusSlices(claims: readonly Claim[]) {
  const groups: Array<[string, (c: Claim) => boolean]> = [
    ["Pending", (c) => PENDING.includes(c.status)],
    ["Approved", (c) => c.status === "approved"],
    ["Rejected", (c) => c.status === "rejected"],
    ["Paid", (c) => c.status === "paid"],
    ["Cancelled", (c) => c.status === "cancelled"],
  ];
  const n = claims.length;
  return groups
    .map(([label, f]) => {
      const count = claims.filter(f).length;
      return { label, count, text: `${count} (${n ? Math.round((count / n) * 100) : 0}%)` };
    })
    .filter((g) => g.count > 0);
}

/** The current month and the five before it ("YYYY-MM"), oldest first. */
export function lastSixMonths(today: string): string[] {
  const y = Number(today.slice(0, 4));
  const m = Number(today.slice(5, 7)) - 1;
  return Array.from({ length: 6 }, (_, i) => {
    const k = y * 12 + m - (5 - i);
    return `${Math.floor(k / 12)}-${String((k % 12) + 1).padStart(2, "0")}`;
  });
}

/** Bars of six months: the total by month and the bar's height, never below `floor` pixels. */
export function monthBars(claims: readonly Claim[], today: string, date: (c: Claim) => string, floor: number, full: number) {
  const months = lastSixMonths(today);
  const totals = months.map((m) => claims.filter((c) => LIVE(c) && date(c).slice(0, 7) === m).reduce((a, c) => a + c.amount, 0));
  const top = Math.max(0, ...totals);
  return months.map((month, i) => ({ month, total: totals[i]!, height: barHeight(totals[i]!, top, floor, full) }));
}

export const barHeight = (value: number, largest: number, floor: number, full: number) => Math.max(floor, largest > 0 ? (value / largest) * full : 0);

/** The administrator's "Monthly Trend": by expense date, bars max(6, total / largest × 96). */
export const monthlyTrend = (claims: readonly Claim[], today: string) => monthBars(claims, today, (c) => c.expenseDate, 6, 96);
/** My Expenses' "Monthly Spend": by expense date else creation, bars max(3, amount / largest × 80). */
export const monthlySpend = (claims: readonly Claim[], today: string) => monthBars(claims, today, (c) => c.expenseDate || c.createdAt, 3, 80);

/** My Expenses' "Claim Status": all six statuses, bars max(4, count / largest × 72), faded when 0. */
export function claimStatusBars(claims: readonly Claim[]) {
  const counts = STATUSES.map((s) => claims.filter((c) => c.status === s).length);
  const top = Math.max(0, ...counts);
  return STATUSES.map((s, i) => ({ status: s, label: statusLabel(s), count: counts[i]!, height: barHeight(counts[i]!, top, 4, 72), faded: counts[i] === 0 }));
}

/** My Expenses' "Spend by Category": live claims, five largest and "Others". */
export const spendByCategory = (claims: readonly Claim[]) =>
  topSlices(
    sumBy(claims.filter(LIVE), categoryName, (c) => c.amount),
    5,
    "Others",
  );

export interface AdminFilter {
  search: string;
  status: string;
  categoryId: string;
  employee: string;
  range: "" | "7" | "30" | "90";
  method: "" | "manual" | "payroll";
}
export const NO_ADMIN_FILTER: AdminFilter = { search: "", status: "", categoryId: "", employee: "", range: "", method: "" };

export function filterAdmin(claims: readonly Claim[], f: AdminFilter, today: string, thisYear: number): Claim[] {
  const q = f.search.trim().toLowerCase();
  const since = f.range ? addDays(today, -Number(f.range)) : null;
  return claims.filter(
    (c) =>
      (!f.status || c.status === f.status) &&
      (!f.categoryId || c.categoryId === f.categoryId) &&
      (!f.employee || claimant(c) === f.employee) &&
      (!f.method || c.reimbursementMethod === f.method) &&
      (!since || (c.expenseDate >= since && c.expenseDate <= today)) &&
      (!q || [adminRef(c, thisYear), c.title, c.description ?? "", claimant(c), categoryName(c)].some((s) => s.toLowerCase().includes(q))),
  );
}

export interface MyFilter {
  search: string;
  status: string;
  categoryId: string;
  range: "" | "90" | "year" | "last-year";
}
export const NO_MY_FILTER: MyFilter = { search: "", status: "", categoryId: "", range: "" };

export function filterMine(claims: readonly Claim[], f: MyFilter, today: string, thisYear: number): Claim[] {
  const q = f.search.trim().toLowerCase();
  const year = today.slice(0, 4);
  const inRange = (c: Claim) => {
    const d = c.expenseDate || c.createdAt.slice(0, 10);
    if (f.range === "90") return d >= addDays(today, -90) && d <= today;
    if (f.range === "year") return d.startsWith(year);
    if (f.range === "last-year") return d.startsWith(String(Number(year) - 1));
    return true;
  };
  return claims.filter(
    (c) =>
      (!f.status || c.status === f.status) &&
      (!f.categoryId || c.categoryId === f.categoryId) &&
      inRange(c) &&
      (!q || [c.title, c.description ?? "", categoryName(c), myRef(c, thisYear)].some((s) => s.toLowerCase().includes(q))),
  );
}

/** My Expenses' page buttons: the first four, and the current page when it is further on. */
export function myPageButtons(pages: number, current: number): number[] {
  const head = Array.from({ length: Math.min(4, Math.max(1, pages)) }, (_, i) => i + 1);
  return current > 4 && current <= pages ? [...head, current] : head;
}

/** The administrator's export: every field quoted, LF lines, "_" as space in the status. */
export function adminCsv(claims: readonly Claim[], thisYear: number): string {
  return toCsv(
    ["ID", "Employee", "Category", "Title", "Amount", "Currency", "Date", "Reimbursement", "Status"],
    claims.map((c) => [
      adminRef(c, thisYear),
      claimant(c),
      categoryName(c),
      c.title,
      c.amount,
      c.currency,
      c.expenseDate,
      c.reimbursementMethod === "payroll" ? "Payroll" : "Manual",
      c.status.replace(/_/g, " "),
    ]),
    { quoting: "always" },
  );
}

/** My Expenses' export, with the status labels. */
export function myCsv(claims: readonly Claim[], thisYear: number): string {
  return toCsv(
    ["Claim ID", "Date", "Category", "Title", "Amount", "Currency", "Payment Method", "Status"],
    claims.map((c) => [
      myRef(c, thisYear),
      c.expenseDate,
      categoryName(c),
      c.title,
      c.amount,
      c.currency,
      c.reimbursementMethod === "payroll" ? "Next Payroll" : "Manual Payment",
      statusLabel(c.status),
    ]),
    { quoting: "always" },
  );
}

/** "{x.y} MB" from 1,048,576 bytes up, else "{n} KB" (at least 1). */
export function fileSize(bytes: number): string {
  if (bytes >= 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

/** A policy row: "cap {amount}" ("—" when none) and " · receipt above {amount}". */
export function policyText(p: Pick<Policy, "maxClaimAmount" | "requiresReceiptAbove">): string {
  const cap = p.maxClaimAmount ? `cap ${inr(p.maxClaimAmount)}` : "—";
  return p.requiresReceiptAbove != null ? `${cap} · receipt above ${inr(p.requiresReceiptAbove)}` : cap;
}

/** The administrator panel's "Activity": newest first. */
export function activity(c: Pick<Claim, "createdAt" | "approvals" | "status" | "paidAt" | "updatedAt">): Array<{ text: string; at: string }> {
  const out = [{ text: "Claim submitted", at: c.createdAt }];
  for (const a of c.approvals) out.push({ text: `${a.step === "manager" ? "Manager" : "Finance"} ${a.action}`, at: a.createdAt });
  if (c.status === "paid") out.push({ text: "Reimbursed", at: c.paidAt ?? c.updatedAt });
  if (c.status === "cancelled") out.push({ text: "Claim cancelled", at: c.updatedAt });
  return out.sort((a, b) => b.at.localeCompare(a.at));
}
