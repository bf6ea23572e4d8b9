// The asset register's calls; every asset id is percent-encoded in its path.
import { apiRequest } from "@/api/client";
import type { AssetRecord } from "./rules";

export interface AssetDetail extends AssetRecord {
  assignments?: Array<{
    id: string;
    assigneeUserId: string;
    assignedAt: string;
    returnedAt?: string | null;
    returnCondition?: string | null;
    expectedReturnDate?: string | null;
  }>;
  maintenance?: Array<{ id: string; type: string; description?: string | null; cost?: number | null; status: string; scheduledAt?: string | null }>;
  events?: Array<{ id: string; createdAt: string; action: string; note?: string | null }>;
}

const base = (org: string) => `/organisations/${encodeURIComponent(org)}/assets`;
const one = (org: string, id: string) => `${base(org)}/${encodeURIComponent(id)}`;
const post = (path: string, body?: unknown) => apiRequest(path, { method: "POST", body });

export const assetsApi = {
  list: (org: string, status?: string) => apiRequest<AssetRecord[]>(base(org) + (status ? `?status=${encodeURIComponent(status)}` : "")),
  get: (org: string, id: string) => apiRequest<AssetDetail>(one(org, id)),
  add: (org: string, body: Record<string, unknown>) => post(base(org), body),
  edit: (org: string, id: string, body: Record<string, unknown>) => apiRequest(one(org, id), { method: "PATCH", body }),
  remove: (org: string, id: string) => apiRequest(one(org, id), { method: "DELETE" }),
  assign: (org: string, id: string, body: { userId: string; notes?: string; expectedReturnDate?: string }) => post(`${one(org, id)}/assign`, body),
  transfer: (org: string, id: string, body: { userId: string; condition: string; expectedReturnDate?: string }) => post(`${one(org, id)}/transfer`, body),
  giveBack: (org: string, id: string, body: { condition: string; notes?: string }) => post(`${one(org, id)}/return`, body),
  maintain: (org: string, id: string, body: { type: string; description?: string; cost?: number; scheduledAt?: string }) =>
    post(`${one(org, id)}/maintenance`, body),
  complete: (org: string, maintenanceId: string) => post(`${base(org)}/maintenance/${encodeURIComponent(maintenanceId)}/complete`),
};

/** Keeps only the filled optional fields. */
export function filled<T extends Record<string, unknown>>(body: T): T {
  return Object.fromEntries(Object.entries(body).filter(([, v]) => v !== "" && v !== undefined && v !== null)) as T;
}
