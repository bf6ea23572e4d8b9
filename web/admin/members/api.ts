// The directory's sources, read together. The HR reads answer only where the HR area is on: a
// refusal or a missing route means "no HR data", never a failed page.
import { useQueries, useQuery } from "@tanstack/react-query";
import { ApiError } from "@/api/errors";
import { apiRequest } from "@/api/client";
import { getMembers } from "@/api/members";
import { orgKey, queryKeys } from "@/api/query";
import { getUsers } from "@/api/users";
import { adminApi } from "../api";
import { assetsApi } from "../assets/api";
import type { Asset, Employee, Invitation, Leave, Membership, RoleRef, UserAccount } from "./directory";

const seg = encodeURIComponent;
const o = (org: string) => `/organisations/${seg(org)}`;

export interface FullRole extends RoleRef {
  description?: string | null;
  rolePermissions?: unknown[] | null;
  roleScopes?: unknown[] | null;
}
export interface HrDocument {
  id: string;
  name?: string | null;
  category?: string | null;
  createdAt?: string | null;
  fileId?: string | null;
}

/** An HR read: null when the service refuses it or has no such route. */
async function hrRead<T>(path: string): Promise<T | null> {
  try {
    return await apiRequest<T>(path);
  } catch (e) {
    if (e instanceof ApiError && (e.status === 403 || e.status === 404)) return null;
    throw e;
  }
}
const listOf = <T>(v: T[] | { items?: T[]; data?: T[] } | null): T[] | null => (v === null ? null : Array.isArray(v) ? v : (v.items ?? v.data ?? []));

export const membersApi = {
  employees: async () => listOf(await hrRead<Employee[] | { items?: Employee[] }>("/hrms/employees")),
  leave: async () => listOf(await hrRead<Leave[] | { items?: Leave[] }>("/hrms/leave/requests?status=approved")),
  documents: async (employeeId: string) => listOf(await hrRead<HrDocument[] | { items?: HrDocument[] }>(`/hrms/documents?employeeId=${seg(employeeId)}`)) ?? [],
  inviteExternal: (org: string, body: { email: string; roleId: string }) => apiRequest(`${o(org)}/invitations`, { method: "POST", body }),
};

export function useDirectorySources(org: string) {
  const k = orgKey(org);
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), enabled: !!org });
  const ids = (members.data ?? []).map((m) => m.userId).sort();
  const users = useQuery({ queryKey: queryKeys.users(ids), queryFn: () => getUsers(ids), enabled: ids.length > 0, staleTime: 60_000 });
  const [roles, invitations, employees, assets, leave] = useQueries({
    queries: [
      { queryKey: ["roles", org], queryFn: () => adminApi.roles(org), enabled: !!org, staleTime: 60_000 },
      { queryKey: ["invitations", org], queryFn: () => adminApi.invitations(org), enabled: !!org },
      { queryKey: ["hr-employees", k], queryFn: membersApi.employees, enabled: !!org, retry: false },
      { queryKey: ["assets", k], queryFn: () => assetsApi.list(org), enabled: !!org },
      { queryKey: ["hr-approved-leave", k], queryFn: membersApi.leave, enabled: !!org, retry: false },
    ],
  });
  return {
    members,
    memberships: (members.data ?? []) as Membership[],
    users: (users.data ?? []) as UserAccount[],
    roles: (roles.data ?? []) as unknown as FullRole[],
    invitations: (invitations.data ?? []) as unknown as Invitation[],
    employees: (employees.data ?? null) as Employee[] | null,
    assets: (assets.data ?? []) as Asset[],
    leave: (leave.data ?? null) as Leave[] | null,
    loading: members.isPending || (ids.length > 0 && users.isPending),
  };
}
