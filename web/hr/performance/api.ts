// The performance calls of the service under their interface names, their cache keys and freshness,
// and what each change makes stale.
import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { getEmployees, hrKeys, STALE_MS } from "../kit/api";
import type { Competency, Cycle, Goal, Pip, Review } from "./rules";

const seg = encodeURIComponent;
const post = <T>(path: string, body: unknown = {}) => apiRequest<T>(path, { method: "POST", body });
const patch = <T>(path: string, body: unknown) => apiRequest<T>(path, { method: "PATCH", body });
const query = (q: Record<string, string | undefined>) => {
  const s = new URLSearchParams(Object.entries(q).filter((e): e is [string, string] => !!e[1])).toString();
  return s ? `?${s}` : "";
};
const P = "/hrms/performance";

export const getReviewCycles = () => apiRequest<Cycle[]>(`${P}/cycles`);
export const createReviewCycle = (body: { name: string; startDate: string | null; endDate: string | null }) => post<Cycle>(`${P}/cycles`, body);
export const updateReviewCycle = (id: string, status: string) => patch<Cycle>(`${P}/cycles/${seg(id)}`, { status });
export const getPerformanceReviews = (q: { cycleId?: string; employeeId?: string; type?: string; pendingMyReview?: "true" } = {}) =>
  apiRequest<Review[]>(`${P}/reviews${query(q)}`);
export const createPerformanceReview = (body: Record<string, unknown>) => post<Review>(`${P}/reviews`, body);
export const updatePerformanceReview = (id: string, body: Record<string, unknown>) => patch<Review>(`${P}/reviews/${seg(id)}`, body);
export const acknowledgePerformanceReview = (id: string) => post<Review>(`${P}/reviews/${seg(id)}/acknowledge`);
export const nominatePeerReviewers = (body: { employeeId: string; cycleId: string | null; reviewerEmployeeIds: string[] }) =>
  post<Review[]>(`${P}/peer-requests`, body);
export const declinePeerReview = (id: string) => post<Review>(`${P}/peer-requests/${seg(id)}/decline`);
export const recommendOnReview = (id: string, body: Record<string, unknown>) => post<Review>(`${P}/reviews/${seg(id)}/recommend`, body);
export const getGoals = (q: { cycleId?: string; employeeId?: string } = {}) => apiRequest<Goal[]>(`/hrms/goals${query(q)}`);
export const createGoal = (body: Record<string, unknown>) => post<Goal>("/hrms/goals", body);
export const updateGoal = (id: string, body: { progress: number } | { status: string } | { currentValue: number }) =>
  patch<Goal>(`/hrms/goals/${seg(id)}`, body);
export const updateGoalKeyResult = (id: string, currentValue: number) => patch<Goal>(`/hrms/goals/key-results/${seg(id)}`, { currentValue });
export const getPips = (q: { status?: string; employeeId?: string } = {}) => apiRequest<Pip[]>(`${P}/pips${query(q)}`);
export const createPip = (body: Record<string, unknown>) => post<Pip>(`${P}/pips`, body);
export const updatePip = (id: string, body: Record<string, unknown>) => patch<Pip>(`${P}/pips/${seg(id)}`, body);
export const closePip = (id: string, status: "completed" | "terminated", note = "") => post<Pip>(`${P}/pips/${seg(id)}/close`, { status, note });
export const getCompetencies = () => apiRequest<Competency[]>("/hrms/competencies");
export const createCompetency = (body: Record<string, unknown>) => post<Competency>("/hrms/competencies", body);
export const updateCompetency = (id: string, body: Record<string, unknown>) => patch<Competency>(`/hrms/competencies/${seg(id)}`, body);

export const perfKeys = {
  cycles: (org: string | null) => ["hrms", "perf-cycles", orgKey(org)] as const,
  reviews: (org: string | null, q: Record<string, string> = {}) => ["hrms", "perf-reviews", orgKey(org), q] as const,
  goals: (org: string | null, q: Record<string, string> = {}) => ["hrms", "perf-goals", orgKey(org), q] as const,
  pips: (org: string | null) => ["hrms", "perf-pips", orgKey(org)] as const,
  competencies: (org: string | null) => ["hrms", "perf-competencies", orgKey(org)] as const,
};

export const PERF_STALE = { reviews: 30_000, cycles: 60_000, goals: 60_000 };

/**
 * What the cycle page reads, in the order its reads leave: the two short lists before every review
 * of the organisation, so a service busy building that one has answered them first.
 */
export const cyclePageReads = (org: string | null) => ({
  cycles: queryOptions({ queryKey: perfKeys.cycles(org), queryFn: getReviewCycles, staleTime: PERF_STALE.cycles }),
  employees: queryOptions({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), staleTime: STALE_MS.employees }),
  reviews: queryOptions({ queryKey: perfKeys.reviews(org), queryFn: () => getPerformanceReviews(), staleTime: PERF_STALE.reviews }),
});

export type PerfChange = "cycle" | "review" | "recommendation" | "goal" | "pip" | "competency";

/** A recommendation also starts a compensation revision or a plan; reviews and goals feed the analytics. */
export function perfStale(change: PerfChange): string[] {
  const map: Record<PerfChange, string[]> = {
    cycle: ["perf-cycles", "perf-reviews"],
    review: ["perf-reviews", "perf-cycles", "analytics"],
    recommendation: ["perf-reviews", "comp-revisions", "perf-pips", "analytics"],
    goal: ["perf-goals", "analytics"],
    pip: ["perf-pips"],
    competency: ["perf-competencies"],
  };
  return map[change];
}

export const refreshPerf = (qc: QueryClient, change: PerfChange) => {
  const names = perfStale(change);
  return qc.invalidateQueries({ predicate: (q) => q.queryKey[0] === "hrms" && names.includes(String(q.queryKey[1])) });
};
