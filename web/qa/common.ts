// Shared look-ups of the QA views: projects, people by id, the signed-in user, select styling.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { getMe } from "@/api/auth";
import { queryKeys } from "@/api/query";
import { displayName, getUsers } from "@/api/users";
import { useMainStore } from "@/store/main";

export interface ProjectRef {
  id: string;
  name: string;
  members: Array<{ userId: string }>;
  ownerId: string;
}

export function useProjectList() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: queryKeys.projects(org), queryFn: () => apiRequest<ProjectRef[]>("/projects"), staleTime: 60_000, retry: 2 });
}

export const useMe = () => useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }).data ?? null;

/** Display names of the given ids, fetched once for their union. */
export function useNames(ids: Array<string | null | undefined>): (id: string | null | undefined) => string {
  const unique = [...new Set(ids.filter((x): x is string => !!x))].sort();
  const users = useQuery({ queryKey: queryKeys.users(unique), queryFn: () => getUsers(unique), enabled: unique.length > 0, staleTime: 300_000 }).data ?? [];
  return (id) => (id ? displayName(users.find((u) => u.id === id)) : "—");
}

/** A field sized by its row (filters); FIELD fills its column (forms). */
export const INLINE_FIELD = "h-9 rounded-md border border-border bg-background px-2 text-sm";
export const FIELD = `${INLINE_FIELD} w-full`;
