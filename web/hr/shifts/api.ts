// The service calls of shifts and their assignments, the cache keys ("hrms", list, organisation) and
// what a change refreshes: every shift family, since a shift's list carries its assignments.
import { useQueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import { useOrg } from "../kit/time-api";
import type { Shift, ShiftAssignment } from "./rules";

const seg = encodeURIComponent;

export const getShifts = () => apiRequest<Shift[]>("/hrms/shifts?includeInactive=true");
export const getShift = (id: string) => apiRequest<Shift>(`/hrms/shifts/${seg(id)}`);
export const createShift = (body: Record<string, unknown>) => apiRequest<Shift>("/hrms/shifts", { method: "POST", body });
export const updateShift = (id: string, body: Record<string, unknown>) => apiRequest<Shift>(`/hrms/shifts/${seg(id)}`, { method: "PATCH", body });
export const deleteShift = (id: string) => apiRequest(`/hrms/shifts/${seg(id)}`, { method: "DELETE" });
export const assignShift = (id: string, body: { employeeId: string; effectiveFrom: string; effectiveTo?: string }) =>
  apiRequest<ShiftAssignment>(`/hrms/shifts/${seg(id)}/assign`, { method: "POST", body });
export const unassignShift = (assignmentId: string) => apiRequest(`/hrms/shifts/assignments/${seg(assignmentId)}`, { method: "DELETE" });
export const getEmployeeShifts = (employeeId: string) => apiRequest<ShiftAssignment[]>(`/hrms/shifts/employees/${seg(employeeId)}`);

export const shiftKeys = {
  list: (org: string | null) => ["hrms", "shifts", orgKey(org), "list"] as const,
  one: (org: string | null, id: string) => ["hrms", "shifts", orgKey(org), "one", id] as const,
};

export function useShiftRefresh() {
  const qc = useQueryClient();
  const org = useOrg();
  return () => qc.invalidateQueries({ queryKey: ["hrms", "shifts", orgKey(org)] });
}
