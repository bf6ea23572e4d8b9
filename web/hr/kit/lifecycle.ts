// The lifecycle calls (preboarding, onboarding, probation, offboarding, alumni) under their names,
// their cache keys and fresh times, what each change makes stale, and the hooks the screens read.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest, downloadBinary } from "@/api/client";
import { orgKey } from "@/api/query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { useMainStore } from "@/store/main";
import type { Alumni as AlumniRecord } from "../alumni/rules";
import type { ExitCase as ExitCaseRecord } from "../offboarding/rules";
import type { OnboardingInstance as OnboardingRecord, OnboardingTemplate as OnboardingTemplateRecord } from "../onboarding/rules";
import type { Preboarding as PreboardingRecord } from "../preboarding/rules";
import type { ProbationRecord as ProbationRecordT } from "../probation/rules";

const seg = encodeURIComponent;
const q = (params: Record<string, string | null | undefined>) => {
  const s = new URLSearchParams(Object.entries(params).filter((e): e is [string, string] => !!e[1])).toString();
  return s ? `?${s}` : "";
};
const post = <T = unknown>(path: string, body?: unknown) => apiRequest<T>(path, { method: "POST", body });
const patch = <T = unknown>(path: string, body: unknown) => apiRequest<T>(path, { method: "PATCH", body });

export const getOnboardingTemplates = () => apiRequest<OnboardingTemplateRecord[]>("/hrms/onboarding/templates");
export const createOnboardingTemplate = (body: unknown) => post<OnboardingTemplateRecord>("/hrms/onboarding/templates", body);
export const updateOnboardingTemplate = (id: string, body: unknown) => patch<OnboardingTemplateRecord>(`/hrms/onboarding/templates/${seg(id)}`, body);
export const deleteOnboardingTemplate = (id: string) => apiRequest(`/hrms/onboarding/templates/${seg(id)}`, { method: "DELETE" });
export const getOnboardingInstances = (status?: string) => apiRequest<OnboardingRecord[]>(`/hrms/onboarding${q({ status })}`);
export const createOnboardingInstance = (body: Record<string, unknown>) =>
  post<OnboardingRecord & { employee?: { id?: string } | null }>("/hrms/onboarding", body);
export const convertOnboardingInstance = (id: string, body: unknown) => post<OnboardingRecord>(`/hrms/onboarding/${seg(id)}/convert`, body);
export const setOnboardingTaskStatus = (id: string, taskId: string, action: "complete" | "reopen") =>
  post<OnboardingRecord>(`/hrms/onboarding/${seg(id)}/tasks/${seg(taskId)}/${action}`);
export const cancelOnboardingInstance = (id: string) => post(`/hrms/onboarding/${seg(id)}/cancel`);
export const sendOnboardingWelcomeEmail = (id: string) => post<{ emails: string[] }>(`/hrms/onboarding/${seg(id)}/welcome-email`);

export const getPreboardingInstances = (status?: string) => apiRequest<PreboardingRecord[]>(`/hrms/preboarding${q({ status })}`);
export const updatePreboardingTask = (id: string, taskId: string, status: "completed" | "pending") =>
  post<PreboardingRecord>(`/hrms/preboarding/${seg(id)}/tasks/${seg(taskId)}`, { status });
export const transitionPreboarding = (id: string, action: "block" | "unblock" | "cancel") => post<PreboardingRecord>(`/hrms/preboarding/${seg(id)}/${action}`);
export const createPreboardingShareLink = (id: string) => post<{ url: string; expiresAt: string }>(`/hrms/preboarding/${seg(id)}/share-link`);

export const getProbationRecords = (status?: string) => apiRequest<ProbationRecordT[]>(`/hrms/probation${q({ status })}`);
export const startProbation = (body: unknown) => post<ProbationRecordT>("/hrms/probation", body);
export const completeProbationReview = (id: string, reviewId: string, body: unknown) =>
  post(`/hrms/probation/${seg(id)}/reviews/${seg(reviewId)}/complete`, body);
export const decideProbation = (id: string, body: unknown) => post(`/hrms/probation/${seg(id)}/decision`, body);

export const getOffboardingCases = () => apiRequest<ExitCaseRecord[]>("/hrms/offboarding");
export const createOffboardingCase = (body: unknown) => post<ExitCaseRecord>("/hrms/offboarding", body);
export const resignOffboarding = (body: unknown) => post<ExitCaseRecord>("/hrms/offboarding/resign", body);
const caseP = (id: string) => `/hrms/offboarding/${seg(id)}`;
export const updateOffboardingCase = (id: string, body: unknown) => patch(caseP(id), body);
export const updateOffboardingNotice = (id: string, body: unknown) => patch(`${caseP(id)}/notice`, body);
export const updateKnowledgeTransfer = (id: string, body: unknown) => patch(`${caseP(id)}/knowledge-transfer`, body);
export const recordExitInterview = (id: string, body: unknown) => post(`${caseP(id)}/exit-interview`, body);
export const generateOffboardingSettlement = (id: string) => post(`${caseP(id)}/settlement/generate`);
export const updateOffboardingSettlement = (id: string, components: unknown) => patch(`${caseP(id)}/settlement`, { components });
export const transitionOffboardingSettlement = (id: string, action: "approve" | "pay") =>
  post(`${caseP(id)}/settlement/${action}`, action === "pay" ? {} : undefined);
