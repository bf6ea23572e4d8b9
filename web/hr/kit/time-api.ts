// The service calls of everyday HR time (attendance, corrections, the HR calendar, leave), their
// cache keys ("hrms", list, organisation, parameters), how long each stays fresh, and what each
// change makes stale.
import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import type { AttendanceRecord } from "../attendance/rules";
import type { CalendarItem } from "../calendar/rules";
import type { Balance, Encashment, Holiday, LeaveRequest, LeaveType } from "../leave/rules";

const query = (params: Record<string, string | null | undefined>) => {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v) q.set(k, v);
  const s = q.toString();
  return s ? `?${s}` : "";
};
const seg = encodeURIComponent;
const post = <T = unknown>(path: string, body: unknown = {}) => apiRequest<T>(path, { method: "POST", body });

export interface Correction {
  id: string;
  employeeId: string;
  employeeName?: string | null;
  attendanceId?: string | null;
  date: string;
  requestedCheckInAt?: string | null;
  requestedCheckOutAt?: string | null;
  reason?: string | null;
  status: string;
  reviewNote?: string | null;
}

export const attendanceCheckin = () => post("/hrms/attendance/checkin");
export const attendanceCheckout = () => post("/hrms/attendance/checkout");
export const attendancePresence = (status: string | null) => post("/hrms/attendance/presence", { status });
export const getAttendance = (p: { employeeId?: string | null; from?: string | null; to?: string | null }) =>
  apiRequest<AttendanceRecord[]>(`/hrms/attendance${query({ employeeId: p.employeeId, from: p.from, to: p.to })}`);
export const requestAttendanceCorrection = (body: Record<string, unknown>) => post("/hrms/attendance/corrections", body);
export const getAttendanceCorrections = (status?: string) => apiRequest<Correction[]>(`/hrms/attendance/corrections${query({ status })}`);
/** A note is sent only when given. */
export const reviewAttendanceCorrection = (id: string, action: "approve" | "reject", note?: string) =>
  post(`/hrms/attendance/corrections/${seg(id)}/${action}`, note ? { reviewNote: note } : {});
export const getHrmsCalendar = (from: string, to: string) =>
  apiRequest<{ events: CalendarItem[]; holidays: CalendarItem[] }>(`/hrms/calendar${query({ from, to })}`);
export const createHrmsCalendarEvent = (body: Record<string, unknown>) => post("/hrms/calendar/events", body);

export const getLeaveTypes = () => apiRequest<LeaveType[]>("/hrms/leave/types");
export const createLeaveType = (body: Record<string, unknown>) => post("/hrms/leave/types", body);
export const updateLeaveType = (id: string, body: Record<string, unknown>) => apiRequest(`/hrms/leave/types/${seg(id)}`, { method: "PATCH", body });
export const deleteLeaveType = (id: string) => apiRequest<{ deactivated?: boolean }>(`/hrms/leave/types/${seg(id)}`, { method: "DELETE" });
export const getHolidays = () => apiRequest<Holiday[]>("/hrms/holidays");
export const createHoliday = (body: Record<string, unknown>) => post("/hrms/holidays", body);
export const updateHoliday = (id: string, body: Record<string, unknown>) => apiRequest(`/hrms/holidays/${seg(id)}`, { method: "PATCH", body });
export const deleteHoliday = (id: string) => apiRequest(`/hrms/holidays/${seg(id)}`, { method: "DELETE" });
export const getLeaveBalances = (employeeId?: string) => apiRequest<Balance[]>(`/hrms/leave/balances${query({ employeeId })}`);
export const getLeaveRequests = (p: { status?: string; employeeId?: string; mine?: boolean } = {}) =>
  apiRequest<LeaveRequest[]>(`/hrms/leave/requests${query({ status: p.status, employeeId: p.employeeId, mine: p.mine ? "true" : null })}`);
export const applyLeave = (body: Record<string, unknown>) => post("/hrms/leave/requests", body);
export const reviewLeaveRequest = (id: string, action: "approve" | "reject" | "cancel", note?: string) =>
  post(`/hrms/leave/requests/${seg(id)}/${action}`, note ? { reviewNote: note } : {});
export const requestLeaveEncashment = (body: Record<string, unknown>) => post("/hrms/leave/encashments", body);
export const getLeaveEncashments = (status?: string) => apiRequest<Encashment[]>(`/hrms/leave/encashments${query({ status })}`);
export const reviewLeaveEncashment = (id: string, action: "approved" | "rejected" | "paid", note?: string) =>
  post(`/hrms/leave/encashments/${seg(id)}/review`, { action, ...(note ? { reviewNote: note } : {}) });

export const TIME_STALE_MS = {
  attendance: 30_000,
  corrections: 30_000,
  calendar: 60_000,
  types: 60_000,
  balances: 60_000,
  requests: 30_000,
  holidays: 300_000,
} as const;

export const timeKeys = {
  attendance: (org: string | null, p: Record<string, string | null | undefined>) => ["hrms", "attendance", orgKey(org), p] as const,
  corrections: (org: string | null, status: string) => ["hrms", "corrections", orgKey(org), { status }] as const,
  calendar: (org: string | null, from: string, to: string) => ["hrms", "calendar", orgKey(org), { from, to }] as const,
  types: (org: string | null) => ["hrms", "leave-types", orgKey(org)] as const,
  holidays: (org: string | null) => ["hrms", "holidays", orgKey(org)] as const,
  balances: (org: string | null) => ["hrms", "leave-balances", orgKey(org), "me"] as const,
  requests: (org: string | null, p: Record<string, unknown>) => ["hrms", "leave-requests", orgKey(org), p] as const,
  encashments: (org: string | null) => ["hrms", "leave-encashments", orgKey(org)] as const,
};

export type TimeChange = "checkin" | "punch" | "correction" | "correction-review" | "event" | "holiday" | "leave" | "leave-type" | "encashment";

/** What each change makes stale, as key prefixes of the organisation. */
export function timeStaleAfter(change: TimeChange, org: string | null): Array<readonly unknown[]> {
  const O = orgKey(org);
  const k = (list: string) => ["hrms", list, O] as const;
  switch (change) {
    case "checkin":
      return [k("attendance"), k("overview")];
    case "punch":
      return [k("attendance")];
    case "correction":
      return [k("corrections")];
    case "correction-review":
      return [k("corrections"), k("attendance"), k("overview")];
    case "event":
      return [k("calendar")];
    case "holiday":
      return [k("holidays"), k("calendar")];
    case "leave":
      return [k("leave-requests"), k("leave-balances"), k("overview")];
    case "leave-type":
      return [k("leave-types"), k("leave-balances")];
    case "encashment":
      return [k("leave-encashments"), k("leave-balances")];
  }
}

export async function refreshTime(qc: QueryClient, change: TimeChange, org: string | null): Promise<void> {
  await Promise.all(timeStaleAfter(change, org).map((queryKey) => qc.invalidateQueries({ queryKey })));
}

export const useOrg = () => useMainStore((s) => s.organisationId);

export function useRefresh() {
  const qc = useQueryClient();
  const org = useOrg();
  return (change: TimeChange) => refreshTime(qc, change, org);
}
