// The growth area's reads and writes over /growth/. Query keys are the area's names followed by the
// organisation and the parameters; `messages` and `users` carry a growth-only part so they never
// take the shape the mail and member lists use.
import { keepPreviousData, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import type { IcpProfile } from "./icp";
import type { ParsedCriteria, RunFigures } from "./discover";

export interface Ref {
  id: string;
  name: string;
}
export interface Signal {
  id: string;
  type: string;
  value: string;
  confidence: number;
  source: string;
  sourceUrl: string | null;
  detectedAt: string;
  expiresAt: string;
}
export interface Contact {
  id: string;
  companyId: string;
  name: string;
  title: string | null;
  department: string | null;
  email: string | null;
  emailStatus: string | null;
  phone: string | null;
  linkedinUrl: string | null;
  isDecisionMaker: boolean;
  isPrimary: boolean;
  confidence: number;
  source: string;
  company?: Ref | null;
  createdAt: string;
}
export interface CompanyRow {
  id: string;
  name: string;
  normalizedName: string;
  domain: string | null;
  website: string | null;
  industry: string;
  employeeCount: number | null;
  employeeCountMin: number | null;
  employeeCountMax: number | null;
  employeeCountConfidence: string;
  employeeCountSource: string | null;
  address: string;
  city: string;
  country: string;
  phone: string | null;
  rating: number | null;
  stage: string;
  icpScore: number;
  growthScore: number;
  reviewRequired: boolean;
  campaignId: string | null;
  campaign: (Ref & { status: string }) | null;
  owner: Ref | null;
  signals: Signal[];
  corvantaSync: { status: string; lastEvent: string | null; lastSyncAt: string | null } | null;
  source: string;
  sourceUrl: string;
  provider: string;
  lastActivityAt: string;
  createdAt: string;
  _count: { signals: number; contacts: number };
}
export interface Research {
  id: string;
  companyId: string;
  kind: "company_research" | "sales_angle";
  output: Record<string, unknown>;
  model: string;
  promptVersion: string;
  confidence: number;
  createdAt: string;
  company?: { id: string; name: string; stage: string; icpScore: number } | null;
}
export interface Company extends CompanyRow {
  providerData: unknown;
  scores: Array<{ total: number; components: Record<string, { score: number; max: number }>; createdAt: string }>;
  icpProfile: Ref | null;
  contacts: Contact[];
  research: Research[];
  messages: Array<{ id: string; subject: string; status: string; createdAt: string; contact: { name: string; email: string | null } | null }>;
  notes: Array<{ id: string; body: string; user: Ref; createdAt: string }>;
  reviewItems: Array<{ id: string; category: string; status: string }>;
  activities: Array<{ id: string; type: string; message: string; user: Ref | null; createdAt: string }>;
  pipelineEvents: Array<{ id: string; fromStage: string; toStage: string; source: string; createdAt: string }>;
}
export interface Page<T> {
  items: T[];
  total: number;
  page: number;
  totalPages: number;
}
export interface Campaign {
  id: string;
  name: string;
  status: string;
}
export interface Run extends RunFigures {
  id: string;
  campaign: Ref | null;
  filtered: number;
  pending: { enrichment: number; research: number };
  error: string | null;
  createdAt: string;
}
export interface ReviewItem {
  id: string;
  category: string;
  company: CompanyRow & { contacts: Contact[]; address?: string };
}
export interface AiRun {
  id: string;
  kind: string;
  model: string | null;
  tokensIn: number;
  tokensOut: number;
  costUsd: number | null;
  createdAt: string;
}
export interface GrowthUser {
  id: string;
  name: string;
  email: string;
  role: string;
  isActive: boolean;
  lastLoginAt?: string | null;
}

/** A query string without null, missing or empty values; every other value as text. */
export function queryString(params: Record<string, unknown>): string {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v !== null && v !== undefined && v !== "") q.set(k, String(v));
  const s = q.toString();
  return s ? `?${s}` : "";
}

export const useOrg = () => useMainStore((s) => s.organisationId);
export const get = <T>(path: string) => apiRequest<T>(`/growth${path}`);
export const send = <T = unknown>(method: string, path: string, body?: unknown) => apiRequest<T>(`/growth${path}`, { method, body: body ?? {} });

