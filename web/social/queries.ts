// The workspace's cached reads: keys ["social", organisation, kind, …]. A change that succeeds
// makes every social read fresh again.
import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { orgKey, queryKeys } from "@/api/query";
import { getOrganisations } from "@/api/orgs";
import { getMembers } from "@/api/members";
import { useMainStore } from "@/store/main";
import {
  getAccounts,
  getAnalyticsSeries,
  getApprovalHistory,
  getCampaigns,
  getConversations,
  getIdeas,
  getMedia,
  getOverview,
  getPendingApprovals,
  getPosts,
  getProviders,
  type Post,
} from "./api";
import { loadAllPosts } from "./all-posts";

export const socialKey = (org: string | null, kind: string, ...rest: unknown[]) => ["social", orgKey(org), kind, ...rest] as const;

export function useOrg(): string | null {
  return useMainStore((s) => s.organisationId);
}

/** After a successful change: every social read is asked again. */
export const refreshSocial = (qc: QueryClient) => qc.invalidateQueries({ queryKey: ["social"] });
export function useRefresh(): () => Promise<void> {
  const qc = useQueryClient();
  return () => refreshSocial(qc);
}

function useRead<T>(kind: string, fn: () => Promise<T>, enabled = true, extra: unknown[] = []) {
  const org = useOrg();
  return useQuery({ queryKey: socialKey(org, kind, ...extra), queryFn: fn, enabled: enabled && !!org, staleTime: 30_000 });
}

export const useOverview = () => useRead("overview", getOverview);
export const useAccounts = (enabled = true) => useRead("accounts", getAccounts, enabled);
export const useProviders = (enabled = true) => useRead("providers", getProviders, enabled);
export const useCampaigns = (enabled = true) => useRead("campaigns", getCampaigns, enabled);
export const useIdeas = () => useRead("ideas", getIdeas);
export const useMedia = (enabled = true) => useRead("media", () => getMedia(), enabled);
export const usePendingApprovals = (enabled: boolean) => useRead("approvals", getPendingApprovals, enabled, ["pending"]);
export const useApprovalHistory = (enabled = true) => useRead("approvals", getApprovalHistory, enabled, ["history"]);
export const useConversations = (enabled: boolean) => useRead("inbox", getConversations, enabled);
/** Every post (all pages), or those of one status. */
export const useAllPosts = (status?: string, enabled = true) =>
  useRead<Post[]>("posts", () => loadAllPosts((take, cursor) => getPosts({ status, take, cursor })), enabled, ["all", status ?? ""]);

/** The organisation's name, for previews. */
export function useOrganisationName(): string | null {
  const org = useOrg();
  const orgs = useQuery({ queryKey: queryKeys.organisations, queryFn: getOrganisations, staleTime: 60_000 });
  return orgs.data?.find((o) => o.id === org)?.name ?? null;
}

/** Member names by user id ("Team member" for one not found). */
export function useMemberNames(): (userId: string | null | undefined) => string {
  const org = useOrg();
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: !!org, staleTime: 60_000 });
  return (id) => {
    const u = members.data?.find((m) => m.userId === id)?.user;
    if (!u) return "Team member";
    return [u.firstName, u.lastName].filter(Boolean).join(" ") || u.email.split("@")[0] || "Team member";
  };
}

/** Members by user id, for "Created By". */
export function useMemberLookup(): (userId: string) => { id: string; firstName?: string | null; lastName?: string | null; email?: string | null } | undefined {
  const org = useOrg();
  const members = useQuery({ queryKey: queryKeys.members(org), queryFn: () => getMembers(org!), enabled: !!org, staleTime: 60_000 });
  return (id) => {
    const u = members.data?.find((m) => m.userId === id)?.user;
    return u ? { id, firstName: u.firstName, lastName: u.lastName, email: u.email } : undefined;
  };
}

/** The unfiltered metric series behind row engagement, kept five minutes. */
export const usePostMetrics = (enabled: boolean) => {
  const org = useOrg();
  return useQuery({ queryKey: socialKey(org, "post-metrics"), queryFn: () => getAnalyticsSeries({}), enabled: enabled && !!org, staleTime: 5 * 60_000 });
};
