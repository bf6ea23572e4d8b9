// HR changes: every one tells the organisation's room with a `sync` whose tag begins with "hrms"
// (the interface refreshes its HR lists on it), and HR modules that react to employees (onboarding,
// automation rules, approvals) hook in here rather than into the employee routes.
import type { Ctx } from "../context.ts";
import { syncOrg } from "../org-access.ts";
import type { Employee } from "./records.ts";

export type EmployeeEventType =
  "employee.created" | "employee.updated" | "employee.activated" | "employee.deactivated" | "employee.terminated" | "employee.invited";

export interface EmployeeEvent {
  type: EmployeeEventType;
  orgId: string;
  employee: Employee;
  actorId: string | null;
  /** Set on creation for existing staff: no onboarding or other lifecycle automation. */
  suppressLifecycleAutomation?: boolean;
}

type Hook = (e: EmployeeEvent) => void;
// Hooks are added once at start-up and outlive resets.
const hooks = new WeakMap<Ctx, Hook[]>();

export function onEmployeeEvent(ctx: Ctx, hook: Hook): void {
  hooks.set(ctx, [...(hooks.get(ctx) ?? []), hook]);
}

/** Tells the organisation that HR data changed; `tag` follows "hrms." (e.g. "department.deleted"). */
export function hrChanged(ctx: Ctx, orgId: string, tag: string, resourceId: string | null = null): void {
  syncOrg(ctx, orgId, `hrms.${tag}`, resourceId);
}

/** Runs the hooks, then tells the organisation. */
export function employeeEvent(ctx: Ctx, e: EmployeeEvent): void {
  for (const hook of hooks.get(ctx) ?? []) hook(e);
  hrChanged(ctx, e.orgId, e.type, e.employee.id);
}
