// The service calls of weekly timesheets, the time-entry access requests and the project time
// entries, their cache keys ("hrms", list, organisation, parameters) and what each change refreshes.
import { useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useOrg } from "../kit/time-api";
import type { MyAccess, TimeEntry } from "./mine";

export interface TimesheetLine {
  id: string;
  date: string;
  label?: string | null;
  minutes: number;
  billable?: boolean | null;
  source: string;
}
export interface Timesheet {
  id: string;
  employeeId: string;
  employee: { firstName?: string | null; lastName?: string | null; userId?: string | null };
  weekStart: string;
  status: "draft" | "submitted" | "approved" | "rejected";
  totalMinutes: number;
  reviewNote?: string | null;
  lines: TimesheetLine[];
}
export interface AccessRequest {
  id: string;
  employee: { firstName?: string | null; lastName?: string | null };
  fromDate: string;
  toDate: string;
  reason?: string | null;
  status: string;
  createdAt: string;
}

const seg = encodeURIComponent;
const post = <T = unknown>(path: string, body: unknown = {}) => apiRequest<T>(path, { method: "POST", body });
const query = (p: Record<string, string | undefined>) => {
  const q = new URLSearchParams(Object.entries(p).filter((e): e is [string, string] => !!e[1])).toString();
  return q ? `?${q}` : "";
};

export const getTimesheets = (p: { status?: string; employeeId?: string } = {}) => apiRequest<Timesheet[]>(`/hrms/timesheets${query(p)}`);
export const openTimesheetWeek = (weekStart: string) => post<Timesheet>("/hrms/timesheets", { weekStart });
export const addTimesheetLine = (id: string, body: { date: string; minutes: number; label?: string }) => post(`/hrms/timesheets/${seg(id)}/lines`, body);
export const removeTimesheetLine = (id: string, lineId: string) => apiRequest(`/hrms/timesheets/${seg(id)}/lines/${seg(lineId)}`, { method: "DELETE" });
export const submitTimesheet = (id: string) => post(`/hrms/timesheets/${seg(id)}/submit`);
export const reviewTimesheet = (id: string, action: "approved" | "rejected", reviewNote?: string) =>
  post(`/hrms/timesheets/${seg(id)}/review`, { action, ...(reviewNote ? { reviewNote } : {}) });
export const getMyTimesheetAccess = () => apiRequest<MyAccess>("/hrms/timesheets/access-requests/mine");
export const requestTimesheetAccess = (body: { fromDate: string; toDate: string; reason?: string }) => post("/hrms/timesheets/access-requests", body);
export const getTimesheetAccessRequests = (status?: string) => apiRequest<AccessRequest[]>(`/hrms/timesheets/access-requests${query({ status })}`);
export const reviewTimesheetAccessRequest = (id: string, action: "approved" | "rejected", reviewNote?: string) =>
  post(`/hrms/timesheets/access-requests/${seg(id)}/review`, { action, ...(reviewNote ? { reviewNote } : {}) });
export const getTimeEntries = (from: string, to: string) => apiRequest<TimeEntry[]>(`/time-entries${query({ from, to })}`);
export const createTimeEntry = (body: Record<string, unknown>) => post<TimeEntry>("/time-entries", body);
export const updateTimeEntry = (id: string, body: { billable: boolean } | { minutes: number }) =>
  apiRequest<TimeEntry>(`/time-entries/${seg(id)}`, { method: "PATCH", body });

export const ENTRIES_STALE_MS = 60_000;
export const sheetKeys = {
  sheets: (org: string | null, status: string) => ["hrms", "timesheets", orgKey(org), { status }] as const,
  access: (org: string | null) => ["hrms", "timesheet-access", orgKey(org), "mine"] as const,
  accessQueue: (org: string | null) => ["hrms", "timesheet-access", orgKey(org), "queue"] as const,
  entries: (org: string | null, from: string) => ["time-entries", orgKey(org), from] as const,
};

export type SheetChange = "sheet" | "access" | "entry";
export function useSheetRefresh() {
  const qc = useQueryClient();
  const org = useOrg();
  const O = orgKey(org);
  return (change: SheetChange) =>
    qc.invalidateQueries({
      queryKey: change === "sheet" ? ["hrms", "timesheets", O] : change === "access" ? ["hrms", "timesheet-access", O] : ["time-entries"],
    });
}

export const getProjectTasks = (projectId: string) => apiRequest<Array<{ id: string; title: string }>>(`/projects/${seg(projectId)}/tasks`);
