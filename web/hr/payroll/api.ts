// The payroll calls of the service under their interface names, with their cache keys ("hrms", list,
// organisation, parameters) and freshness.
import { apiRequest, downloadBinary } from "@/api/client";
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

export const payKeys = {
  periods: (org: string | null) => ["hrms", "payroll-periods", orgKey(org)] as const,
  summary: (org: string | null) => ["hrms", "payroll-summary", orgKey(org)] as const,
  payslips: (org: string | null, p: { employeeId?: string | null; periodId?: string | null }) =>
    ["hrms", "payslips", orgKey(org), { employeeId: p.employeeId ?? null, periodId: p.periodId ?? null }] as const,
  reimbursements: (org: string | null, employeeId: string | null) => ["hrms", "payroll-reimbursements", orgKey(org), { employeeId }] as const,
  taxDocuments: (org: string | null) => ["hrms", "payroll-tax-documents", orgKey(org)] as const,
};
export const PAY_STALE_MS = { periods: 60_000, payslips: 60_000, summary: 60_000, eligibility: 30_000 } as const;
