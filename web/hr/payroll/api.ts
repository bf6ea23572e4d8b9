// The payroll calls of the service under their interface names, with their cache keys ("hrms", list,
// organisation, parameters) and freshness.
import { apiRequest, downloadBinary } from "@/api/client";
import type { QueryClient } from "@tanstack/react-query";
import { orgKey } from "@/api/query";
import type { Payslip } from "./figures";
import type { Period, Policy, SummaryRow } from "./rules";

const seg = encodeURIComponent;
const query = (params: Record<string, string | null | undefined>) => {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v) q.set(k, v);
  const s = q.toString();
  return s ? `?${s}` : "";
};

export interface Reimbursement {
  id: string;
  category: string;
  description: string;
  amount: number;
  currency: string;
  expenseDate: string;
  receiptFileId: string | null;
  reviewNote: string | null;
  status: string;
}
export interface TaxDocument {
  id: string;
  financialYear: string;
  category: string;
  fileId: string;
  name: string;
  declaredAmount: number | null;
  status: string;
}

export const getPayrollPeriods = () => apiRequest<Period[]>("/hrms/payroll/periods");
export const getPayrollSummary = () => apiRequest<SummaryRow[]>("/hrms/payroll/summary");
export const getPayslips = (p: { employeeId?: string | null; periodId?: string | null }) => apiRequest<Payslip[]>(`/hrms/payroll/payslips${query(p)}`);
export const downloadPayslipPdf = (id: string) => downloadBinary(`/hrms/payroll/payslips/${seg(id)}/pdf`, "Payslip", { Accept: "application/pdf" });
export const getReimbursements = (employeeId?: string | null) => apiRequest<Reimbursement[]>(`/hrms/payroll/reimbursements${query({ employeeId })}`);
export const createReimbursement = (body: Record<string, unknown>) => apiRequest<Reimbursement>("/hrms/payroll/reimbursements", { method: "POST", body });
export const getPayrollTaxDocuments = () => apiRequest<TaxDocument[]>("/hrms/payroll/tax-documents");
export const createPayrollTaxDocument = (body: Record<string, unknown>) => apiRequest<TaxDocument>("/hrms/payroll/tax-documents", { method: "POST", body });
export const getPayrollPolicy = () => apiRequest<Policy>("/hrms/payroll/policy");
export const updatePayrollPolicy = (p: Policy) => apiRequest<Policy>("/hrms/payroll/policy", { method: "PATCH", body: p });

export interface Eligibility {
  employeeId: string;
  reasons: string[];
}
export interface AuditEntry {
  id: string;
  createdAt: string;
  action: string;
  note: string | null;
  actorId: string | null;
}
export interface Adjustment {
  id: string;
  employeeId: string;
  employee: { firstName: string; lastName: string } | null;
  payrollPeriodId: string | null;
  kind: "earning" | "deduction";
  component: string;
  amount: number;
  currency: string;
  note: string | null;
  sourceType: string | null;
  status: string;
}

const post = <T = unknown>(path: string, body: unknown = {}) => apiRequest<T>(path, { method: "POST", body });
const periodPath = (id: string, action: string) => `/hrms/payroll/periods/${seg(id)}/${action}`;

export const createPayrollPeriod = (body: { name: string; startDate: string; endDate: string }) => post<Period>("/hrms/payroll/periods", body);
export const getPayrollEligibility = (range: { startDate: string; endDate: string }) => apiRequest<Eligibility[]>(`/hrms/payroll/eligibility${query(range)}`);
/** Processes the period; `employeeIds` absent means everyone. */
export const processPayrollPeriod = (id: string, employeeIds?: string[]) =>
  post<{ skipped: Array<{ employeeId: string }> }>(periodPath(id, "process"), employeeIds ? { employeeIds } : {});
/** The lifecycle moves that take no body, by the path's last segment. */
export type PeriodMove = "hr-review" | "finance-review" | "approve" | "mark-paid" | "lock";
export const movePayrollPeriod = (id: string, move: PeriodMove) => post<Period>(periodPath(id, move));
export const notifyPayrollPeriod = (id: string) => post<{ notified: number }>(periodPath(id, "notify"));
export const exportPayrollPeriodCsv = (id: string) => downloadBinary(periodPath(id, "export"), "Export", { Accept: "text/csv" });
export const exportPayrollBankAdvice = (id: string) => downloadBinary(periodPath(id, "bank-advice"), "Bank advice", { Accept: "text/csv" });
export const getPayrollAudit = (periodId: string) => apiRequest<AuditEntry[]>(`/hrms/payroll/audit${query({ periodId })}`);
export const getPayrollAdjustments = (p: { employeeId?: string | null; periodId?: string | null; status?: string | null } = {}) =>
  apiRequest<Adjustment[]>(`/hrms/payroll/adjustments${query(p)}`);
export const createPayrollAdjustment = (body: Record<string, unknown>) => post<Adjustment>("/hrms/payroll/adjustments", body);
export const cancelPayrollAdjustment = (id: string) => post(`/hrms/payroll/adjustments/${seg(id)}/cancel`);
export const reviewReimbursement = (id: string, status: "approved" | "rejected" | "paid") =>
  apiRequest<Reimbursement>(`/hrms/payroll/reimbursements/${seg(id)}`, { method: "PATCH", body: { status } });
/** Approved expense claims, for the count of those reimbursed through the next run (the expenses area's list). */
export const getApprovedExpenseClaims = () => apiRequest<Array<{ id: string; reimbursementMethod?: string | null }>>("/hrms/expenses/claims?status=approved");

export const payKeys = {
  periods: (org: string | null) => ["hrms", "payroll-periods", orgKey(org)] as const,
  summary: (org: string | null) => ["hrms", "payroll-summary", orgKey(org)] as const,
  payslips: (org: string | null, p: { employeeId?: string | null; periodId?: string | null }) =>
    ["hrms", "payslips", orgKey(org), { employeeId: p.employeeId ?? null, periodId: p.periodId ?? null }] as const,
  reimbursements: (org: string | null, employeeId: string | null) => ["hrms", "payroll-reimbursements", orgKey(org), { employeeId }] as const,
  taxDocuments: (org: string | null) => ["hrms", "payroll-tax-documents", orgKey(org)] as const,
  eligibility: (org: string | null, range: { startDate: string; endDate: string }) => ["hrms", "payroll-eligibility", orgKey(org), range] as const,
  policy: (org: string | null) => ["hrms", "payroll-policy", orgKey(org)] as const,
  audit: (org: string | null, periodId: string) => ["hrms", "payroll-audit", orgKey(org), { periodId }] as const,
  adjustments: (org: string | null) => ["hrms", "payroll-adjustments", orgKey(org)] as const,
  approvedClaims: (org: string | null) => ["hrms", "expense-claims", orgKey(org), { status: "approved" }] as const,
};

/** What a period action makes stale: the periods, the summary, the payslips, the HR overview and analytics. */
export const AFTER_PERIOD_ACTION = ["payroll-periods", "payroll-summary", "payslips", "payroll-audit", "payroll-adjustments", "overview", "analytics"];
export function refreshAfterPeriodAction(qc: QueryClient): Promise<unknown> {
  return Promise.all(AFTER_PERIOD_ACTION.map((list) => qc.invalidateQueries({ queryKey: ["hrms", list] })));
}
export const PAY_STALE_MS = { periods: 60_000, payslips: 60_000, summary: 60_000, eligibility: 30_000 } as const;
