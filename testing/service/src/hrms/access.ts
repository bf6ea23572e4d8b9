// Who may do what in HR: the caller of the selected organisation, the permission a route wants
// (refused with 403 in the service's shape), and the "hrms" data scope that narrows which employee
// records the caller reaches (organisation, department, team, own).
import type { Ctx, Reply, Request } from "../context.ts";
import { grants } from "../permissions.ts";
import { membershipOf, type DataScope, type Role, type User } from "../store.ts";
import type { Employee, HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface HrCaller {
  user: User;
  orgId: string;
  role: Role | undefined;
  /** The caller's own employee record in this organisation, when there is one. */
  self: Employee | undefined;
  /** Data scopes of the role that apply to HR; empty when none narrows the records. */
  scopes: DataScope[];
  /** Whether the role reaches every record of the organisation. */
  everyone: boolean;
}

export const refuse = (res: Reply) => res.error(403, "Insufficient permissions", "FORBIDDEN");

/** Whether the caller holds a permission (a super administrator holds all). */
export function holds(ctx: Ctx, c: HrCaller, wanted: string): boolean {
  return !!c.role?.isSuperAdmin || grants(ctx.store, c.orgId, c.user.id, wanted);
}

/** Any permission of the HR module, as the hub asks for its overview. */
export function holdsAnyHr(c: HrCaller): boolean {
  const r = c.role;
  if (!r) return false;
  return r.isSuperAdmin || r.permissions.some((g) => g === "*" || g.startsWith("hrms."));
}

/**
 * The member of the selected organisation, holding any of `wanted` (none: any member); answers
 * 401/403 itself otherwise.
 */
export function hrCaller(ctx: Ctx, req: Request, res: Reply, ...wanted: string[]): HrCaller | undefined {
  const user = ctx.auth.require(req, res);
  if (!user) return undefined;
  const orgId = ctx.auth.org(req, user);
  const m = orgId ? membershipOf(ctx.store, orgId, user.id) : undefined;
  if (!orgId || !m) {
    res.error(403, "Select an organisation you belong to", "FORBIDDEN");
    return undefined;
  }
  const role = ctx.store.roles.get(m.roleId);
  const scopes = (role?.dataScopes ?? []).filter((s) => s.module === "*" || s.module === "hrms");
  const c: HrCaller = {
    user,
    orgId,
    role,
    self: hrData(ctx).employees.find((e) => e.organisationId === orgId && e.userId === user.id),
    scopes,
    everyone: !!role?.isSuperAdmin || scopes.length === 0 || scopes.some((s) => s.scope === "organisation"),
  };
  if (wanted.length && !wanted.some((w) => holds(ctx, c, w))) {
    refuse(res);
    return undefined;
  }
  return c;
}

/** Whether a record of the caller's organisation lies inside the caller's data scope. */
export function reaches(d: HrData, c: HrCaller, e: Employee): boolean {
  if (e.organisationId !== c.orgId) return false;
  if (c.everyone) return true;
  const mine = c.self?.id;
  return c.scopes.some((s) => {
    switch (s.scope) {
      case "own":
      case "assigned":
        return !!mine && e.id === mine;
      case "team":
        // The caller and everyone reporting to the caller, however far down.
        return !!mine && (e.id === mine || reportsTo(d, e, mine));
      case "department": {
        const dept = s.scopeValue ?? c.self?.departmentId;
        return !!dept && e.departmentId === dept;
      }
      default:
        return false;
    }
  });
}

function reportsTo(d: HrData, e: Employee, managerId: string): boolean {
  const seen = new Set<string>();
  for (let cur = e.managerEmployeeId; cur && !seen.has(cur);) {
    if (cur === managerId) return true;
    seen.add(cur);
    cur = d.employees.find((x) => x.id === cur)?.managerEmployeeId ?? null;
  }
  return false;
}

/** The caller's organisation's employees inside the caller's scope. */
export const reachable = (d: HrData, c: HrCaller) => d.employees.filter((e) => reaches(d, c, e));

/** Whether the employee of that id lies inside the caller's scope (an unknown id does not). */
export function reachesId(d: HrData, c: HrCaller, employeeId: unknown): boolean {
  const e = d.employees.find((x) => x.id === employeeId);
  return !!e && reaches(d, c, e);
}
