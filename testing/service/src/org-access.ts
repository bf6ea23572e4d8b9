// What the organisation routes share: the caller and the organisation of the path, the rights
// check of the administration routes, and the traces a change leaves (a realtime "sync" to the
// organisation's members and an audit event).
import type { Ctx, Reply, Request } from "./context.ts";
import { allowsAny } from "./permissions.ts";
import { membershipOf, newId, now, type Organisation, type User } from "./store.ts";
import { realtimeOf } from "./realtime/hub.ts";
import { homeData } from "./home-store.ts";

export interface OrgCaller {
  user: User;
  org: Organisation;
}

/** The caller and the organisation of the path (`:id`), or an answer already sent (401, 404, 403). */
export function orgMember(ctx: Ctx, req: Request, res: Reply): OrgCaller | undefined {
  const user = ctx.auth.require(req, res);
  if (!user) return undefined;
  const org = ctx.store.organisations.get(req.params.id ?? "");
  if (!org) return void res.error(404, "Organisation not found", "NOT_FOUND");
  if (!membershipOf(ctx.store, org.id, user.id)) return void res.error(403, "You are not a member of this organisation", "FORBIDDEN");
  return { user, org };
}

/** Same, and the caller's role must grant one of `wanted` (403 in the service's shape otherwise). */
export function orgRight(ctx: Ctx, req: Request, res: Reply, wanted: readonly string[]): OrgCaller | undefined {
  const ok = orgMember(ctx, req, res);
  if (!ok) return undefined;
  if (!allowsAny(ctx.store, ok.org.id, ok.user.id, wanted))
    return void res.error(403, `Insufficient permissions: requires ${wanted.join(" or ")}`, "FORBIDDEN");
  return ok;
}

/** Tells the organisation's open apps what went stale (the tag's family names the cached lists). */
export function syncOrg(ctx: Ctx, orgId: string, tag: string, resourceId: string | null = null): void {
  realtimeOf(ctx).emit("sync", { tag, resourceId }, "organisation:" + orgId);
}

/** An administrative change in the organisation's workspace events, newest first. */
export function auditOrg(
  ctx: Ctx,
  orgId: string,
  actorId: string | null,
  type: string,
  subject: string,
  resource: { type: string; id: string },
  payload: Record<string, unknown> = {},
): void {
  const at = now();
  homeData(ctx).audit.unshift({
    id: newId(),
    organisationId: orgId,
    eventType: `corvanta.${type}`,
    subject,
    actorId,
    resourceType: resource.type,
    resourceId: resource.id,
    payload,
    timestamp: at,
    storedAt: at,
  });
}

/** One administrative change as the organisation's admin action log keeps it. */
export interface AdminAction {
  id: string;
  organisationId: string;
  createdAt: string;
  userId: string | null;
  /** Dotted; the first part is the area ("role", "member", "mfa_policy", …). */
  action: string;
  resourceType: string;
  resourceId: string | null;
  ipAddress: string | null;
  userAgent: string | null;
  details: Record<string, unknown>;
}

/** The admin action log of every organisation, newest first (rebuilt empty on reset). */
export function adminActions(ctx: Ctx): AdminAction[] {
  let list = ctx.store.ext.get("admin-actions") as AdminAction[] | undefined;
  if (!list) ctx.store.ext.set("admin-actions", (list = []));
  return list;
}

/** Records an administrative change with the caller, and the address and client the request came from. */
export function adminAction(
  ctx: Ctx,
  req: Request,
  caller: OrgCaller,
  action: string,
  resource: { type: string; id: string | null },
  details: Record<string, unknown> = {},
): void {
  const agent = req.headers["user-agent"];
  adminActions(ctx).unshift({
    id: newId(),
    organisationId: caller.org.id,
    createdAt: now(),
    userId: caller.user.id,
    action,
    resourceType: resource.type,
    resourceId: resource.id,
    ipAddress: req.node.socket.remoteAddress?.replace(/^::ffff:/, "") ?? null,
    userAgent: typeof agent === "string" && agent ? agent : null,
    details,
  });
}
