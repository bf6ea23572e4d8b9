// Loan rules: the reference, status and kind names, the panel's actions by status and right, the
// instalment labels and the "({paid} of {total} paid)" line, history, the payment check, cards,
// charts, filters and the CSV export.
import { toCsv } from "@/files/csv";
import { vsLastQuarter } from "@/hr/kit/change";
import { wholeRupees } from "@/hr/kit/money";
import { fullName, reference } from "@/hr/kit/records";

export interface Installment {
  id: string;
  sequence: number;
  dueDate: string;
  amount: number;
  principalComponent: number;
  interestComponent: number;
  status: string;
  loan?: Loan;
}
export interface Payment {
  id: string;
  kind: string;
  amount: number;
  method: string;
  reference: string | null;
  createdAt: string;
}
export interface Loan {
  id: string;
  kind: "loan" | "advance";
  employeeId: string;
  employee?: { firstName: string; lastName: string; employeeNumber?: string | null; userId?: string | null } | null;
  principal: number;
  interestRate: number;
  tenureMonths: number;
  emiAmount: number;
  outstanding: number;
  currency: string;
  reason: string | null;
  status: string;
  createdAt: string;
  updatedAt: string;
  approvedAt: string | null;
  disbursedAt: string | null;
  closedAt: string | null;
  installments?: Installment[];
  payments?: Payment[];
}

export const STATUS_LABEL: Record<string, string> = {
  requested: "Pending",
  approved: "Approved",
  disbursed: "Active",
  closed: "Completed",
  rejected: "Rejected",
  cancelled: "Cancelled",
};
export const statusLabel = (s: string) => STATUS_LABEL[s] ?? s;
export const kindLabel = (k: string) => (k === "advance" ? "Salary Advance" : "Loan");
export const loanRef = (l: Pick<Loan, "id" | "createdAt">, thisYear: number) => reference("LN", l.id, l.createdAt, thisYear);
export const borrower = (l: Pick<Loan, "employee">) => (l.employee ? fullName(l.employee) : "—");
export const inr = wholeRupees;

export interface LoanActions {
  approve: boolean;
  reject: boolean;
  disburse: boolean;
  recordPayment: boolean;
  settle: boolean;
  cancel: boolean;
}

/** The panel's actions: the owner cancels only while requested, managers also an approved loan. */
export function loanActions(l: Pick<Loan, "status" | "employeeId">, manage: boolean, self: string | null): LoanActions {
  const own = !!self && l.employeeId === self;
  return {
    approve: manage && l.status === "requested",
    reject: manage && l.status === "requested",
    disburse: manage && l.status === "approved",
    recordPayment: manage && l.status === "disbursed",
    settle: manage && l.status === "disbursed",
    cancel: (own && l.status === "requested") || (manage && (l.status === "requested" || l.status === "approved")),
  };
}

/** A scheduled instalment is "Due" once its day has passed, else "Upcoming"; others as they are. */
export function installmentLabel(i: Pick<Installment, "status" | "dueDate">, today: string): string {
  if (i.status !== "scheduled") return i.status[0]!.toUpperCase() + i.status.slice(1);
  return i.dueDate < today ? "Due" : "Upcoming";
}

const settledInstallment = (i: Installment) => i.status === "paid" || i.status === "deducted";
/** "({paid} of {total} paid)", counting instalments deducted by payroll as paid. */
export function paidLine(installments: readonly Installment[]): string {
  return `(${installments.filter(settledInstallment).length} of ${installments.length} paid)`;
}

/** The first `scheduled` instalment's due date, else the first instalment's. */
export function firstEmiDate(installments: readonly Installment[]): string | null {
  const sorted = [...installments].sort((a, b) => a.sequence - b.sequence);
  return (sorted.find((i) => i.status === "scheduled") ?? sorted[0])?.dueDate ?? null;
}

/** A payment must be above 0; the error text otherwise. */
export function paymentProblem(raw: string): string | null {
  const n = Number(raw);
  return raw.trim() && Number.isFinite(n) && n > 0 ? null : "Enter an amount above 0.";
}

