// The home pages' server reads: every card runs its own query under its own key, so one failing
// request shows in its card only.
import { useQuery } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useMainStore } from "@/store/main";
import type { Evaluation, Session } from "./interview-rules";
import { homeReads } from "./reads";

const quiet = { suppressErrorToast: true };
export const useOrg = () => useMainStore((s) => s.organisationId);
export { today } from "./reads";
export type { AttendanceRecord, Employee, Meeting, Notification, Project, Todo } from "./reads";

export function useMe() {
  return useQuery(homeReads.me());
}

export function useTodos() {
  const O = useOrg();
  return useQuery({ ...homeReads.todos(O), enabled: !!O });
}
export function useMeetings() {
  const O = useOrg();
  return useQuery({ ...homeReads.meetings(O), enabled: !!O });
}
export function useProjects() {
  const O = useOrg();
  return useQuery({ ...homeReads.projects(O), enabled: !!O });
}
export function useMembers() {
  const O = useOrg();
  return useQuery({ ...homeReads.members(O), enabled: !!O });
}
export function useMyEmployee() {
  const O = useOrg();
  return useQuery({ ...homeReads.myEmployee(O), enabled: !!O });
}
export function useTodayAttendance(employeeId: string | undefined) {
  const O = useOrg();
  return useQuery({ ...homeReads.attendance(O, employeeId), enabled: !!O && !!employeeId });
}
export function useNotifications(unreadOnly: boolean, enabled = true) {
  const O = useOrg();
  return useQuery({ ...homeReads.notifications(O, unreadOnly), enabled: !!O && enabled });
}
export function useNotificationCounts() {
  const O = useOrg();
  return useQuery({ ...homeReads.notificationCounts(O), enabled: !!O });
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
