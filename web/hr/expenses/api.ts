// The expense calls of the service under their interface names, with their cache keys; every claim
// change refreshes the claim lists and the open claim.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { Category, Claim, Policy } from "./rules";

const seg = encodeURIComponent;
const query = (params: Record<string, string | null | undefined>) => {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v) q.set(k, v);
  const s = q.toString();
  return s ? `?${s}` : "";
};

export const getExpenseCategories = (includeInactive = false) =>
  apiRequest<Category[]>(`/hrms/expenses/categories${includeInactive ? "?includeInactive=true" : ""}`);
export type CategoryBody = { name: string; maxAmount: number; requiresReceipt: boolean };
export const createExpenseCategory = (body: CategoryBody & { code: string }) => apiRequest<Category>("/hrms/expenses/categories", { method: "POST", body });
export const updateExpenseCategory = (id: string, body: CategoryBody & { isActive: boolean }) =>
  apiRequest<Category>(`/hrms/expenses/categories/${seg(id)}`, { method: "PATCH", body });
export const getExpensePolicies = () => apiRequest<Policy[]>("/hrms/expenses/policies");
export const upsertExpensePolicy = (body: {
  categoryId: string | null;
  maxClaimAmount: number | null;
  requiresReceiptAbove: number | null;
  currency: string;
}) => apiRequest<Policy>("/hrms/expenses/policies", { method: "POST", body });
export const getExpenseClaims = (p: { status?: string; employeeId?: string; mine?: boolean; pendingMyApproval?: boolean } = {}) =>
  apiRequest<Claim[]>(
    `/hrms/expenses/claims${query({ status: p.status, employeeId: p.employeeId, mine: p.mine ? "true" : null, pendingMyApproval: p.pendingMyApproval ? "true" : null })}`,
  );
export const getExpenseClaim = (id: string) => apiRequest<Claim>(`/hrms/expenses/claims/${seg(id)}`);
export type ClaimBody = {
  categoryId: string | null;
  title: string;
  description: string;
  amount: number;
  expenseDate: string;
  receiptFileId: string | null;
  reimbursementMethod: "manual" | "payroll";
};
export const submitExpenseClaim = (body: ClaimBody) => apiRequest<Claim>("/hrms/expenses/claims", { method: "POST", body });
export const reviewExpenseClaim = (id: string, step: "manager" | "finance", action: "approved" | "rejected", note?: string) =>
  apiRequest<Claim>(`/hrms/expenses/claims/${seg(id)}/${step}-review`, { method: "POST", body: note ? { action, note } : { action } });
export const payExpenseClaim = (id: string, reference?: string) =>
  apiRequest<Claim>(`/hrms/expenses/claims/${seg(id)}/pay`, { method: "POST", body: reference ? { reference } : {} });
export const cancelExpenseClaim = (id: string) => apiRequest<Claim>(`/hrms/expenses/claims/${seg(id)}/cancel`, { method: "POST" });

export const expenseKeys = {
  categories: (org: string | null, includeInactive: boolean) => ["hrms", "expense-categories", orgKey(org), { includeInactive }] as const,
  policies: (org: string | null) => ["hrms", "expense-policies", orgKey(org)] as const,
  claims: (org: string | null, scope: "all" | "mine" | "pending") => ["hrms", "expense-claims", orgKey(org), { scope }] as const,
  claim: (org: string | null, id: string) => ["hrms", "expense-claim", orgKey(org), id] as const,
};

/** Every expense list and the open claim: a review moves a claim between the lists and the queue. */
export const refreshExpenses = (qc: QueryClient) =>
  qc.invalidateQueries({ predicate: (q) => q.queryKey[0] === "hrms" && String(q.queryKey[1]).startsWith("expense-") });
