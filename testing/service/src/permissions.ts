// Organisation permissions: what a member's role grants.
import { membershipOf, type Store } from "./store.ts";

/** Whether the user's organisation role grants a permission ("a.*" and "*" cover deeper names). */
export function grants(store: Store, orgId: string, userId: string, wanted: string): boolean {
  const m = membershipOf(store, orgId, userId);
  const role = m ? store.roles.get(m.roleId) : undefined;
  if (!role) return false;
  if (role.isSuperAdmin) return true;
  const w = wanted.split(".");
  return role.permissions.some((granted) => {
    if (granted === "*" || granted === wanted) return true;
    const g = granted.split(".");
    if (g.length > w.length) return false;
    if (g.length < w.length && g[g.length - 1] !== "*") return false;
    return g.every((seg, i) => seg === "*" || seg === w[i]);
  });
}

/**
 * The check a request without a record in view gets: the role grants one of `wanted`, or holds an
 * organisation-wide data scope over its module (such a scope passes the module's checks).
 */
export function allowsAny(store: Store, orgId: string, userId: string, wanted: readonly string[]): boolean {
  const m = membershipOf(store, orgId, userId);
  const role = m ? store.roles.get(m.roleId) : undefined;
  if (!role) return false;
  return wanted.some(
    (w) => grants(store, orgId, userId, w) || role.dataScopes.some((s) => s.scope === "organisation" && (s.module === "*" || s.module === w.split(".")[0])),
  );
}

/** Who is tied to one record, for the scoped check (owners, assignees, the record's organisation). */
export interface ScopeContext {
  resourceOrganisationId?: string;
  actorIds?: readonly string[];
  teamMemberIds?: readonly string[];
  resourceDepartmentId?: string;
  departmentMemberIds?: readonly string[];
}

/**
 * The check a request about one record gets: the role grants `wanted` and its data scopes reach the
 * record. An organisation-wide scope over the module passes on its own; a role without scopes
 * follows its permissions; otherwise one of the module's scopes must reach the record.
 */
export function can(store: Store, orgId: string, userId: string, wanted: string, c: ScopeContext = {}): boolean {
  const m = membershipOf(store, orgId, userId);
  const role = m ? store.roles.get(m.roleId) : undefined;
  if (!role) return false;
  if (role.isSuperAdmin) return true;
  if (c.resourceOrganisationId !== undefined && c.resourceOrganisationId !== orgId) return false;
  const held = grants(store, orgId, userId, wanted);
  const module = wanted.split(".")[0];
  const scopes = role.dataScopes.filter((s) => s.module === "*" || s.module === module);
  if (scopes.some((s) => s.scope === "organisation")) return true;
  if (!held) return false;
  if (role.dataScopes.length === 0 || scopes.length === 0) return true;
  const actors = c.actorIds ?? [];
  const shares = (a: readonly string[] | undefined) => !!a && a.some((x) => actors.includes(x));
  return scopes.some((s) => {
    if (s.scope === "own" || s.scope === "assigned") return actors.includes(userId);
    if (s.scope === "team") return shares(c.teamMemberIds);
    if (s.scope === "department") return (!!s.scopeValue && s.scopeValue === c.resourceDepartmentId) || shares(c.departmentMemberIds);
    return false;
  });
}

/** `can` for any of `wanted`. */
export function canAny(store: Store, orgId: string, userId: string, wanted: readonly string[], c: ScopeContext = {}): boolean {
  return wanted.some((w) => can(store, orgId, userId, w, c));
}
