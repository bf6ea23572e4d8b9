// The payroll page's rules: the Run Payroll dialog (the month's period, its range, the reasons, the main
// button), the cards and charts, the row actions of the page and of the hub tab, the file names and the
// policy check before it is sent.
import { amounts, type Payslip } from "./figures";

export interface Period {
  id: string;
  name?: string | null;
  startDate: string;
  endDate: string;
  status: string;
}
export interface SummaryRow {
  periodId: string;
  name?: string | null;
  status: string;
  headcount: number;
  grossTotal?: number | null;
  netTotal?: number | null;
}
export interface Rights {
  view: boolean;
  process: boolean;
  manage: boolean;
  export: boolean;
}

const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

/** A period's label: its name, else its dates joined by " – ". */
export const periodLabel = (p: Pick<Period, "name" | "startDate" | "endDate">) => p.name || `${p.startDate} – ${p.endDate}`;

// ---- Run Payroll --------------------------------------------------------------------------------

/** The month's first and last calendar day (month 1–12). */
export function monthRange(year: number, month: number): { startDate: string; endDate: string } {
  const last = new Date(Date.UTC(year, month, 0)).getUTCDate();
  const mm = String(month).padStart(2, "0");
  return { startDate: `${year}-${mm}-01`, endDate: `${year}-${mm}-${String(last).padStart(2, "0")}` };
}

/** The first period starting in that month. */
export const periodOfMonth = (periods: readonly Period[], year: number, month: number) =>
  periods.find((p) => p.startDate.startsWith(`${year}-${String(month).padStart(2, "0")}`));

/** "October 2026". */
export const monthTitle = (year: number, month: number) => `${MONTHS[month - 1]} ${year}`;

/** The reasons an employee may not be paid, in words, joined by " · ". */
export function reasonText(reasons: readonly string[], month: number): string {
  const before = MONTHS[(month + 10) % 12];
  return reasons
    .map((r) =>
      r === "no_salary"
        ? "No salary configured"
        : r === "joined_in_period_month"
          ? "Joined this month — payable next month"
          : r === "exited_before_period"
            ? "Exited before this period"
            : r === "missing_prior_records"
              ? `No ${before} attendance/timesheet`
              : "Not eligible",
    )
    .join(" · ");
}

export type RunAction = "process" | "approve" | "mark-paid" | "create";
export interface MainButton {
  label: string;
  action: RunAction | null;
  disabled: boolean;
}

/** The dialog's main button for the month's period (or none), the rights and how many are ticked. */
export function mainButton(period: Pick<Period, "status"> | undefined, r: Rights, ticked: number): MainButton | null {
  const process = r.process || r.manage;
  if (!period) return { label: "Create & run", action: "create", disabled: !r.manage || (process && ticked === 0) };
  switch (period.status) {
    case "draft":
      return { label: "Process payroll", action: "process", disabled: !process || ticked === 0 };
    case "processed":
      return { label: "Approve payroll", action: "approve", disabled: !r.manage };
    case "approved":
      return { label: "Mark as paid", action: "mark-paid", disabled: !r.manage };
    case "paid":
      return { label: "Already paid", action: null, disabled: true };
    default:
      return null;
  }
}

/** Whether the dialog lists employees to tick: no period yet, or a draft, for someone who may process. */
export const listsEmployees = (period: Pick<Period, "status"> | undefined, r: Rights) => (!period || period.status === "draft") && (r.process || r.manage);

/** The hint under the button when a right is missing. */
export function runHint(period: Pick<Period, "status"> | undefined, r: Rights): string | null {
  if (period?.status === "draft" && !(r.process || r.manage)) return "You need the process payroll permission.";
  if ((period?.status === "processed" || period?.status === "approved") && !r.manage) return "You need the manage payroll permission.";
  return null;
}

/** The toast after a process call that skipped employees; null when none was skipped. */
export function skipToast(names: readonly string[]): { title: string; body: string } | null {
  const n = names.length;
  if (!n) return null;
  const shown = names.slice(0, 3).join(", ");
  const more = n > 3 ? ` and ${n - 3} more` : "";
  return { title: `${n} ${n === 1 ? "employee" : "employees"} skipped`, body: `${shown}${more} — check joining month and prior-month attendance/timesheet.` };
}

// ---- Cards and charts ---------------------------------------------------------------------------

