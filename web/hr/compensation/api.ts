// The compensation calls of the service under their interface names, their cache keys, and what each
// change makes stale.
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { RevisionAction, SalaryParts } from "./rules";

export interface Component {
  id: string;
  name: string;
  code: string;
  type: "earning" | "deduction";
  taxable: boolean;
  isActive: boolean;
}
export interface Structure {
  id: string;
  name: string;
  description: string | null;
  isActive: boolean;
  components: Array<{ id: string; componentId: string; component: { name: string | null } | null; computation: string; value: number; sortOrder: number }>;
}
interface Person {
  id: string;
  firstName: string;
  lastName: string;
  employeeNumber?: string | null;
}
export interface Assignment {
  id: string;
  employeeId: string;
  employee: Person | null;
  structureId: string;
  structure: { name: string | null } | null;
  ctcMonthly: number;
  currency: string;
  effectiveFrom: string;
  status: string;
}
export interface Cycle {
  id: string;
  name: string;
  startDate: string | null;
  endDate: string | null;
  budgetAmount: number | null;
  notes: string | null;
  status: string;
  _count?: { revisions: number };
}
export interface Revision {
  id: string;
  employeeId: string;
  employee: Person | null;
  type: string;
  cycleId: string | null;
  cycle: { name: string | null } | null;
  currentSalary: SalaryParts | null;
  proposedSalary: SalaryParts | null;
  bonusAmount: number | null;
  currency: string;
  effectiveDate: string | null;
  reason: string | null;
  reviewNote: string | null;
  recommendedBy: { firstName: string; lastName: string } | null;
  status: string;
  createdAt: string;
}

const seg = encodeURIComponent;
const P = "/hrms/compensation";
const post = <T>(path: string, body: unknown = {}) => apiRequest<T>(path, { method: "POST", body });
const patch = <T>(path: string, body: unknown) => apiRequest<T>(path, { method: "PATCH", body });

export const getSalaryComponents = () => apiRequest<Component[]>(`${P}/components`);
export const createSalaryComponent = (body: { name: string; code: string; type: string; taxable: boolean }) => post<Component>(`${P}/components`, body);
export const updateSalaryComponent = (id: string, body: { name: string; type: string; taxable: boolean; isActive: boolean }) =>
  patch<Component>(`${P}/components/${seg(id)}`, body);
export const getSalaryStructures = () => apiRequest<Structure[]>(`${P}/structures`);
export const createSalaryStructure = (body: Record<string, unknown>) => post<Structure>(`${P}/structures`, body);
export const updateSalaryStructure = (id: string, body: Record<string, unknown>) => patch<Structure>(`${P}/structures/${seg(id)}`, body);
export const getSalaryAssignments = () => apiRequest<Assignment[]>(`${P}/assignments`);
export const createSalaryAssignment = (body: { employeeId: string; structureId: string; ctcMonthly: number; effectiveFrom: string }) =>
  post<Assignment>(`${P}/assignments`, body);
export const closeSalaryAssignment = (id: string) => post<Assignment>(`${P}/assignments/${seg(id)}/close`);
export const getCompensationCycles = () => apiRequest<Cycle[]>(`${P}/cycles`);
export const createCompensationCycle = (body: Record<string, unknown>) => post<Cycle>(`${P}/cycles`, body);
export const updateCompensationCycle = (id: string, body: Record<string, unknown>) => patch<Cycle>(`${P}/cycles/${seg(id)}`, body);
export const getCompensationRevisions = (status: string) => apiRequest<Revision[]>(`${P}/revisions${status ? `?status=${seg(status)}` : ""}`);
export const createCompensationRevision = (body: Record<string, unknown>) => post<Revision>(`${P}/revisions`, body);
export const compensationRevisionAction = (id: string, action: RevisionAction, body: { note?: string }) =>
  post<Revision>(`${P}/revisions/${seg(id)}/${action}`, body);

export const compKeys = {
  components: (org: string | null) => ["hrms", "comp-components", orgKey(org)] as const,
  structures: (org: string | null) => ["hrms", "comp-structures", orgKey(org)] as const,
  assignments: (org: string | null) => ["hrms", "comp-assignments", orgKey(org)] as const,
  cycles: (org: string | null) => ["hrms", "comp-cycles", orgKey(org)] as const,
  revisions: (org: string | null, status: string) => ["hrms", "comp-revisions", orgKey(org), { status }] as const,
};

export type CompChange = "revision" | "assignment" | "structure" | "component" | "cycle";

/**
 * What a change makes stale: a revision's action or an assignment writes the employee's salary (and a
 * bonus becomes a payroll adjustment), so the employee lists and the adjustments go with the revisions.
 */
export function compStale(change: CompChange): string[] {
  const salary = ["comp-revisions", "comp-cycles", "employees", "employee", "payroll-adjustments"];
  const map: Record<CompChange, string[]> = {
    revision: salary,
    assignment: [...salary, "comp-assignments"],
    structure: ["comp-structures"],
    component: ["comp-components", "comp-structures"],
    cycle: ["comp-cycles", "comp-revisions"],
  };
  return map[change];
}

export const refreshComp = (qc: QueryClient, change: CompChange) => {
  const names = compStale(change);
  return qc.invalidateQueries({ predicate: (q) => q.queryKey[0] === "hrms" && names.includes(String(q.queryKey[1])) });
};