/** "History": newest first. A loan closed by a settlement payment reads "Settled early". */
export function history(l: Loan): Array<{ text: string; at: string }> {
  const out: Array<{ text: string; at: string }> = [{ text: `${kindLabel(l.kind)} requested`, at: l.createdAt }];
  if (l.approvedAt) out.push({ text: "Approved & scheduled", at: l.approvedAt });
  if (l.status === "rejected") out.push({ text: "Rejected", at: l.updatedAt });
  if (l.disbursedAt) out.push({ text: "Disbursed", at: l.disbursedAt });
  if (l.status === "closed")
    out.push({ text: (l.payments ?? []).some((p) => p.kind === "settlement") ? "Settled early" : "Completed", at: l.closedAt ?? l.updatedAt });
  if (l.status === "cancelled") out.push({ text: "Cancelled", at: l.updatedAt });
  return out.sort((a, b) => b.at.localeCompare(a.at));
}

/** The five cards with their quarter trends. */
export function loanCards(loans: readonly Loan[], today: string, zone: string | null) {
  const card = (label: string, list: readonly Loan[], date: (l: Loan) => string) => ({
    label,
    value: list.length,
    trend: vsLastQuarter(list.map(date), today, zone),
  });
  return [
    card("Total Loans", loans, (l) => l.createdAt),
    card(
      "Pending Approval",
      loans.filter((l) => l.status === "requested"),
      (l) => l.createdAt,
    ),
    card(
      "Active Loans",
      loans.filter((l) => l.status === "disbursed"),
      (l) => l.disbursedAt ?? l.createdAt,
    ),
    card(
      "Completed",
      loans.filter((l) => l.status === "closed"),
      (l) => l.closedAt ?? l.updatedAt,
    ),
    card(
      "Cancelled",
      loans.filter((l) => l.status === "cancelled" || l.status === "rejected"),
      (l) => l.updatedAt,
    ),
  ];
}

const live = (l: Loan) => l.status !== "cancelled" && l.status !== "rejected";

/** "Loan Type Distribution" and "Repayment Status" over loans neither cancelled nor rejected. */
export function loanCharts(loans: readonly Loan[]) {
  const kept = loans.filter(live);
  const byKind: Array<[string, number]> = (["loan", "advance"] as const)
    .map((k): [string, number] => [kindLabel(k), kept.filter((l) => l.kind === k).reduce((a, l) => a + l.principal, 0)])
    .filter(([, v]) => v > 0);
  const principal = kept.reduce((a, l) => a + l.principal, 0);
  const outstanding = kept.reduce((a, l) => a + l.outstanding, 0);
  const repaid = Math.max(0, principal - outstanding);
  return { byKind, principal, repaid, outstanding, percent: principal > 0 ? Math.round((repaid / principal) * 100) : 0 };
}

export interface LoanFilter {
  search: string;
  kind: string;
  status: string;
  employee: string;
  balance: "" | "outstanding" | "repaid";
}
export const NO_LOAN_FILTER: LoanFilter = { search: "", kind: "", status: "", employee: "", balance: "" };

export function filterLoans(loans: readonly Loan[], f: LoanFilter, thisYear: number): Loan[] {
  const q = f.search.trim().toLowerCase();
  return loans.filter(
    (l) =>
      (!f.kind || l.kind === f.kind) &&
      (!f.status || l.status === f.status) &&
      (!f.employee || borrower(l) === f.employee) &&
      (f.balance !== "outstanding" || l.outstanding > 0) &&
      (f.balance !== "repaid" || l.outstanding <= 0) &&
      (!q || [loanRef(l, thisYear), borrower(l), l.reason ?? "", kindLabel(l.kind)].some((s) => s.toLowerCase().includes(q))),
  );
}

export function loansCsv(loans: readonly Loan[], thisYear: number): string {
  return toCsv(
    ["ID", "Employee", "Type", "Principal", "Interest %", "Tenure", "EMI", "Outstanding", "Status"],
    loans.map((l) => [
      loanRef(l, thisYear),
      borrower(l),
      kindLabel(l.kind),
      l.principal,
      l.interestRate,
      l.tenureMonths,
      l.emiAmount,
      l.outstanding,
      statusLabel(l.status),
    ]),
    { quoting: "always" },
  );
}

/** "Disbursements": approved, disbursed and closed loans, newest by disbursement, approval or creation. */
export function disbursements(loans: readonly Loan[]): Loan[] {
  const at = (l: Loan) => l.disbursedAt ?? l.approvedAt ?? l.createdAt;
  return loans.filter((l) => ["approved", "disbursed", "closed"].includes(l.status)).sort((a, b) => at(b).localeCompare(at(a)));
}
