// The home pages' server reads: every card runs its own query under its own key, so one failing
// request shows in its card only.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { apiRequest, ApiError } from "@/api/client";
import { getMe, type User } from "@/api/auth";
import { getMembers } from "@/api/members";
import { orgKey, queryKeys } from "@/api/query";
import { dayIn, getDisplayTimeZone } from "@/api/timezone";
import { useMainStore } from "@/store/main";
import type { Evaluation, Session } from "./interview-rules";

const quiet = { suppressErrorToast: true };
export const useOrg = () => useMainStore((s) => s.organisationId);
/** Today's date in the organisation's zone. */
export const today = () => dayIn(new Date(), getDisplayTimeZone());

export interface Todo {
  id: string;
  title: string;
  completed: boolean;
  dueDate: string | null;
}
export interface Meeting {
  id: string;
  title: string;
  scheduledAt: string | null;
  startedAt: string | null;
  endedAt: string | null;
  status: string;
}
export interface Project {
  id: string;
  name: string;
  description?: string;
  status: string;
  isTemplate?: boolean;
  archived?: boolean;
  members?: Array<{ id: string; userId: string }>;
  createdAt?: string;
}
export interface Employee {
  id: string;
  firstName: string;
  lastName: string;
  department?: string;
}
export interface AttendanceRecord {
  id: string;
  date: string;
  checkIn: string | null;
  checkOut: string | null;
  status: string;
  presenceStatus: string | null;
}
export interface Notification {
  id: string;
  title: string;
  body: string;
  resourceType?: string | null;
  resourceId?: string | null;
  actorId?: string | null;
  link?: string | null;
  read: boolean;
  createdAt: string;
}

export function useMe() {
  return useQuery<User>({ queryKey: queryKeys.me, queryFn: getMe, staleTime: 60_000 });
}

export function useTodos() {
  const O = useOrg();
  return useQuery({ queryKey: ["todos", orgKey(O)], queryFn: () => apiRequest<Todo[]>("/todos"), enabled: !!O, staleTime: 30_000, retry: 2, meta: quiet });
}
export function useMeetings() {
  const O = useOrg();
  return useQuery({ queryKey: queryKeys.meetings(O), queryFn: () => apiRequest<Meeting[]>("/meetings"), enabled: !!O, refetchInterval: 30_000, meta: quiet });
}
export function useProjects() {
  const O = useOrg();
  return useQuery({ queryKey: queryKeys.projects(O), queryFn: () => apiRequest<Project[]>("/projects"), enabled: !!O, meta: quiet });
}
export function useMembers() {
  const O = useOrg();
  return useQuery({ queryKey: queryKeys.members(O), queryFn: () => getMembers(O!), enabled: !!O, staleTime: 60_000, meta: quiet });
}
export function useMyEmployee() {
  const O = useOrg();
  const qc = useQueryClient();
  return useQuery({
    queryKey: ["hrms", "employees", "me", orgKey(O)],
    // No employee record is an answer, not a failure.
    queryFn: async () => {
      let me: Employee;
      try {
        me = await apiRequest<Employee>("/hrms/employees/me");
      } catch (e) {
        if (e instanceof ApiError && e.status === 404) return null;
        throw e;
      }
      // Today's attendance follows at once rather than after the card has rendered the record.
      void qc.prefetchQuery(attendanceQuery(O, me.id));
      return me;
    },
    enabled: !!O,
    meta: quiet,
  });
}
function attendanceQuery(O: string | null, employeeId: string | undefined) {
  const day = today();
  const filter = { employeeId, from: day, to: day };
  return {
    queryKey: ["hrms", "attendance", orgKey(O), filter],
    queryFn: () => apiRequest<AttendanceRecord[]>(`/hrms/attendance?employeeId=${encodeURIComponent(employeeId!)}&from=${day}&to=${day}`),
    staleTime: 5_000,
    meta: quiet,
  };
}
export function useTodayAttendance(employeeId: string | undefined) {
  const O = useOrg();
  return useQuery({ ...attendanceQuery(O, employeeId), enabled: !!O && !!employeeId });
}
export function useNotifications(unreadOnly: boolean, enabled = true) {
  const O = useOrg();
  return useQuery({
    queryKey: ["notifications", orgKey(O), unreadOnly ? "true" : "false"],
    queryFn: () => apiRequest<Notification[]>(`/notifications?${unreadOnly ? "unread=true&" : ""}limit=50`),
    enabled: !!O && enabled,
    staleTime: 10_000,
    retry: 2,
    meta: quiet,
  });
}
export function useNotificationCounts() {
  const O = useOrg();
  return useQuery({
    queryKey: queryKeys.notificationCounts(O),
    queryFn: async () => {
      const list = await apiRequest<Array<{ resourceType?: string | null }>>("/notifications?unread=true&limit=1000");
      const counts: Record<string, number> = {};
      for (const n of list ?? []) counts[n.resourceType ?? "other"] = (counts[n.resourceType ?? "other"] ?? 0) + 1;
      return { total: (list ?? []).length, counts };
    },
    enabled: !!O,
    meta: quiet,
  });
}
export function useList<T>(key: unknown[], path: string, opts: { enabled?: boolean; staleTime?: number; retry?: number } = {}) {
  const O = useOrg();
  return useQuery({
    queryKey: [...key.slice(0, 1), ...key.slice(1).map((k) => (k === "O" ? orgKey(O) : k))],
    queryFn: () => apiRequest<T>(path),
    enabled: !!O && (opts.enabled ?? true),
    staleTime: opts.staleTime,
    retry: opts.retry ?? false,
    meta: quiet,
  });
}

