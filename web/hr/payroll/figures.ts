// What the payroll screens derive from the service's records: a payslip's amounts (either spelling), its
// deductions by the page's own rule, its breakdown rows and their labels. The service does the arithmetic
// of pay; these only read it.
import type { PageButton } from "@/ui/pager";

export interface Payslip {
  id: string;
  employeeId: string;
  employeeName?: string | null;
  employeeNumber?: string | null;
  departmentName?: string | null;
  designationTitle?: string | null;
  employmentType?: string | null;
  payrollPeriodId: string;
  gross?: number | null;
  grossPay?: number | null;
  net?: number | null;
  netPay?: number | null;
  currency: string;
  status: string;
  createdAt: string;
  earnings?: Record<string, unknown> | null;
  deductions?: Record<string, unknown> | null;
}

const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** Gross and net, the short spelling first; null when the payslip carries neither. */
export function amounts(p: Payslip): { gross: number | null; net: number | null } {
  return { gross: finite(p.gross) ? p.gross : finite(p.grossPay) ? p.grossPay : null, net: finite(p.net) ? p.net : finite(p.netPay) ? p.netPay : null };
}

/** A breakdown value: a number, or the sum of a map's finite numbers; anything else 0. */
export function valueOf(v: unknown): number {
  if (finite(v)) return v;
  if (v && typeof v === "object") return Object.values(v).reduce<number>((a, x) => a + (finite(x) ? x : 0), 0);
  return 0;
}

/** My Payroll's deductions: gross − net, null when either is missing. */
export const deductionsByNet = (p: Payslip): number | null => {
  const { gross, net } = amounts(p);
  return gross === null || net === null ? null : gross - net;
};

/** The administrator's page and its panel: the sum of the deductions map. */
export const deductionsBySum = (p: Payslip): number => Object.values(p.deductions ?? {}).reduce<number>((a, v) => a + valueOf(v), 0);

export const EARNING_LABELS: Record<string, string> = {
  base: "Basic Salary",
  hra: "House Rent Allowance (HRA)",
  otherAllowances: "Other Allowances",
  specialAllowance: "Special Allowance",
  expenseReimbursement: "Expense Reimbursement",
};
export const DEDUCTION_LABELS: Record<string, string> = {
  tds: "TDS (Tax Deducted at Source)",
  employeePf: "Employee Provident Fund (EPF)",
  employeeEsi: "Employee State Insurance (ESI)",
  professionalTax: "Professional Tax",
  loanRepayment: "Loan Repayment",
};
const NOT_EARNINGS = new Set(["payableDays", "scheduledDays", "employerContributions"]);

/** A key without a fixed label: camel case and "_"/"-" runs split into capitalised words. */
export function keyLabel(key: string): string {
  const words = key
    .replace(/([a-z0-9])([A-Z])/g, "$1 $2")
    .replace(/[_-]+/g, " ")
    .trim()
    .split(/\s+/)
    .filter(Boolean);
  return words.length ? words.map((w) => w[0]!.toUpperCase() + w.slice(1)).join(" ") : "Amount";
}

export interface BreakdownRow {
  key: string;
  label: string;
  amount: number;
}

function rows(map: Record<string, unknown> | null | undefined, labels: Record<string, string>, skip: Set<string>): BreakdownRow[] {
  const m = map ?? {};
  const keys = Object.keys(m).filter((k) => !skip.has(k));
  const fixed = Object.keys(labels).filter((k) => keys.includes(k));
  const rest = keys.filter((k) => !(k in labels));
  return [...fixed, ...rest].map((k) => ({ key: k, label: labels[k] ?? keyLabel(k), amount: valueOf(m[k]) }));
}

export const earningRows = (p: Payslip) => rows(p.earnings, EARNING_LABELS, NOT_EARNINGS);
export const deductionRows = (p: Payslip) => rows(p.deductions, DEDUCTION_LABELS, new Set());

/** "Scheduled Days" and "Payable Days", only when carried as finite numbers. */
export function dayCounts(p: Payslip): Array<{ label: string; value: number }> {
  const e = p.earnings ?? {};
  const out: Array<{ label: string; value: number }> = [];
  if (finite(e.scheduledDays)) out.push({ label: "Scheduled Days", value: e.scheduledDays });
  if (finite(e.payableDays)) out.push({ label: "Payable Days", value: e.payableDays });
  return out;
}

/** The status the payslip panel shows: a draft payslip reads as pending. */
export const panelStatus = (s: string) => (s === "draft" ? "pending" : s);

/** The payroll employees table's buttons: the first five pages, then "…" and the last. */
export function payrollPageButtons(pages: number): PageButton[] {
  const n = Math.max(1, Math.floor(pages));
  const head = Array.from({ length: Math.min(5, n) }, (_, i) => i + 1);
  if (n <= 5) return head;
  return n === 6 ? [...head, 6] : [...head, "…", n];
}
