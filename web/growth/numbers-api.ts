// The reads and writes of the dashboard, analytics and settings pages over /growth/. The AI key and
// the SMTP password only ever travel in a request body: no answer carries them, so the cache never does.
import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import { queryString, type Page } from "./api";
import type { ProviderState, SegmentRow } from "./figures";

export const KPIS = [
  ["companiesDiscovered", "Companies Discovered", "New companies found by discovery"],
  ["icpQualified", "ICP Qualified", "At or above the ICP threshold"],
  ["highFitProspects", "High-Fit Prospects", "ICP score 90+"],
  ["decisionMakers", "Decision Makers", "Decision makers identified"],
  ["contactsReady", "Contacts Ready", "Contacts with a usable email"],
  ["emailsSent", "Emails Sent", "Outreach emails sent"],
  ["replies", "Replies", "Replies received"],
  ["demos", "Demos", "Prospects that reached a demo"],
  ["trials", "Trials", "Prospects that started a trial"],
  ["customers", "Customers", "Prospects that became customers"],
] as const;
export type KpiKey = (typeof KPIS)[number][0];

export interface Summary {
  kpis: Record<KpiKey, number>;
  deltas: Record<KpiKey, number | null>;
}
export interface SeriesPoint {
  date: string;
  discovered: number;
  qualified: number;
  qualificationRate: number;
  emailsSent: number;
  replies: number;
}
export interface OutreachFigures {
  counts: Record<string, number>;
  rates: { deliveryRate: number; replyRate: number; bounceRate: number };
  replies: { total: number; byIntent: Record<string, number> };
}
export interface Usage {
  ai: {
    totalRuns: number;
    tokensIn: number;
    tokensOut: number;
    costUsd: number;
    byKind: Array<{ kind: string; _count: number; _sum: { costUsd: number | null } }>;
  };
  providerCalls: Array<{ provider: string; kind: string; date: string; count: number }>;
  emailsSent: number;
}
export interface IntegrationStatus {
  corvanta: { enabled: boolean; mode: string; apiUrl: string | null; apiKeyConfigured: boolean; webhookSecretConfigured: boolean };
  email: {
    effective: string;
    from: string | null;
    growth: ProviderState & { from?: string | null };
    org: ProviderState & { from?: string | null };
    inboundWebhook: { configured: boolean; path: string | null };
  };
  ai: { provider: string; model: string; keySource: string };
  providers: Record<string, string>;
}
export interface SyncRow {
  company: { id: string; name: string; stage: string } | null;
  companyId: string;
  stage?: string;
  lastEvent: string | null;
  status: string;
  lastSyncAt: string | null;
}
export interface WebhookEntry {
  id: string;
  event: string;
  source: string;
  status: string;
  error: string | null;
  receivedAt: string;
}
export interface AiSettings {
  provider: string;
  model: string;
  keySource: string;
  keyHint: string | null;
}
export interface SmtpSettings {
  configured: boolean;
  host: string | null;
  port: number | null;
  secure: boolean;
  user: string | null;
  from: string | null;
  enabled: boolean;
}
export interface AuditRow {
  id: string;
  createdAt: string;
  user: { id: string; name: string } | null;
  action: string;
  entity: string | null;
  entityId: string | null;
  ip: string | null;
}
export interface Bounce {
  id: string;
  subject: string;
  bouncedAt: string | null;
  createdAt: string;
  company: { id: string; name: string } | null;
  contact: { name: string; email: string | null } | null;
}
export interface TopCompany {
  id: string;
  name: string;
  icpScore: number;
  industry: string;
  city: string;
  stage: string;
}

const useOrg = () => useMainStore((s) => s.organisationId);
const get = <T>(path: string) => apiRequest<T>(`/growth${path}`);

/** Every dashboard read of one range; null asks nothing (a custom range starting after its end). */
export function useDashboard(range: Record<string, string> | null) {
  const org = useOrg();
  const q = queryString(range ?? {});
  const opts = { enabled: range !== null, placeholderData: keepPreviousData };
  return {
    summary: useQuery({ queryKey: ["growth-analytics", orgKey(org), "summary", q], queryFn: () => get<Summary>(`/analytics/summary${q}`), ...opts }),
    series: useQuery({
      queryKey: ["growth-analytics", orgKey(org), "timeseries", q],
      queryFn: () => get<{ series: SeriesPoint[] }>(`/analytics/timeseries${q}`),
      ...opts,
    }),
  };
}
/** The best companies first; `icpMin` keeps those of that score or more. */
export const useBestCompanies = (count: number, icpMin?: number) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["companies", orgKey(org), "best", count, icpMin ?? null],
    queryFn: () => get<Page<TopCompany>>(`/companies${queryString({ icpMin, sort: "icpScore", order: "desc", pageSize: count })}`),
  });
};
export const useOutreachFigures = (range: string) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["growth-analytics", orgKey(org), "outreach", range],
    queryFn: () => get<OutreachFigures>(`/analytics/outreach?range=${range}`),
  });
};
export const useFunnel = () => {
  const org = useOrg();
  return useQuery({
    queryKey: ["growth-analytics", orgKey(org), "funnel"],
    queryFn: () => get<{ stages: Array<{ stage: string; count: number }> }>("/analytics/funnel"),
  });
};
export const useBreakdown = (by: string) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["growth-analytics", orgKey(org), "breakdown", by],
    queryFn: () => get<{ rows: SegmentRow[] }>(`/analytics/breakdown?by=${encodeURIComponent(by)}`),
    placeholderData: keepPreviousData,
  });
};
export const useUsage = (enabled = true) => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-analytics", orgKey(org), "usage"], queryFn: () => get<Usage>("/analytics/usage"), enabled });
};
export const useIntegrationStatus = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-integrations", orgKey(org), "status"], queryFn: () => get<IntegrationStatus>("/integrations/status") });
};
export const useSync = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-integrations", orgKey(org), "sync"], queryFn: () => get<SyncRow[]>("/integrations/corvanta/sync") });
};
/** Read every 5 s, only while the page that shows it is open (the query lives with it). */
export const useWebhookLog = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-integrations", orgKey(org), "webhooks"], queryFn: () => get<WebhookEntry[]>("/webhooks"), refetchInterval: 5000 });
};
export const useAiSettings = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-integrations", orgKey(org), "ai-settings"], queryFn: () => get<AiSettings>("/integrations/ai-settings") });
};
export const useSmtpSettings = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["growth-integrations", orgKey(org), "email-provider"], queryFn: () => get<SmtpSettings>("/integrations/email-provider") });
};
export const useBounces = () => {
  const org = useOrg();
  return useQuery({
    queryKey: ["messages", orgKey(org), "growth-bounces"],
    queryFn: () => get<Page<Bounce>>("/outreach/messages?status=BOUNCED&pageSize=20").then((p) => p.items),
  });
};
export const useAudit = (filters: { action: string; entity: string; page: number }) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["growth-audit", orgKey(org), filters],
    queryFn: () =>
      get<Page<AuditRow>>(`/audit${queryString({ action: filters.action.trim(), entity: filters.entity.trim(), page: filters.page, pageSize: 50 })}`),
    placeholderData: keepPreviousData,
  });
};
