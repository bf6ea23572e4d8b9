// The dashboard's lists as query options: the page reads them, and entering its view starts them
// ahead of the page's render. Each list keeps its own state and retry.
import { queryOptions } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { ApiError } from "@/api/errors";
import { orgKey } from "@/api/query";
import { addDays } from "@/api/timezone";
import { prefetchAll, type ViewEntry } from "@/shell/view-reads";
import { getEmployees, getHrmsOverview, hrKeys } from "../kit/api";
import { analyticsKeys, ANALYTICS_STALE_MS, getHrmsAnalytics } from "../analytics/api";
import { perfKeys, PERF_STALE } from "../performance/api";
import type { DashAttendance, DashCorrection, DashLeave, PayPeriod, Review, ReviewCycle, Todo } from "./figures";

// Each panel shows its own failure with a retry: no toast on top.
const QUIET = { suppressErrorToast: true };
/** Once more after a server or network failure; a list the service refuses or does not serve is not asked again. */
const retryOnce = (n: number, e: Error) => n < 1 && !(e instanceof ApiError && e.status >= 400 && e.status < 500);

let enteredAt = 0;

/** True when the list was last answered (or failed) before the view's latest entry: only then may showing the page ask again. */
function answeredBeforeEntry(q: { state: { dataUpdatedAt: number; errorUpdatedAt: number } }, entered = enteredAt): boolean {
  return Math.max(q.state.dataUpdatedAt, q.state.errorUpdatedAt) < entered;
}

// A list the entry already read is not read again when the page mounts, and one it failed to read
// keeps its failure and its retry instead of being tried again unasked.
const onMount = {
  refetchOnMount: (q: { state: { dataUpdatedAt: number; errorUpdatedAt: number } }) => answeredBeforeEntry(q),
  retryOnMount: false,
  meta: QUIET,
};

function list<T>(org: string | null, name: string, path: string, extra: unknown[] = []) {
  return queryOptions({ queryKey: ["hrms", orgKey(org), "dashboard", name, ...extra], queryFn: () => apiRequest<T[]>(path), retry: retryOnce, ...onMount });
}

export function dashboardReads(org: string | null, today: string) {
  return {
    employees: queryOptions({ queryKey: hrKeys.employees(org), queryFn: () => getEmployees(), ...onMount }),
    overview: queryOptions({ queryKey: hrKeys.overview(org), queryFn: getHrmsOverview, ...onMount }),
    analytics: queryOptions({ queryKey: analyticsKeys.summary(org), queryFn: getHrmsAnalytics, staleTime: ANALYTICS_STALE_MS, retry: retryOnce, ...onMount }),
    leaves: list<DashLeave>(org, "leaves", "/hrms/leave/requests"),
    corrections: list<DashCorrection>(org, "corrections", "/hrms/attendance/corrections?status=pending"),
    attendance: list<DashAttendance>(org, "attendance", `/hrms/attendance?from=${addDays(today, -6)}&to=${today}`, [today]),
    tickets: list<{ status: string }>(org, "tickets", `/organisations/${encodeURIComponent(org ?? "")}/tickets`),
    // Under the performance keys: the review cycle page opened from here reuses these lists (all of an
    // organisation's reviews can be large) instead of asking again, and review changes refresh them.
    cycles: queryOptions({
      queryKey: perfKeys.cycles(org),
      queryFn: () => apiRequest<ReviewCycle[]>("/hrms/performance/cycles"),
      staleTime: PERF_STALE.cycles,
      retry: retryOnce,
      ...onMount,
    }),
    reviews: queryOptions({
      queryKey: perfKeys.reviews(org),
      queryFn: () => apiRequest<Review[]>("/hrms/performance/reviews"),
      staleTime: PERF_STALE.reviews,
      retry: retryOnce,
      ...onMount,
    }),
    todos: list<Todo & { completed?: boolean }>(org, "todos", "/todos"),
    periods: list<PayPeriod>(org, "periods", "/hrms/payroll/periods"),
  };
}

/** Starts every list of the dashboard (each as its own options say: a fresh one is not asked again). */
export function startDashboardReads({ client, organisationId }: ViewEntry, today: string, now = Date.now()): void {
  enteredAt = now;
  prefetchAll(client, dashboardReads(organisationId, today));
}
