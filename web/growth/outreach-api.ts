// Reads of campaigns and outreach. The campaign page and the outreach lists poll every 5 s; answers
// equal to the last one keep their old objects, so a quiet poll redraws nothing.
import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { orgKey } from "@/api/query";
import { get, queryString, useOrg, type CompanyRow, type Page, type Ref, type Run } from "./api";
import type { SequenceStep } from "./campaign";

export interface CampaignStats {
  companies: number;
  contacts: number;
  messages: number;
  sent: number;
  replies: number;
  qualified: number;
  contacted: number;
}
export interface CampaignActivity {
  id: string;
  type: string;
  message: string;
  company: Ref | null;
  user: Ref | null;
  createdAt: string;
}
export interface CampaignFull {
  id: string;
  name: string;
  status: string;
  icpProfile: Ref | null;
  country: string | null;
  targetCount: number;
  approvalMode: string;
  dailySendLimit: number;
  objective: string | null;
  subjectTemplates: string[];
  bodyTemplate: string | null;
  sequenceSteps: SequenceStep[];
  stats: CampaignStats;
  stageBreakdown: Record<string, number>;
  discoveryRuns: Run[];
  recentActivity: CampaignActivity[];
  _count: { companies: number };
  createdAt: string;
}
export interface OutreachMessage {
  id: string;
  companyId: string;
  company: Ref | null;
  contact: (Ref & { email: string | null }) | null;
  campaign: Ref | null;
  subject: string;
  body: string;
  status: string;
  error: string | null;
  sentAt: string | null;
  createdAt: string;
}
export interface Reply {
  id: string;
  company: Ref | null;
  contact: (Ref & { email: string | null }) | null;
  body: string;
  intent: string | null;
  intentConfidence: number | null;
  suggestedNextAction: string | null;
  receivedAt: string;
}
export interface Suppressed {
  id: string;
  email: string;
  reason: string;
  source: string;
  createdAt: string;
}

const POLL = 5000;

export const useCampaign = (id: string) => {
  const org = useOrg();
  return useQuery({ queryKey: ["campaign", orgKey(org), id], queryFn: () => get<CampaignFull>(`/campaigns/${encodeURIComponent(id)}`), refetchInterval: POLL });
};
export const useCampaignCompanies = (id: string) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["campaign-companies", orgKey(org), id],
    queryFn: () => get<Page<CompanyRow>>(`/companies${queryString({ campaignId: id, sort: "icpScore", order: "desc", pageSize: 50 })}`),
    refetchInterval: POLL,
  });
};
export const useCampaignMessages = (id: string) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["campaign-messages", orgKey(org), id],
    queryFn: () => get<Page<OutreachMessage>>(`/outreach/messages${queryString({ campaignId: id, pageSize: 50 })}`),
    refetchInterval: POLL,
  });
};
/** The message lists: the growth part keeps them apart from the mail area's `messages`. */
export const useMessages = (params: { status?: string; page?: number; pageSize: number }) => {
  const org = useOrg();
  return useQuery({
    queryKey: ["messages", "growth", orgKey(org), params],
    queryFn: () => get<Page<OutreachMessage>>(`/outreach/messages${queryString(params)}`),
    refetchInterval: POLL,
    placeholderData: keepPreviousData,
  });
};
export const useReplies = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["replies", orgKey(org)], queryFn: () => get<Page<Reply>>("/outreach/replies?pageSize=50"), refetchInterval: POLL });
};
export const useSuppression = () => {
  const org = useOrg();
  return useQuery({ queryKey: ["suppression", orgKey(org)], queryFn: () => get<Suppressed[]>("/outreach/suppression"), refetchInterval: POLL });
};

/** After approving or sending, every read may have moved (stages, badges, figures): all are refreshed. */
export function useRefreshAll() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries();
}