export const issueExitDocument = (id: string, type: string, revoke = false) => post(`${caseP(id)}/documents/${seg(type)}${revoke ? "/revoke" : ""}`);
export const downloadExitDocumentPdf = (id: string, type: string) =>
  downloadBinary(`${caseP(id)}/documents/${seg(type)}/pdf`, "Couldn't download the document");
export const setOffboardingTaskStatus = (id: string, taskId: string, action: "complete" | "reopen") => post(`${caseP(id)}/tasks/${seg(taskId)}/${action}`);
export const transitionOffboardingCase = (id: string, action: "complete" | "cancel") => post(`${caseP(id)}/${action}`);

export const getAlumniProfiles = () => apiRequest<AlumniRecord[]>("/hrms/alumni");
export const updateAlumniProfile = (id: string, body: unknown) => patch(`/hrms/alumni/${seg(id)}`, body);

export const lifecycleKeys = {
  onboarding: (org: string | null, status = "") => ["hrms", "onboarding", orgKey(org), { status }] as const,
  templates: (org: string | null) => ["hrms", "onboarding-templates", orgKey(org)] as const,
  preboarding: (org: string | null) => ["hrms", "preboarding", orgKey(org)] as const,
  probation: (org: string | null, status = "") => ["hrms", "probation", orgKey(org), { status }] as const,
  offboarding: (org: string | null) => ["hrms", "offboarding", orgKey(org)] as const,
  alumni: (org: string | null) => ["hrms", "alumni", orgKey(org)] as const,
};
export const LIFECYCLE_STALE = { onboarding: 30_000, templates: 60_000, offboarding: 30_000, alumni: 60_000, preboarding: 30_000, probation: 30_000 } as const;

export type LifecycleChange = "onboarding" | "onboarding-start" | "convert" | "preboarding" | "probation" | "offboarding" | "offboarding-close" | "alumni";

/** What each change makes stale, as key prefixes of the organisation. */
export function lifecycleStale(change: LifecycleChange, org: string | null): Array<readonly unknown[]> {
  const O = orgKey(org);
  const lists = (...names: string[]) => names.map((n) => ["hrms", n, O] as const);
  switch (change) {
    case "onboarding":
      return lists("onboarding", "onboarding-templates", "overview", "analytics");
    case "onboarding-start":
      return lists("onboarding", "overview", "analytics", "employees", "employee", "alumni");
    case "convert":
      return lists("onboarding", "overview", "analytics", "employees", "employee", "probation");
    case "preboarding":
      return lists("preboarding");
    case "probation":
      return lists("probation");
    case "offboarding":
      return lists("offboarding", "overview", "analytics", "employees", "employee", "history");
    case "offboarding-close":
      return lists("offboarding", "overview", "analytics", "employees", "employee", "history", "alumni");
    case "alumni":
      return lists("alumni");
  }
}

export function useLifecycleRefresh() {
  const qc = useQueryClient();
  const org = useMainStore((s) => s.organisationId);
  return (change: LifecycleChange) => Promise.all(lifecycleStale(change, org).map((queryKey) => qc.invalidateQueries({ queryKey })));
}

const useOrg = () => useMainStore((s) => s.organisationId);
export const useOnboarding = (status = "", enabled = true) => {
  const org = useOrg();
  return useQuery({
    queryKey: lifecycleKeys.onboarding(org, status),
    queryFn: () => getOnboardingInstances(status || undefined),
    staleTime: LIFECYCLE_STALE.onboarding,
    enabled,
  });
};
export const useTemplates = (enabled = true) => {
  const org = useOrg();
  return useQuery({ queryKey: lifecycleKeys.templates(org), queryFn: getOnboardingTemplates, staleTime: LIFECYCLE_STALE.templates, enabled });
};
export const usePreboarding = (enabled = true) => {
  const org = useOrg();
  return useQuery({ queryKey: lifecycleKeys.preboarding(org), queryFn: () => getPreboardingInstances(), staleTime: LIFECYCLE_STALE.preboarding, enabled });
};
export const useProbation = (status = "", enabled = true) => {
  const org = useOrg();
  return useQuery({
    queryKey: lifecycleKeys.probation(org, status),
    queryFn: () => getProbationRecords(status || undefined),
    staleTime: LIFECYCLE_STALE.probation,
    enabled,
  });
};
export const useOffboarding = (enabled = true) => {
  const org = useOrg();
  return useQuery({ queryKey: lifecycleKeys.offboarding(org), queryFn: getOffboardingCases, staleTime: LIFECYCLE_STALE.offboarding, enabled });
};
export const useAlumni = (enabled = true) => {
  const org = useOrg();
  return useQuery({ queryKey: lifecycleKeys.alumni(org), queryFn: getAlumniProfiles, staleTime: LIFECYCLE_STALE.alumni, enabled, meta: { silent: true } });
};

/** Today on the organisation's calendar. */
export const orgToday = (now = new Date()) => dayIn(now, getDisplayTimeZone());
