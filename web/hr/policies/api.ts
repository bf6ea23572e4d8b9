// The policy calls of the service under their interface names, with their cache keys.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { uploadFile } from "@/desktop/upload";
import type { Audience, Policy, PolicyAssignment, PolicyStatus, SignatureMethod } from "./rules";
import type { FileStatus } from "./scan";

const seg = encodeURIComponent;
const q = (params: Record<string, string | null | undefined>) => {
  const s = new URLSearchParams(Object.entries(params).filter((e): e is [string, string] => !!e[1])).toString();
  return s ? `?${s}` : "";
};

export interface DocumentReply {
  document: string;
  signerName?: string;
}

export interface NewPolicy {
  title: string;
  category: string;
  audience: Audience;
  departmentId: string | null;
  body: string;
  acknowledgementText: string | null;
  effectiveDate: string | null;
  signatureDueDate: string | null;
}

export const getPolicies = (f: { status?: string; category?: string } = {}) => apiRequest<Policy[]>(`/hrms/policies${q(f)}`);
export const getPolicy = (id: string) => apiRequest<Policy>(`/hrms/policies/${seg(id)}`);
export const createPolicy = (body: NewPolicy) => apiRequest<Policy>("/hrms/policies", { method: "POST", body });
export const addPolicyVersion = (id: string, body: { body: string; effectiveDate: string | null }) =>
  apiRequest<Policy>(`/hrms/policies/${seg(id)}/versions`, { method: "POST", body });
export const updatePolicyStatus = (id: string, status: PolicyStatus, signatureDueDate?: string | null) =>
  apiRequest<Policy>(`/hrms/policies/${seg(id)}/status`, { method: "PATCH", body: signatureDueDate ? { status, signatureDueDate } : { status } });
export const assignPolicy = (id: string, employeeIds: string[], dueDate: string | null) =>
  apiRequest<unknown>(`/hrms/policies/${seg(id)}/assignments`, { method: "POST", body: { employeeIds, dueDate } });
export const deletePolicy = (id: string) => apiRequest<unknown>(`/hrms/policies/${seg(id)}`, { method: "DELETE" });
export const getPolicyAssignments = (f: { policyId?: string; status?: string } = {}) => apiRequest<PolicyAssignment[]>(`/hrms/policies/assignments${q(f)}`);
export const remindPolicyAssignment = (id: string) => apiRequest<unknown>(`/hrms/policies/assignments/${seg(id)}/remind`, { method: "POST" });
export const getPolicySignedDocument = (id: string) => apiRequest<DocumentReply>(`/hrms/policies/assignments/${seg(id)}/signed-document`);
export const viewPolicyAssignment = (id: string) => apiRequest<PolicyAssignment>(`/hrms/policies/assignments/${seg(id)}/view`, { method: "POST" });
export const getPolicyDocument = (id: string) => apiRequest<DocumentReply>(`/hrms/policies/assignments/${seg(id)}/document`);
export const acknowledgePolicy = (id: string) =>
  apiRequest<PolicyAssignment>(`/hrms/policies/assignments/${seg(id)}/acknowledge`, { method: "POST", body: { method: "read" } });
export const signPolicy = (
  id: string,
  body: { policyVersionId: string; acknowledged: true; signerName: string; signatureMethod: SignatureMethod; signatureFileId?: string },
) => apiRequest<PolicyAssignment>(`/hrms/policies/assignments/${seg(id)}/sign`, { method: "POST", body });
export const getFileStatus = (id: string) => apiRequest<FileStatus>(`/files/${seg(id)}`);

/** Uploads a signature image for an assignment and answers the stored file's id. */
export async function uploadSignature(image: Blob, assignmentId: string, policyTitle: string): Promise<string> {
  const file = image instanceof File ? image : new File([image], "company-policy-signature.png", { type: image.type || "image/png" });
  const rec = await uploadFile(file, { resourceType: "policy_signature", resourceId: assignmentId, metadata: { policyTitle } });
  return rec.id;
}

/** Standard Base64 text to bytes. */
export function base64Bytes(text: string): Uint8Array<ArrayBuffer> {
  const bin = atob(text);
  const out = new Uint8Array(bin.length);
  for (let i = 0; i < bin.length; i++) out[i] = bin.charCodeAt(i);
  return out;
}

export const policyKeys = {
  all: (org: string | null) => ["hrms", orgKey(org), "policies"] as const,
  policies: (org: string | null) => ["hrms", orgKey(org), "policies", "list"] as const,
  assignments: (org: string | null, policyId: string | null) => ["hrms", orgKey(org), "policies", "assignments", policyId ?? "all"] as const,
};

export const refreshPolicies = (qc: QueryClient, org: string | null) => qc.invalidateQueries({ queryKey: policyKeys.all(org) });
