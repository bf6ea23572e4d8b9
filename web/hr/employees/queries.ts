// The directory's reads: employees as filtered, the unfiltered list the drafts are told apart by,
// the organisation's members and their user records.
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { getMembers } from "@/api/members";
import { queryKeys } from "@/api/query";
import { getUsers } from "@/api/users";
import { useMainStore } from "@/store/main";
import { getDepartments, getDesignations, getEmployees, hrKeys, STALE_MS, type EmployeeFilters } from "../kit/api";

export function useEmployees(f: EmployeeFilters = {}, enabled = true) {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({
    queryKey: hrKeys.employees(org, f),
    queryFn: () => getEmployees(f),
    staleTime: STALE_MS.employees,
    placeholderData: keepPreviousData,
    enabled,
  });
}

export function useMembersWithUsers(enabled = true) {
  const org = useMainStore((s) => s.organisationId) ?? "";
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org), staleTime: 60_000, enabled: enabled && !!org });
  const ids = (members.data ?? []).map((m) => m.userId);
  const users = useQuery({ queryKey: queryKeys.users(ids), queryFn: () => getUsers(ids), staleTime: 60_000, enabled: enabled && ids.length > 0 });
  return { members, users };
}

export function useDepartments() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: hrKeys.departments(org), queryFn: getDepartments, staleTime: STALE_MS.catalogues });
}

export function useDesignations() {
  const org = useMainStore((s) => s.organisationId);
  return useQuery({ queryKey: hrKeys.designations(org), queryFn: getDesignations, staleTime: STALE_MS.catalogues });
}

export function useMe() {
  return useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }).data ?? null;
}