export const useGrowthMe = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-me", orgKey(org)], queryFn: () => get<{ user: GrowthUser }>("/users/me"), staleTime: 60_000 });
};
export const useGrowthUsers = (enabled = true) => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-users", orgKey(org)], queryFn: () => get<GrowthUser[]>("/users"), staleTime: 60_000, enabled });
};
export const useIcpProfiles = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["icp", orgKey(org)], queryFn: () => get<IcpProfile[]>("/icp") });
};
export const useCampaigns = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["campaigns", orgKey(org)], queryFn: () => get<Campaign[]>("/campaigns") });
};
export const useRuns = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["discovery-runs", orgKey(org)], queryFn: () => get<Run[]>("/discovery/runs"), refetchInterval: 4000 });
};
export const useRun = (id: string | null) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["discovery-runs", orgKey(org), id],
    queryFn: () => get<Run>(`/discovery/runs/${encodeURIComponent(id!)}`),
    enabled: !!id,
    refetchInterval: (q) => (q.state.data && (q.state.data.status === "COMPLETED" || q.state.data.status === "FAILED") ? false : 1500),
  });
};
export const useCompanies = (params: Record<string, unknown>) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["companies", orgKey(org), params],
    queryFn: () => get<Page<CompanyRow>>(`/companies${queryString({ ...params, pageSize: 25 })}`),
    placeholderData: keepPreviousData,
  });
};
export const useFacets = () => {
  const org = useOrg();
  return useQuery({
    queryKey: ["facets", orgKey(org)],
    queryFn: () => get<{ industries: string[]; countries: string[] }>("/companies/facets"),
    staleTime: 60_000,
  });
};
export const useCompany = (id: string) => {
  const org = useOrg();
  return useQuery({ queryKey: ["company", orgKey(org), id], queryFn: () => get<Company>(`/companies/${encodeURIComponent(id)}`) });
};
export const useContacts = (params: Record<string, unknown>) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["contacts", orgKey(org), params],
    queryFn: () => get<Page<Contact>>(`/contacts${queryString({ ...params, pageSize: 25 })}`),
    placeholderData: keepPreviousData,
  });
};
export const usePipeline = (campaignId: string) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["pipeline", orgKey(org), campaignId],
    queryFn: () => get<{ columns: Record<string, CompanyRow[]> }>(`/pipeline/board${queryString({ campaignId })}`),
  });
};
export const useReview = (category: string, page: number) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["review", orgKey(org), category, page],
    queryFn: () => get<Page<ReviewItem> & { openByCategory: Record<string, number> }>(`/review${queryString({ category, page, pageSize: 20 })}`),
    refetchInterval: 8000,
    placeholderData: keepPreviousData,
  });
};
export const useResearch = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["research", orgKey(org)], queryFn: () => get<Research[]>("/research"), refetchInterval: 8000 });
};
export const useAiRuns = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["ai-runs", orgKey(org)], queryFn: () => get<AiRun[]>("/research/runs"), refetchInterval: 8000 });
};

/** The section badges: totals read with page size 1 every 15 s, only when the holder may see them. */
export const useReviewTotal = (enabled: boolean) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["review", orgKey(org), "badge"],
    queryFn: () => get<Page<unknown>>("/review?pageSize=1").then((p) => p.total),
    enabled,
    refetchInterval: 15_000,
  });
};
export const usePendingTotal = (enabled: boolean) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["messages-pending", orgKey(org)],
    queryFn: () => get<Page<unknown>>("/outreach/messages?status=PENDING_APPROVAL&pageSize=1").then((p) => p.total),
    enabled,
    refetchInterval: 15_000,
  });
};

export const parseDescription = (query: string) => send<ParsedCriteria>("POST", "/discovery/parse", { query });

/** A mutation that refreshes the named query families of this organisation when it succeeds. */
export function useGrowthAction<V, R = unknown>(run: (v: V) => Promise<R>, refresh: string[]) {
  const qc = useQueryClient();
  return useMutation({
    mutationFn: run,
    onSuccess: () => Promise.all(refresh.map((k) => qc.invalidateQueries({ queryKey: [k] }))),
  });
}
