// Channel lists of the selected organisation, new channels, and direct conversations (found or
// created). Channel roles ("owner", "moderator", "member") decide who may moderate messages.
import type { Ctx } from "../context.ts";
import { membershipOf, newId, now, type Channel, type Store } from "../store.ts";
import { realtimeOf } from "./realtime.ts";

export type ChannelRole = "owner" | "moderator" | "member";

export function creatorOf(c: Channel): string {
  return c.createdBy ?? c.memberIds[0] ?? "";
}

export function channelRole(c: Channel, userId: string): ChannelRole | null {
  if (!c.memberIds.includes(userId)) return null;
  return c.roles?.[userId] ?? (userId === creatorOf(c) ? "owner" : "member");
}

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

export function channelView(c: Channel) {
  return {
    id: c.id,
    name: c.name,
    type: c.type,
    workspaceId: c.workspaceId,
    createdBy: creatorOf(c),
    memberIds: c.memberIds,
    members: c.memberIds.map((userId) => ({ id: `${c.id}:${userId}`, userId, role: channelRole(c, userId) })),
    createdAt: c.createdAt,
    updatedAt: c.updatedAt ?? c.createdAt,
  };
}

/** Rooms that should hear about a channel (its room, and the organisation or each member). */
export function channelRooms(ch: Channel): string[] {
  const rooms = ["channel:" + ch.id];
  if (ch.type === "public") rooms.push("organisation:" + ch.organisationId);
  else for (const id of ch.memberIds) rooms.push("user:" + id);
  return rooms;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const isMember = (orgId: string, uid: string) => !!membershipOf(ctx.store, orgId, uid);

  r.get("/channels", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const orgId = ctx.auth.org(req, user);
    if (!orgId) return res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    const list = [...ctx.store.channels.values()].filter((c) => c.organisationId === orgId && c.memberIds.includes(user.id));
    res.json(list.sort((a, b) => a.createdAt.localeCompare(b.createdAt)).map(channelView));
  });

  r.post("/channels", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const orgId = ctx.auth.org(req, user);
    if (!orgId) return res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    if (!grants(ctx.store, orgId, user.id, "collaboration.channel.create")) return res.error(403, "You do not have permission to create channels", "FORBIDDEN");
    const b = req.body ?? {};
    const name = typeof b.name === "string" ? b.name.trim() : "";
    const type = b.type === undefined ? "public" : b.type;
    const ids: unknown = b.memberIds ?? [];
    if (!name) return res.error(400, ["name should not be empty"], "VALIDATION_ERROR");
    if (type !== "public" && type !== "private") return res.error(400, ["type must be one of: public, private"], "VALIDATION_ERROR");
    if (!Array.isArray(ids) || !ids.every((x) => typeof x === "string")) return res.error(400, ["memberIds must be a list of user ids"], "VALIDATION_ERROR");
    const members = [...new Set([user.id, ...(ids as string[])])];
    if (!members.every((uid) => isMember(orgId, uid))) return res.error(404, "User not found", "NOT_FOUND");
    const workspaceId = typeof b.workspaceId === "string" && ctx.store.workspaces.get(b.workspaceId)?.organisationId === orgId
      ? b.workspaceId
      : [...ctx.store.workspaces.values()].find((w) => w.organisationId === orgId)?.id ?? "";
    const at = now();
    const ch: Channel = { id: newId(), organisationId: orgId, workspaceId, name, type, memberIds: members, createdAt: at, updatedAt: at, createdBy: user.id };
    ctx.store.channels.set(ch.id, ch);
    realtimeOf(ctx).emit("channel.created", channelView(ch), channelRooms(ch).slice(1));
    res.json(channelView(ch), 201);
  });

  // The same set of people always gets the same conversation.
  r.post("/channels/direct", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const orgId = ctx.auth.org(req, user);
    if (!orgId) return res.error(403, "You are not a member of this organisation", "FORBIDDEN");
    const ids: unknown = req.body?.memberIds;
    if (!Array.isArray(ids) || !ids.length || !ids.every((x) => typeof x === "string")) return res.error(400, ["memberIds must be a non-empty list of user ids"], "VALIDATION_ERROR");
    const members = [...new Set([user.id, ...(ids as string[])])].sort();
    if (!members.every((uid) => isMember(orgId, uid))) return res.error(404, "User not found", "NOT_FOUND");
    const same = (c: Channel) => c.type === "direct" && c.organisationId === orgId && [...c.memberIds].sort().join(",") === members.join(",");
    const found = [...ctx.store.channels.values()].find(same);
    if (found) return res.json(channelView(found));
    const names = members.map((id) => ctx.store.users.get(id)?.firstName ?? "").filter(Boolean);
    const workspaceId = [...ctx.store.workspaces.values()].find((w) => w.organisationId === orgId)?.id ?? "";
    const at = now();
    const ch: Channel = { id: newId(), organisationId: orgId, workspaceId, name: names.join(", "), type: "direct", memberIds: members, createdAt: at, updatedAt: at, createdBy: user.id };
    ctx.store.channels.set(ch.id, ch);
    realtimeOf(ctx).emit("channel.created", channelView(ch), channelRooms(ch).slice(1));
    res.json(channelView(ch), 201);
  });
}
