// The requisition calls, their cache keys, and the run of one row or panel action (its question or
// note first, then the call, then the lists refreshed).
import { useQuery, type QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { usePermission } from "@/shell/member-context";
import { useMainStore } from "@/store/main";
import { askConfirm, askNote } from "@/ui/confirm";
import { rejectWithNote, type ApprovalInstance, type Requisition, type RequisitionAction } from "./rules";

const seg = encodeURIComponent;

export const reqKeys = {
  list: (org: string | null) => ["hrms", "requisitions", orgKey(org)] as const,
  approvals: (org: string | null) => ["hrms", "approvals", orgKey(org)] as const,
  instances: (org: string | null) => ["hrms", "approvals", orgKey(org), "instances", { status: "" }] as const,
  locations: (org: string | null) => ["hrms", "structure", orgKey(org), "location"] as const,
};

export const getRequisitions = () => apiRequest<Requisition[]>("/hrms/requisitions");
export const createRequisition = (body: Record<string, unknown>) => apiRequest<Requisition>("/hrms/requisitions", { method: "POST", body });
export const getApprovalInstances = () => apiRequest<ApprovalInstance[]>("/hrms/approvals/instances");

/** The approval requests of the register (20 s fresh), read only for holders of `hrms.approval.view`. */
export function useApprovalInstances() {
  const org = useMainStore((s) => s.organisationId);
  const allowed = usePermission("hrms.approval.view");
  return useQuery({ queryKey: reqKeys.instances(org), queryFn: getApprovalInstances, staleTime: 20_000, enabled: allowed });
}

/** A requisition or approval change: both lists and the workflows' pending counts go stale. */
export async function refreshRequisitions(qc: QueryClient, org: string | null): Promise<void> {
  await Promise.all([qc.invalidateQueries({ queryKey: reqKeys.list(org) }), qc.invalidateQueries({ queryKey: reqKeys.approvals(org) })]);
}

/**
 * Runs an action: a question first (declined → nothing), or the rejection note (dismissed →
 * nothing, empty → no reason). Resolves whether a call went out.
 */
export async function runRequisitionAction(r: Requisition, a: RequisitionAction): Promise<boolean> {
  const path = `/hrms/requisitions/${seg(r.id)}/${a.key}`;
  if (a.prompt)
    return rejectWithNote(
      () => askNote({ title: "Reject requisition", label: a.prompt!, confirmLabel: "Reject", destructive: true }),
      (reason) => apiRequest(path, { method: "POST", body: reason === undefined ? {} : { reason } }),
    );
  if (a.confirm && !(await askConfirm({ title: a.panel, text: a.confirm, confirmLabel: a.panel, destructive: true }))) return false;
  await apiRequest(path, { method: "POST", body: {} });
  return true;
}
