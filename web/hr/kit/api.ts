// The HR calls of the service, named as the interface knows them, with their cache keys ("hrms",
// list, organisation, parameters), how long each stays fresh, and what each change makes stale.
import { queryOptions, type QueryClient } from "@tanstack/react-query";
import { apiRequest, ApiError } from "@/api/client";
import { orgKey } from "@/api/query";
import { uploadFile } from "@/desktop/upload";
import type { AttendanceCorrection, Department, Designation, Employee, EmployeeDocument, EmployeeProfile, HrOverview, HrRole, LeaveRequest } from "./types";

const seg = encodeURIComponent;
const query = (params: Record<string, string | null | undefined>) => {
  const q = new URLSearchParams();
  for (const [k, v] of Object.entries(params)) if (v) q.set(k, v);
  const s = q.toString();
  return s ? `?${s}` : "";
};

export interface EmployeeFilters {
  departmentId?: string | null;
  status?: string | null;
  search?: string | null;
}

export const getHrmsOverview = () => apiRequest<HrOverview>("/hrms/overview");
export const getEmployees = (f: EmployeeFilters = {}) =>
  apiRequest<Employee[]>(`/hrms/employees${query({ departmentId: f.departmentId, status: f.status, search: f.search?.trim() })}`);
export const getEmployee = (id: string) => apiRequest<Employee>(`/hrms/employees/${seg(id)}`);

/** The caller's own record; none (not an error) when the service answers 404. */
export async function getMyEmployee(): Promise<Employee | null> {
  try {
    return await apiRequest<Employee>("/hrms/employees/me");
  } catch (e) {
    if (e instanceof ApiError && e.status === 404) return null;
    throw e;
  }
}
export const createEmployee = (body: Record<string, unknown>) => apiRequest<Employee>("/hrms/employees", { method: "POST", body });
export const updateEmployee = (id: string, body: Record<string, unknown>) => apiRequest<Employee>(`/hrms/employees/${seg(id)}`, { method: "PATCH", body });
export const getEmployeeProfile = (id: string) => apiRequest<EmployeeProfile>(`/hrms/employees/${seg(id)}/profile`);
export const inviteEmployee = (id: string, body: { email?: string; roleId?: string }) =>
  apiRequest<unknown>(`/hrms/employees/${seg(id)}/invite`, { method: "POST", body });

export const getDepartments = () => apiRequest<Department[]>("/hrms/departments");
export const createDepartment = (body: Record<string, unknown>) => apiRequest<Department>("/hrms/departments", { method: "POST", body });
export const updateDepartment = (id: string, body: Record<string, unknown>) =>
  apiRequest<Department>(`/hrms/departments/${seg(id)}`, { method: "PATCH", body });
export const deleteDepartment = (id: string) => apiRequest<unknown>(`/hrms/departments/${seg(id)}`, { method: "DELETE" });
export const getDesignations = () => apiRequest<Designation[]>("/hrms/designations");
export const createDesignation = (body: Record<string, unknown>) => apiRequest<Designation>("/hrms/designations", { method: "POST", body });
export const updateDesignation = (id: string, body: Record<string, unknown>) =>
  apiRequest<Designation>(`/hrms/designations/${seg(id)}`, { method: "PATCH", body });
export const deleteDesignation = (id: string) => apiRequest<unknown>(`/hrms/designations/${seg(id)}`, { method: "DELETE" });

export const getLeaveRequests = (status?: string) => apiRequest<LeaveRequest[]>(`/hrms/leave/requests${query({ status })}`);
export const getAttendanceCorrections = (status?: string) => apiRequest<AttendanceCorrection[]>(`/hrms/attendance/corrections${query({ status })}`);
export const getEmployeeDocuments = (employeeId: string) => apiRequest<EmployeeDocument[]>(`/hrms/documents${query({ employeeId })}`);
/** Registers an uploaded file as a document of an employee's vault. */
export const uploadEmployeeDocument = (body: Record<string, unknown>) => apiRequest<EmployeeDocument>("/hrms/documents", { method: "POST", body });
export const updateDocument = (id: string, body: Record<string, unknown>) =>
  apiRequest<EmployeeDocument>(`/hrms/documents/${seg(id)}`, { method: "PATCH", body });
