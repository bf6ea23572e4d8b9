// The places on the employee views that the personal records fill (addresses, family, education,
// experience, bank, statutory, skills) and the self-service "Edit my details" dialog. A module that
// keeps those records registers its pieces here; until it does, the views leave them out.
import type { ComponentType } from "react";
import type { Employee, EmployeeProfile } from "./types";

export type RecordSectionId = "bank" | "statutory" | "family" | "education" | "experience" | "addresses" | "contacts" | "skills";

export interface RecordSectionProps {
  employee: Employee;
  profile: EmployeeProfile;
  /** Whether the viewer may add, edit and delete these records (see `canEditRecords`). */
  canEdit: boolean;
  /** The view shows something else when there are no records (the record's own emergency contact). */
  hideEmpty?: boolean;
}

export interface EditMyDetailsProps {
  employee: Employee;
  onClose(): void;
}

const sections = new Map<RecordSectionId, ComponentType<RecordSectionProps>>();
let editMine: ComponentType<EditMyDetailsProps> | null = null;

export function registerRecordSection(id: RecordSectionId, view: ComponentType<RecordSectionProps>): void {
  sections.set(id, view);
}
export const recordSection = (id: RecordSectionId) => sections.get(id) ?? null;

export function registerEditMyDetails(view: ComponentType<EditMyDetailsProps>): void {
  editMine = view;
}
export const editMyDetailsView = () => editMine;

/**
 * Who may change an employee's personal records: the employee himself, an HR editor and a payroll
 * manager.
 */
export function canEditRecords(e: Pick<Employee, "userId">, me: string | null | undefined, holds: (permission: string) => boolean): boolean {
  return (!!me && e.userId === me) || holds("hrms.employee.edit") || holds("hrms.payroll.manage");
}
