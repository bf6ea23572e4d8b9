// The benefit calls of the service under their interface names, with their cache keys.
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
export const getBenefitPlans = () => apiRequest<Plan[]>("/hrms/benefits/plans");
export const getBenefitEnrollments = (employeeId?: string | null) =>
  apiRequest<FullEnrollment[]>(`/hrms/benefits/enrollments${employeeId ? `?employeeId=${seg(employeeId)}` : ""}`);
export const enrollBenefit = (planId: string) => apiRequest<FullEnrollment>("/hrms/benefits/enrollments", { method: "POST", body: { planId } });
export const cancelBenefitEnrollment = (id: string) => apiRequest<unknown>(`/hrms/benefits/enrollments/${seg(id)}/cancel`, { method: "POST" });
export const addBenefitDependent = (id: string, body: { name: string; relationship: string; dateOfBirth?: string }) =>
  apiRequest<unknown>(`/hrms/benefits/enrollments/${seg(id)}/dependents`, { method: "POST", body });
export const removeBenefitDependent = (id: string) => apiRequest<unknown>(`/hrms/benefits/dependents/${seg(id)}`, { method: "DELETE" });
export const getBenefitClaims = (employeeId?: string | null) =>
  apiRequest<Claim[]>(`/hrms/benefits/claims${employeeId ? `?employeeId=${seg(employeeId)}` : ""}`);
export const submitBenefitClaim = (body: { enrollmentId: string; amount: number; description: string }) =>
  apiRequest<Claim>("/hrms/benefits/claims", { method: "POST", body });
export const getStoredFile = (id: string) => apiRequest<{ originalName?: string | null }>(`/files/${seg(id)}`);

export const benefitKeys = {
  plans: (org: string | null) => ["hrms", "benefit-plans", orgKey(org)] as const,
  enrollments: (org: string | null, employeeId: string | null) => ["hrms", "benefit-enrollments", orgKey(org), { employeeId }] as const,
  claims: (org: string | null, employeeId: string | null) => ["hrms", "benefit-claims", orgKey(org), { employeeId }] as const,
};
