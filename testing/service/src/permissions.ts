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
