// The catalogues' rules: dialog bodies, the pages' filters, selection over the current page, and
// which selected entries may go.
import { withinLastDays } from "@/api/timezone";
import { assignedCount, assignedEmployees, type CatalogueKind } from "../kit/assigned";
import { designationTitle } from "../kit/records";
import type { Department, Designation, Employee } from "../kit/types";

export interface DepartmentDraft {
  name: string;
  description: string;
  isActive: boolean;
}
export interface DesignationDraft {
  title: string;
  departmentId: string;
  level: string;
  isActive: boolean;
}

export function departmentBody(d: DepartmentDraft, editing: boolean): Record<string, unknown> {
  const description = d.description.trim();
  if (editing) return { name: d.name.trim(), description: description || null, isActive: d.isActive };
  return description ? { name: d.name.trim(), description } : { name: d.name.trim() };
}

export function designationBody(d: DesignationDraft, editing: boolean): Record<string, unknown> {
  const title = d.title.trim();
  const level = d.level.trim();
  if (editing) return { title, level: level || null, departmentId: d.departmentId || null, isActive: d.isActive };
  const b: Record<string, unknown> = {};
  if (title) b.title = title;
  if (level) b.level = level;
  if (d.departmentId) b.departmentId = d.departmentId;
  return b;
}

export type Entry = (Department | Designation) & { id: string };
export const entryName = (kind: CatalogueKind, e: Entry) => (kind === "department" ? (e as Department).name : designationTitle(e as Designation));

export interface CatalogueFilters {
  search: string;
  status: "all" | "active" | "inactive";
  created: 0 | 7 | 30 | 90;
  departmentId: string;
}

/** The page's rows after search, status, creation date and (designations) department. */
export function filterEntries(kind: CatalogueKind, entries: readonly Entry[], f: CatalogueFilters, now: Date, zone: string | null): Entry[] {
  const q = f.search.trim().toLowerCase();
  return entries.filter((e) => {
    if (q && !entryName(kind, e).toLowerCase().includes(q)) return false;
    const active = e.isActive !== false;
    if (f.status === "active" && !active) return false;
    if (f.status === "inactive" && active) return false;
    if (f.created && !withinLastDays(e.createdAt, f.created, now, zone)) return false;
    if (kind === "designation" && f.departmentId && (e as Designation).departmentId !== f.departmentId) return false;
    return true;
  });
}

/** "Select all" toggles the rows of the current page only. */
export function toggleAll(selected: ReadonlySet<string>, pageIds: readonly string[]): Set<string> {
  const all = pageIds.length > 0 && pageIds.every((id) => selected.has(id));
  const next = new Set(selected);
  for (const id of pageIds)
    if (all) next.delete(id);
    else next.add(id);
  return next;
}

/** Selections of entries no longer listed are dropped. */
export function keepListed(selected: ReadonlySet<string>, listed: readonly { id: string }[]): Set<string> {
  const ids = new Set(listed.map((e) => e.id));
  return new Set([...selected].filter((id) => ids.has(id)));
}

export const employeeCount = (kind: CatalogueKind, e: Entry, employees: readonly Employee[]) =>
  assignedCount(e.memberCount, assignedEmployees(employees, kind, e.id));

/** The selected entries split into those free to delete and those still held by employees. */
export function splitForDelete(kind: CatalogueKind, selected: readonly Entry[], employees: readonly Employee[]) {
  const free: Entry[] = [];
  const held: Array<{ entry: Entry; count: number }> = [];
  for (const e of selected) {
    const count = employeeCount(kind, e, employees);
    if (count > 0) held.push({ entry: e, count });
    else free.push(e);
  }
  return { free, held };
}
