// Who still holds a department or designation, and the texts of the "Cannot delete" dialogs.
import { effectiveStatus, fullName } from "./records";
import type { Employee } from "./types";

export type CatalogueKind = "department" | "designation";

/** The non-terminated employees holding the entry. */
export function assignedEmployees(employees: readonly Employee[], kind: CatalogueKind, id: string): Employee[] {
  return employees.filter((e) => (kind === "department" ? e.departmentId : e.designationId) === id && effectiveStatus(e) !== "terminated");
}

/** `memberCount` when the service sends it, else the employees found holding the entry. */
export const assignedCount = (memberCount: number | null | undefined, assigned: readonly Employee[]) =>
  typeof memberCount === "number" ? memberCount : assigned.length;

export const employeeLabel = (e: Employee) => fullName(e) || e.workEmail || e.id;

export function cannotDeleteText(name: string, count: number): string {
  return `"${name}" is assigned to ${count} employee(s). Reassign them before deleting it.`;
}

export function cannotDeleteManyText(kind: CatalogueKind, count: number): string {
  return `${count} selected ${kind}${count === 1 ? " has" : "s have"} assigned employees. Reassign them before deleting.`;
}
