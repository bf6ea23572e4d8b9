// The case calls of the service under their interface names; every action refreshes the case list and
// the open case.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { HrCase } from "./rules";

const seg = encodeURIComponent;
export const getHrCases = () => apiRequest<HrCase[]>("/hrms/hr-cases");
export const getHrCase = (id: string) => apiRequest<HrCase>(`/hrms/hr-cases/${seg(id)}`);
export const fileHrCase = (body: { type: string; subject: string; description: string; isAnonymous: boolean; priority: string; employeeId?: string }) =>
  apiRequest<HrCase>("/hrms/hr-cases", { method: "POST", body });
export const updateHrCaseStatus = (id: string, status: string) => apiRequest<HrCase>(`/hrms/hr-cases/${seg(id)}/status`, { method: "PATCH", body: { status } });
export const assignHrCase = (id: string, assigneeEmployeeId: string | null) =>
  apiRequest<HrCase>(`/hrms/hr-cases/${seg(id)}/assignee`, { method: "PATCH", body: { assigneeEmployeeId } });
export const commentHrCase = (id: string, body: string, visibility: "internal" | "shared") =>
  apiRequest<HrCase>(`/hrms/hr-cases/${seg(id)}/comments`, { method: "POST", body: { body, visibility } });
export const resolveHrCase = (id: string, body: { outcome: string; summary: string; warning?: { severity: string; reason: string } }) =>
  apiRequest<HrCase>(`/hrms/hr-cases/${seg(id)}/resolve`, { method: "POST", body });
export const closeHrCase = (id: string) => apiRequest<HrCase>(`/hrms/hr-cases/${seg(id)}/close`, { method: "POST" });

export const caseKeys = {
  list: (org: string | null) => ["hrms", "hr-cases", orgKey(org)] as const,
  one: (org: string | null, id: string) => ["hrms", "hr-case", orgKey(org), id] as const,
};
export const refreshCases = (qc: QueryClient) =>
  qc.invalidateQueries({ predicate: (q) => q.queryKey[0] === "hrms" && String(q.queryKey[1]).startsWith("hr-case") });
