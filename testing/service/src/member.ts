// The check most area routes open with: a signed-in member of the request's organisation whose
// role carries the area's permission. Answers 401/403 itself and returns undefined then.
import type { Ctx, Reply, Request } from "./context.ts";
import { membershipOf, type User } from "./store.ts";
import { permits } from "./routes/projects.ts";

export function memberWith(ctx: Ctx, req: Request, res: Reply, permission: string): { user: User; orgId: string; perms: string[] } | undefined {
  const user = ctx.auth.require(req, res);
  if (!user) return;
  const orgId = ctx.auth.org(req, user);
  const m = orgId ? membershipOf(ctx.store, orgId, user.id) : undefined;
  if (!orgId || !m) return void res.error(403, "You are not a member of this organisation", "FORBIDDEN");
  const perms = ctx.store.roles.get(m.roleId)?.permissions ?? [];
  if (!permits(perms, permission)) return void res.error(403, "Insufficient permissions", "FORBIDDEN");
  return { user, orgId, perms };
}
