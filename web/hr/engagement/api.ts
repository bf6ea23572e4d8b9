// The engagement calls of the service under their interface names, their cache keys, and the refresh
// of each list a change touches.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useOrg } from "../kit/time-api";
import type { Announcement, Poll, Reward, Survey, SurveyResults, SurveyType } from "./rules";

const seg = encodeURIComponent;
const post = <T>(path: string, body?: unknown) => apiRequest<T>(path, { method: "POST", body });

export interface SurveyBody {
  title: string;
  type: SurveyType;
  isAnonymous: boolean;
  questions: Array<{ text: string; type: string; options?: string[] }>;
}

export const getSurveys = (self = false) => apiRequest<Survey[]>(`/hrms/engagement/surveys${self ? "?self=true" : ""}`);
export const createSurvey = (body: SurveyBody) => post<Survey>("/hrms/engagement/surveys", body);
export const updateSurveyStatus = (id: string, status: "active" | "closed") =>
  apiRequest<Survey>(`/hrms/engagement/surveys/${seg(id)}/status`, { method: "PATCH", body: { status } });
export const submitSurveyResponse = (id: string, answers: Record<string, number | string>) =>
  post<Survey>(`/hrms/engagement/surveys/${seg(id)}/responses`, { answers });
export const getSurveyResults = (id: string) => apiRequest<SurveyResults>(`/hrms/engagement/surveys/${seg(id)}/results`);
export const getPolls = () => apiRequest<Poll[]>("/hrms/engagement/polls");
export const createPoll = (body: { question: string; options: string[]; multipleChoice: boolean }) => post<Poll>("/hrms/engagement/polls", body);
export const votePoll = (id: string, optionIds: string[]) => post<Poll>(`/hrms/engagement/polls/${seg(id)}/votes`, { optionIds });
export const closePoll = (id: string) => post<Poll>(`/hrms/engagement/polls/${seg(id)}/close`);
export const getAnnouncements = () => apiRequest<Announcement[]>("/hrms/engagement/announcements");
export const createAnnouncement = (body: { title: string; body: string; audience: "all" | "department"; departmentId: string | null }) =>
  post<Announcement>("/hrms/engagement/announcements", body);
export const getRewards = (employeeId?: string) => apiRequest<Reward[]>(`/hrms/engagement/rewards${employeeId ? `?employeeId=${seg(employeeId)}` : ""}`);
export const giveReward = (body: { employeeId: string; badge: string; points: number; reason: string }) => post<Reward>("/hrms/engagement/rewards", body);

export type EngagementList = "surveys" | "polls" | "announcements" | "rewards";
export const engagementKeys = {
  list: (org: string | null, list: EngagementList, self = false) => ["hrms", "engagement", orgKey(org), list, self] as const,
  results: (org: string | null, id: string | null) => ["hrms", "engagement", orgKey(org), "surveys", "results", id] as const,
};

/** The four lists; surveys as open to the caller when `self`. */
export function useEngagement(self = false) {
  const org = useOrg();
  const qc = useQueryClient();
  return {
    org,
    surveys: useQuery({ queryKey: engagementKeys.list(org, "surveys", self), queryFn: () => getSurveys(self) }),
    polls: useQuery({ queryKey: engagementKeys.list(org, "polls"), queryFn: getPolls }),
    announcements: useQuery({ queryKey: engagementKeys.list(org, "announcements"), queryFn: getAnnouncements }),
    rewards: useQuery({ queryKey: engagementKeys.list(org, "rewards"), queryFn: () => getRewards(), enabled: !self }),
    /** Each change refreshes its own list (a survey's also its results). */
    refresh: (list: EngagementList) => qc.invalidateQueries({ queryKey: ["hrms", "engagement", orgKey(org), list] }),
  };
}

/** A survey's aggregated results, for holders of the manage right. */
export function useSurveyResults(id: string | null, enabled = true) {
  const org = useOrg();
  return useQuery({ queryKey: engagementKeys.results(org, id), queryFn: () => getSurveyResults(id!), enabled: !!id && enabled });
}