// Reads of HR and recruiting shared by the grid widgets and the recruiter home.
export interface HrOverview {
  totalEmployees: number;
  presentToday: number;
  pendingLeaveRequests: number;
  pendingCorrections: number;
  byDepartment?: Array<{ name: string; count: number }>;
}
export interface LeaveRequest {
  id: string;
  employeeId: string;
  employeeName?: string;
  leaveType?: string;
  status: string;
  startDate?: string;
  endDate?: string;
}
export interface Correction {
  id: string;
  employeeId: string;
  employeeName?: string;
  date: string;
  status: string;
  reason?: string;
}
export interface Job {
  id: string;
  title: string;
  status: string;
  department?: string;
}
export interface InterviewOverview {
  openJobs?: number;
  upcomingInterviews?: number;
  pendingEvaluations?: number;
  candidatesByStage?: Record<string, number>;
}

export const useHrOverview = () => useList<HrOverview>(["hrms", "overview", "O"], "/hrms/overview");
export const useLeaveBalances = () =>
  useList<Array<{ leaveType: string; entitled: number; remaining: number }>>(["hrms", "leave-balances", "O", "me"], "/hrms/leave/balances");
export const useLeaveRequests = (filter: { mine: boolean; status: string }) =>
  useList<LeaveRequest[]>(["hrms", "leave-requests", "O", filter], `/hrms/leave/requests?mine=${filter.mine}&status=${encodeURIComponent(filter.status)}`);
export const useCorrections = () => useList<Correction[]>(["hrms", "attendance-corrections", "O", "pending"], "/hrms/attendance/corrections?status=pending");
export const useInterviewOverview = () => useList<InterviewOverview>(["interview", "overview", "O"], "/interview/overview");
export const useJobs = (status: string) => useList<Job[]>(["interview", "jobs", "O", status], `/interview/jobs?status=${encodeURIComponent(status)}`);
export const useSessions = () => useList<Session[]>(["interview", "sessions", "O", "all"], "/interview/sessions");
export const usePendingEvaluations = () => useList<Evaluation[]>(["interview", "evaluations", "pending", "O"], "/interview/evaluations/pending");
export const useMyEvaluations = () => useList<Evaluation[]>(["interview", "evaluations", "mine", "O"], "/interview/evaluations/mine");