/** "+12%" / "-5%": the change of the selected period's gross over the one after it in the list. */
export function costTrend(rows: readonly SummaryRow[], periodId: string): string | null {
  const i = rows.findIndex((r) => r.periodId === periodId);
  const cur = rows[i]?.grossTotal;
  const prev = rows[i + 1]?.grossTotal;
  if (i < 0 || typeof cur !== "number" || typeof prev !== "number" || !prev) return null;
  const p = Math.round(((cur - prev) / prev) * 100);
  return `${p > 0 ? "+" : ""}${p}%`;
}

/**
 * The stepper's position. Review states sit with "processed" and a locked period with "paid": a
 * locked month was paid, and one under review was processed.
 */
export function stepPosition(status: string): number {
  const at: Record<string, number> = { draft: 0, processing: 1, processed: 2, hr_review: 2, finance_review: 2, approved: 3, paid: 4, locked: 4 };
  return at[status] ?? -1;
}

export const STEPS = ["Data Collection", "Processing", "Review & Approvals", "Disbursement"];
export type StepState = "Completed" | "In Progress" | "Pending";

export function stepper(status: string): Array<{ label: string; state: StepState }> {
  const pos = stepPosition(status);
  return STEPS.map((label, i) => ({ label, state: pos < 0 ? "Pending" : pos === 4 || i < pos ? "Completed" : i === pos ? "In Progress" : "Pending" }));
}

/** "Processed": the period's payslips once it is past processing (position 2 or later), else 0. */
export function processedCard(status: string, payslips: number, active: number): { value: number; subtitle: string } {
  const value = stepPosition(status) >= 2 ? payslips : 0;
  return { value, subtitle: active > 0 ? `${Math.round((value / Math.max(active, 1)) * 100)}% of total` : "No active employees" };
}

export function pendingCard(active: number, payslips: number): { value: number; subtitle: string } {
  const value = Math.max(0, active - payslips);
  return { value, subtitle: value > 0 ? "Requires attention" : "All caught up" };
}

/** The cost trend's bars, oldest left: height in percent (at least 4) and label. */
export function trendBars(rows: readonly SummaryRow[]): Array<{ periodId: string; label: string; net: number; height: number }> {
  const shown = rows
    .filter((r) => (r.netTotal ?? 0) > 0 || r.status !== "draft")
    .slice(0, 6)
    .reverse();
  const top = Math.max(0, ...shown.map((r) => r.netTotal ?? 0));
  return shown.map((r, i) => ({
    periodId: r.periodId,
    label: r.name ? r.name.slice(0, 6) : `#${i + 1}`,
    net: r.netTotal ?? 0,
    height: Math.max(top > 0 ? ((r.netTotal ?? 0) / top) * 100 : 0, 4),
  }));
}

export const RING_COLOURS = ["#6366f1", "#3b82f6", "#10b981", "#f59e0b", "#fb923c", "#f43f5e", "#94a3b8"];

/** Net pay by department: the six largest, then "Others" when the rest is positive. */
export function departmentSlices(payslips: readonly Payslip[]): Array<{ name: string; amount: number; percent: number; colour: string }> {
  const by = new Map<string, number>();
  for (const p of payslips) {
    const name = p.departmentName || "—";
    by.set(name, (by.get(name) ?? 0) + (amounts(p).net ?? 0));
  }
  const sorted = [...by].sort((a, b) => b[1] - a[1]);
  const top = sorted.slice(0, 6);
  const rest = sorted.slice(6).reduce((a, [, v]) => a + v, 0);
  const slices = rest > 0 ? [...top, ["Others", rest] as [string, number]] : top;
  const total = slices.reduce((a, [, v]) => a + v, 0);
  return slices.map(([name, amount], i) => ({
    name,
    amount,
    percent: total > 0 ? Math.round((amount / total) * 100) : 0,
    colour: RING_COLOURS[i % RING_COLOURS.length]!,
  }));
}

// ---- Row actions --------------------------------------------------------------------------------

export type PageAction = "Process" | "Approve" | "Mark paid" | "Email payslips" | "Export CSV";

