// The benefit calls of the service under their interface names, with their cache keys.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { Claim, Enrollment } from "./rules";

export interface Plan {
  id: string;
  name: string;
  type: string;
  provider: string | null;
  description: string | null;
  employeeContribution: number;
  employerContribution: number;
  currency: string;
  isActive: boolean;
  _count?: { enrollments: number };
}
export type FullEnrollment = Enrollment & { plan: Plan | null };

const seg = encodeURIComponent;
export const getBenefitPlans = (includeInactive = false) => apiRequest<Plan[]>(`/hrms/benefits/plans${includeInactive ? "?includeInactive=true" : ""}`);
export type PlanBody = { name: string; type: string; provider: string; description: string; employeeContribution: number; employerContribution: number };
export const createBenefitPlan = (body: PlanBody) => apiRequest<Plan>("/hrms/benefits/plans", { method: "POST", body });
export const updateBenefitPlan = (id: string, body: PlanBody & { isActive: boolean }) =>
  apiRequest<Plan>(`/hrms/benefits/plans/${seg(id)}`, { method: "PATCH", body });
export const getBenefitEnrollments = (employeeId?: string | null) =>
  apiRequest<FullEnrollment[]>(`/hrms/benefits/enrollments${employeeId ? `?employeeId=${seg(employeeId)}` : ""}`);
/** Enrolls the caller, or `employeeId` for HR with the manage right. */
export const enrollBenefit = (planId: string, employeeId?: string) =>
  apiRequest<FullEnrollment>("/hrms/benefits/enrollments", { method: "POST", body: employeeId ? { planId, employeeId } : { planId } });
export const cancelBenefitEnrollment = (id: string) => apiRequest<unknown>(`/hrms/benefits/enrollments/${seg(id)}/cancel`, { method: "POST" });
export const addBenefitDependent = (id: string, body: { name: string; relationship: string; dateOfBirth?: string }) =>
  apiRequest<unknown>(`/hrms/benefits/enrollments/${seg(id)}/dependents`, { method: "POST", body });
export const removeBenefitDependent = (id: string) => apiRequest<unknown>(`/hrms/benefits/dependents/${seg(id)}`, { method: "DELETE" });
export const getBenefitClaims = (employeeId?: string | null) =>
  apiRequest<Claim[]>(`/hrms/benefits/claims${employeeId ? `?employeeId=${seg(employeeId)}` : ""}`);
export const submitBenefitClaim = (body: { enrollmentId: string; amount: number; description: string }) =>
  apiRequest<Claim>("/hrms/benefits/claims", { method: "POST", body });
export const reviewBenefitClaim = (id: string, body: { status: "approved" | "rejected" | "paid"; reviewNote?: string }) =>
  apiRequest<Claim>(`/hrms/benefits/claims/${seg(id)}/review`, { method: "POST", body });
export const getStoredFile = (id: string) => apiRequest<{ originalName?: string | null }>(`/files/${seg(id)}`);

export const benefitKeys = {
  plans: (org: string | null, includeInactive = false) => ["hrms", "benefit-plans", orgKey(org), { includeInactive }] as const,
  enrollments: (org: string | null, employeeId: string | null) => ["hrms", "benefit-enrollments", orgKey(org), { employeeId }] as const,
  claims: (org: string | null, employeeId: string | null) => ["hrms", "benefit-claims", orgKey(org), { employeeId }] as const,
};

/** Every benefit list: enrolling changes the plans' counts, dependents the enrollments, reviews the claims. */
export const refreshBenefits = (qc: QueryClient) =>
  qc.invalidateQueries({ predicate: (q) => q.queryKey[0] === "hrms" && String(q.queryKey[1]).startsWith("benefit-") });
