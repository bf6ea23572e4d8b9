// Recruiting's reads and writes. Keys begin with "interview" and the organisation, so one
// invalidation of "interview" refreshes every recruiting list (the home's included).
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { errorToast, toast } from "@/store/toasts";
import { useMainStore } from "@/store/main";
import type {
  Candidate,
  Department,
  Evaluation,
  HiringDecision,
  InterviewSession,
  InterviewTemplate,
  JobOpening,
  OfficeLocation,
  Offer,
  Overview,
  Screening,
} from "./types";

const seg = encodeURIComponent;
const LIST_STALE = 60_000;
const SESSION_STALE = 30_000;

// Lists show their own failure with "Retry".
const quiet = { suppressErrorToast: true };
const useOrg = () => useMainStore((s) => s.organisationId);
function useInterviewQuery<T>(parts: unknown[], path: string, staleTime = LIST_STALE, enabled = true) {
  const O = useOrg();
  return useQuery({ queryKey: ["interview", orgKey(O), ...parts], queryFn: () => apiRequest<T>(path), enabled: !!O && enabled, staleTime, meta: quiet });
}

export const useOverview = (enabled = true) => useInterviewQuery<Overview>(["overview"], "/interview/overview", LIST_STALE, enabled);
export const useJobOpenings = (status?: string, enabled = true) =>
  useInterviewQuery<JobOpening[]>(["jobs", status ?? "all"], status ? `/interview/jobs?status=${seg(status)}` : "/interview/jobs", LIST_STALE, enabled);
export const useCandidates = (enabled = true) => useInterviewQuery<Candidate[]>(["candidates", "all"], "/interview/candidates", LIST_STALE, enabled);
export const useSessions = (enabled = true) => useInterviewQuery<InterviewSession[]>(["sessions", "all"], "/interview/sessions", SESSION_STALE, enabled);
export const usePendingEvaluations = (enabled = true) =>
  useInterviewQuery<Evaluation[]>(["evaluations", "pending"], "/interview/evaluations/pending", SESSION_STALE, enabled);
export const useDecisions = (enabled = true) => useInterviewQuery<HiringDecision[]>(["decisions"], "/interview/decisions", LIST_STALE, enabled);
export const useOffers = (enabled = true) => useInterviewQuery<Offer[]>(["offers"], "/interview/offers", LIST_STALE, enabled);
export const useTemplates = (enabled = true) => useInterviewQuery<InterviewTemplate[]>(["templates"], "/interview/templates", LIST_STALE, enabled);
export function useDepartments() {
  const O = useOrg();
  return useQuery({
    queryKey: ["hrms", "departments", orgKey(O)],
    queryFn: () => apiRequest<Department[]>("/hrms/departments"),
    enabled: !!O,
    staleTime: LIST_STALE,
    meta: quiet,
  });
}
export function useLocations() {
  const O = useOrg();
  return useQuery({
    queryKey: ["hrms", "locations", orgKey(O)],
    queryFn: () => apiRequest<OfficeLocation[]>("/hrms/locations"),
    enabled: !!O,
    staleTime: LIST_STALE,
    meta: quiet,
  });
}

/** Runs `tasks` with at most `limit` running at once, answers in order. */
export async function limited<T>(tasks: Array<() => Promise<T>>, limit = 6): Promise<T[]> {
  const out = new Array<T>(tasks.length);
  let next = 0;
  const worker = async () => {
    while (next < tasks.length) {
      const i = next++;
      out[i] = await tasks[i]!();
    }
  };
  await Promise.all(Array.from({ length: Math.min(limit, tasks.length) }, worker));
  return out;
}

/** The evaluations of several sessions, six requests at a time. */
export function useSessionEvaluations(sessionIds: string[]) {
  const O = useOrg();
  return useQuery({
    queryKey: ["interview", orgKey(O), "evaluations", "sessions", [...sessionIds].sort()],
    queryFn: async () => (await limited(sessionIds.map((id) => () => apiRequest<Evaluation[]>(`/interview/sessions/${seg(id)}/evaluations`)))).flat(),
    enabled: !!O && sessionIds.length > 0,
    staleTime: SESSION_STALE,
    meta: quiet,
  });
}

export function useRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: ["interview"] });
}

/** A change: on success its toast, every recruiting list refreshed and `then`; on failure the error toast. */
export function useChange() {
  const refresh = useRefresh();
  return async (run: () => Promise<unknown>, success?: string, then?: () => void): Promise<boolean> => {
    try {
      await run();
    } catch (e) {
      errorToast(e);
      return false;
    }
    if (success) toast.success(success);
    void refresh();
    then?.();
    return true;
  };
}

const send = <T>(method: string, path: string, body?: unknown) => apiRequest<T>(path, { method, body });
export const createJob = (body: Record<string, unknown>) => send<JobOpening>("POST", "/interview/jobs", body);
export const updateJob = (id: string, body: Record<string, unknown>) => send<JobOpening>("PATCH", `/interview/jobs/${seg(id)}`, body);
export const generateJobContent = (body: { action: string; job: unknown; existing?: string }) =>
  send<{ result: string }>("POST", "/ai/interview/job-content", body);
export const createCandidate = (body: Record<string, unknown>) => send<Candidate>("POST", "/interview/candidates", body);
export const updateCandidate = (id: string, body: Record<string, unknown>) => send<Candidate>("PATCH", `/interview/candidates/${seg(id)}`, body);
export const createSession = (body: Record<string, unknown>) => send<InterviewSession>("POST", "/interview/sessions", body);
export const updateSession = (id: string, body: Record<string, unknown>) => send<InterviewSession>("PATCH", `/interview/sessions/${seg(id)}`, body);
export const runScreening = (applicationId: string, body: Record<string, unknown> = {}) =>
  send<Screening>("POST", `/interview/applications/${seg(applicationId)}/screen`, body);
export const getScreening = (applicationId: string) => apiRequest<Screening>(`/interview/applications/${seg(applicationId)}/screening`);
export const reviewScreening = (applicationId: string) => send<Screening>("POST", `/interview/applications/${seg(applicationId)}/screening/review`, {});
export const makeDecision = (applicationId: string, body: { decision: string; rationale: string }) =>
  send("POST", `/interview/applications/${seg(applicationId)}/decision`, body);
export const upsertOffer = (body: Record<string, unknown>) => send<Offer>("POST", "/interview/offers", body);
export const updateOfferStatus = (id: string, status: string) => send<Offer>("PATCH", `/interview/offers/${seg(id)}/status`, { status });
export const createTemplate = (body: Record<string, unknown>) => send<InterviewTemplate>("POST", "/interview/templates", body);
export const updateTemplate = (id: string, body: Record<string, unknown>) => send<InterviewTemplate>("PATCH", `/interview/templates/${seg(id)}`, body);
export const deleteTemplate = (id: string) => send("DELETE", `/interview/templates/${seg(id)}`);
export const deleteFile = (id: string) => send("DELETE", `/files/${seg(id)}`);