/** The administrator's page: which actions a period offers, by its status and the rights. */
export function pageActions(status: string, r: Rights): PageAction[] {
  const rules: Array<[PageAction, boolean]> = [
    ["Process", status === "draft" && (r.process || r.manage)],
    ["Approve", status === "processed" && r.manage],
    ["Mark paid", status === "approved" && r.manage],
    ["Email payslips", (status === "paid" || status === "locked") && r.manage],
    ["Export CSV", status !== "draft" && r.export],
  ];
  return rules.filter(([, on]) => on).map(([a]) => a);
}

export type HubAction = "Process" | "HR review" | "Finance review" | "Approve" | "Mark paid" | "Lock" | "CSV" | "Bank advice";

/** The hub tab (managers): a period can be reprocessed until it is paid. */
export function hubActions(status: string, manage: boolean): HubAction[] {
  if (!manage) return ["CSV", "Bank advice"];
  const rules: Array<[HubAction, boolean]> = [
    ["Process", !["paid", "locked", "processing"].includes(status)],
    ["HR review", status === "processed"],
    ["Finance review", status === "hr_review"],
    ["Approve", ["processed", "hr_review", "finance_review"].includes(status)],
    ["Mark paid", status === "approved"],
    ["Lock", status === "paid"],
    ["CSV", true],
    ["Bank advice", true],
  ];
  return rules.filter(([, on]) => on).map(([a]) => a);
}

/** The periods the "Approvals" tab lists. */
export const needsAction = (status: string) => ["draft", "processing", "processed", "approved"].includes(status);

export const emailedText = (n: number) => `${n} ${n === 1 ? "employee" : "employees"} will be emailed a link to their payslip.`;

// ---- Files --------------------------------------------------------------------------------------

/** The page's CSV: "payroll-" + the label with other characters' runs as "_". */
export const csvFileName = (label: string) => `payroll-${label.replace(/[^A-Za-z0-9_-]+/g, "_")}.csv`;
/** A payslip: "payslip-" + the label in lower case with other characters' runs as "-". */
export const payslipFileName = (label: string) => `payslip-${label.toLowerCase().replace(/[^a-z0-9_-]+/g, "-")}.pdf`;
export const hubCsvName = (periodId: string) => `payroll-${periodId}.csv`;
export const bankAdviceName = (periodId: string) => `bank-advice-${periodId}.csv`;

// ---- Policy -------------------------------------------------------------------------------------

export interface Slab {
  upTo: number | null;
  rate: number;
}
export interface Policy {
  employeePfRate: number;
  employerPfRate: number;
  employeeEsiRate: number;
  employerEsiRate: number;
  cessRate: number;
  pfMonthlyWageCeiling: number;
  esiMonthlyGrossCeiling: number;
  standardDeductionAnnual: number;
  rebateTaxableIncomeLimit: number;
  rebateMaximum: number;
  taxSlabs: Slab[];
}
export const RATE_KEYS = ["employeePfRate", "employerPfRate", "employeeEsiRate", "employerEsiRate", "cessRate"] as const;
export const AMOUNT_KEYS = ["pfMonthlyWageCeiling", "esiMonthlyGrossCeiling", "standardDeductionAnnual", "rebateTaxableIncomeLimit", "rebateMaximum"] as const;

/** Why the edited policy must not be sent, else null: the service would tax everyone wrongly. */
export function policyProblem(p: Policy): string | null {
  const rates = [...RATE_KEYS.map((k) => p[k]), ...p.taxSlabs.map((s) => s.rate)];
  if (rates.some((r) => !Number.isFinite(r) || r < 0 || r > 1)) return "Rates are fractions from 0 to 1.";
  const slabs = p.taxSlabs;
  if (!slabs.length || slabs[slabs.length - 1]!.upTo !== null) return "Tax slabs must rise, with only the last one open.";
  let prev = 0;
  for (const s of slabs.slice(0, -1)) {
    if (s.upTo === null || !Number.isFinite(s.upTo) || s.upTo <= prev) return "Tax slabs must rise, with only the last one open.";
    prev = s.upTo;
  }
  return null;
}

/** The read view's rate: a percentage with two decimals. */
export const ratePercent = (r: number) => `${(r * 100).toFixed(2)}%`;
/** A slab in the read view: "≤ {bound}: {rate}%" or "Above: {rate}%" for the open one. */
export const slabText = (s: Slab, money: (n: number) => string) => `${s.upTo === null ? "Above" : `≤ ${money(s.upTo)}`}: ${Math.round(s.rate * 100)}%`;
