// What the lifecycle modules (preboarding, onboarding, probation, offboarding, alumni) share: which
// records a caller sees, calendar days on the organisation's calendar, the record a route names,
// and the names an answer carries.
import type { Ctx, Reply } from "../context.ts";
import { reachesId, type HrCaller } from "./access.ts";
import { orgDay } from "./day.ts";
export { addDays } from "./day.ts";
import type { Employee, HrData, LifecycleCase, LifecycleRecord } from "./records.ts";
import { hrData } from "./store.ts";

/** A case without an employee yet is the organisation's; one with an employee follows the scope. */
export const visibleCase = (d: HrData, c: HrCaller, x: LifecycleCase) =>
  x.organisationId === c.orgId && (x.employeeId ? reachesId(d, c, x.employeeId) : c.everyone);

export const DAY_RE = /^\d{4}-\d{2}-\d{2}$/;
export const isDay = (v: unknown): v is string => typeof v === "string" && DAY_RE.test(v) && !Number.isNaN(Date.parse(v));

export const today = (ctx: Ctx, orgId: string) => orgDay(ctx, orgId);

/** The record of `list` the route names, visible to the caller; answers 404 itself otherwise. */
export function caseOf<T extends LifecycleCase>(ctx: Ctx, c: HrCaller, res: Reply, list: T[], id: string | undefined, what: string): T | undefined {
  const x = list.find((y) => y.id === id);
  if (!x || !visibleCase(hrData(ctx), c, x)) {
    res.error(404, `${what} not found`, "NOT_FOUND");
    return undefined;
  }
  return x;
}

export const taskOf = (x: LifecycleRecord, res: Reply, id: string | undefined) => {
  const t = x.tasks.find((y) => y.id === id);
  if (!t) res.error(404, "Task not found", "NOT_FOUND");
  return t;
};

export const employeeOf = (d: HrData, id: unknown): Employee | undefined => (typeof id === "string" ? d.employees.find((e) => e.id === id) : undefined);

/** The names an answer gives with the record's employee. */
export function employeeRef(d: HrData, id: unknown) {
  const e = employeeOf(d, id);
  if (!e) return null;
  return {
    id: e.id,
    userId: e.userId,
    firstName: e.firstName,
    lastName: e.lastName,
    employeeNumber: e.employeeNumber,
    workEmail: e.workEmail,
    personalEmail: e.personalEmail,
    phone: e.phone,
    joiningDate: e.joiningDate,
    status: e.status,
    departmentName: d.departments.find((x) => x.id === e.departmentId)?.name ?? null,
    designationName: d.designations.find((x) => x.id === e.designationId)?.title ?? null,
  };
}

export const text = (v: unknown): string | null => (typeof v === "string" && v.trim() ? v.trim() : null);

export const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