export const deleteEmployeeDocument = (id: string) => apiRequest<unknown>(`/hrms/documents/${seg(id)}`, { method: "DELETE" });

/** A new document in two steps: the file is stored, then the record is posted with the file's own name. */
export async function addEmployeeDocument(file: File, body: { employeeId: string } & Record<string, unknown>): Promise<EmployeeDocument> {
  const stored = await uploadFile(file, { resourceType: "hrms_document", resourceId: body.employeeId });
  return uploadEmployeeDocument({ ...body, fileId: stored.id, name: file.name });
}
export const getRoles = (org: string) => apiRequest<HrRole[]>(`/organisations/${seg(org)}/roles`);

/** Cache keys: ("hrms", list, organisation, parameters). */
export const hrKeys = {
  overview: (org: string | null) => ["hrms", "overview", orgKey(org)] as const,
  employees: (org: string | null, f: EmployeeFilters = {}) =>
    ["hrms", "employees", orgKey(org), { departmentId: f.departmentId ?? null, status: f.status ?? null, search: f.search?.trim() || null }] as const,
  employee: (org: string | null, id: string) => ["hrms", "employee", orgKey(org), id] as const,
  me: (org: string | null) => ["hrms", "me", orgKey(org)] as const,
  profile: (org: string | null, id: string) => ["hrms", "profile", orgKey(org), id] as const,
  /** What an employee's user works on (projects, assets), read for the profile page. */
  work: (org: string | null, userId: string) => ["hrms", "work", orgKey(org), userId] as const,
  departments: (org: string | null) => ["hrms", "departments", orgKey(org)] as const,
  designations: (org: string | null) => ["hrms", "designations", orgKey(org)] as const,
  leaveRequests: (org: string | null, status: string) => ["hrms", "leave-requests", orgKey(org), { status }] as const,
  corrections: (org: string | null, status: string) => ["hrms", "corrections", orgKey(org), { status }] as const,
  documents: (org: string | null, employeeId: string) => ["hrms", "documents", orgKey(org), { employeeId }] as const,
  roles: (org: string | null) => ["roles", orgKey(org)] as const,
};

export const STALE_MS = { employees: 60_000, me: 60_000, catalogues: 60_000, overview: 60_000 } as const;

/** The caller's own employee record (null without one). */
export const myEmployeeQuery = (org: string | null) => queryOptions({ queryKey: hrKeys.me(org), queryFn: getMyEmployee, staleTime: STALE_MS.me });
export const OVERVIEW_RETRY = 1;

export type HrChange = "employee" | "invite" | "department" | "designation" | "document";

/**
 * What each change makes stale, as key prefixes for the organisation. A missing entry leaves a list
 * showing what was there before the change, which a user reads as lost work.
 */
export function staleAfter(change: HrChange, org: string | null): Array<readonly unknown[]> {
  const O = orgKey(org);
  switch (change) {
    case "employee":
      return [
        ["hrms", "employees", O],
        ["hrms", "employee", O],
        ["hrms", "me", O],
        ["hrms", "profile", O],
        ["hrms", "history", O],
        ["users"],
        ["hrms", "overview", O],
      ];
    case "invite":
      return [
        ["hrms", "employees", O],
        ["hrms", "employee", O],
        ["members", O],
        ["invitations", O],
      ];
    case "department":
      return [["hrms", "departments", O]];
    case "designation":
      return [["hrms", "designations", O]];
    case "document":
      return [["hrms", "documents", O]];
  }
}

export async function refreshAfter(qc: QueryClient, change: HrChange, org: string | null): Promise<void> {
  await Promise.all(staleAfter(change, org).map((queryKey) => qc.invalidateQueries({ queryKey })));
}
