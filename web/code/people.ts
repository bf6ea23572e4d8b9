// Names of the organisation's people, for avatars, authors and the member list.
import { useQuery } from "@tanstack/react-query";
import { getMe } from "@/api/auth";
import { getMembers, type Member } from "@/api/members";
import { queryKeys } from "@/api/query";
import { useMainStore } from "@/store/main";

export function personName(m: Member | undefined, fallback = "Someone"): string {
  const u = m?.user;
  return [u?.firstName, u?.lastName].filter(Boolean).join(" ") || u?.email || fallback;
}
export const initials = (name: string) =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join("") || "?";

export function usePeople() {
  const org = useMainStore((s) => s.organisationId);
  const q = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: !!org, staleTime: 60_000 });
  const byId = new Map((q.data ?? []).map((m) => [m.userId, m]));
  return { members: q.data ?? [], name: (id: string) => personName(byId.get(id)) };
}

export const useMe = () => useQuery({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 }).data ?? null;
