// The approval module's calls and cache keys: the caller's inbox and the register (20 s fresh), the
// workflows (60 s); a decision or a workflow change refreshes all three and the requisitions.
import { useQuery, type QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { refreshRequisitions, reqKeys } from "../requisitions/api";
import type { ApprovalRequest } from "./rules";

const seg = encodeURIComponent;

export interface Workflow {
  id: string;
  name: string;
  entityType: string;
  description?: string | null;
  conditions?: unknown[] | null;
  steps: Array<{ id: string; label: string; approverKind: "manager" | "employee" | "role"; approverRef?: string | null }>;
  isActive: boolean;
  _count: { instances: number };
}

export const apprKeys = {
  inbox: (org: string | null) => ["hrms", "approvals", orgKey(org), "inbox"] as const,
  register: reqKeys.instances,
  workflows: (org: string | null) => ["hrms", "approvals", orgKey(org), "workflows"] as const,
};

export function useInbox() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: apprKeys.inbox(org), queryFn: () => apiRequest<ApprovalRequest[]>("/hrms/approvals/inbox"), staleTime: 20_000 });
}
export function useRegister() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: apprKeys.register(org), queryFn: () => apiRequest<ApprovalRequest[]>("/hrms/approvals/instances"), staleTime: 20_000 });
}
/** One request, fresh from the service; the register's row stands in while it loads. */
export function useApprovalRequest(row: ApprovalRequest) {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({
    queryKey: [...apprKeys.register(org), row.id] as const,
    queryFn: () => apiRequest<ApprovalRequest>(`/hrms/approvals/instances/${seg(row.id)}`),
    placeholderData: row,
    staleTime: 20_000,
  });
}
export function useWorkflows() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: apprKeys.workflows(org), queryFn: () => apiRequest<Workflow[]>("/hrms/approvals/workflows"), staleTime: 60_000 });
}

export const decideRequest = (id: string, decision: "approve" | "reject", note: string | undefined) =>
  apiRequest<ApprovalRequest>(`/hrms/approvals/instances/${seg(id)}/decide`, { method: "POST", body: note ? { decision, note } : { decision } });
export const saveWorkflow = (id: string | null, body: Record<string, unknown>) =>
  apiRequest<Workflow>(id ? `/hrms/approvals/workflows/${seg(id)}` : "/hrms/approvals/workflows", { method: id ? "PATCH" : "POST", body });
export const setWorkflowActive = (id: string, isActive: boolean) =>
  apiRequest<Workflow>(`/hrms/approvals/workflows/${seg(id)}`, { method: "PATCH", body: { isActive } });
export const deleteWorkflow = (id: string) => apiRequest<unknown>(`/hrms/approvals/workflows/${seg(id)}`, { method: "DELETE" });

/** The approval lists and workflows, and the requisitions a decision moves. */
export const refreshApprovals = (qc: QueryClient, org: string | null) => refreshRequisitions(qc, org);
