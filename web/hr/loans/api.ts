// The loan calls of the service under their interface names; every loan change refreshes the loans,
// the open loan and the upcoming instalments.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { Installment, Loan } from "./rules";

const seg = encodeURIComponent;
export type Upcoming = Installment & { loan: Loan };
export const getLoans = () => apiRequest<Loan[]>("/hrms/loans");
export const getLoan = (id: string) => apiRequest<Loan>(`/hrms/loans/${seg(id)}`);
export const requestLoan = (body: { employeeId?: string; kind: string; principal: number; interestRate: number; tenureMonths: number; reason: string }) =>
  apiRequest<Loan>("/hrms/loans", { method: "POST", body });
const act = (id: string, path: string, body: Record<string, unknown> = {}) => apiRequest<Loan>(`/hrms/loans/${seg(id)}/${path}`, { method: "POST", body });
export const approveLoan = (id: string) => act(id, "approve");
export const rejectLoan = (id: string, reason?: string) => act(id, "reject", reason ? { reason } : {});
export const disburseLoan = (id: string) => act(id, "disburse");
export const recordLoanPayment = (id: string, amount: number, reference: string) => act(id, "payments", { amount, reference });
export const settleLoan = (id: string) => act(id, "settle");
export const cancelLoan = (id: string) => act(id, "cancel");
export const getUpcomingLoanInstallments = () => apiRequest<Upcoming[]>("/hrms/loans/installments/upcoming?days=90");

export const loanKeys = {
  list: (org: string | null) => ["hrms", "loans", orgKey(org)] as const,
  one: (org: string | null, id: string) => ["hrms", "loan", orgKey(org), id] as const,
  upcoming: (org: string | null) => ["hrms", "loan-installments", orgKey(org), { days: 90 }] as const,
};
export const refreshLoans = (qc: QueryClient) =>
  qc.invalidateQueries({ predicate: (q) => q.queryKey[0] === "hrms" && String(q.queryKey[1]).startsWith("loan") });
