// Channel lists of the selected organisation, new channels, and direct conversations (found or
// created). Channel roles ("owner", "moderator", "member") decide who may moderate messages.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, type Channel, type Store } from "../store.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { canAny, grants } from "../permissions.ts";
import { auditOrg } from "../org-access.ts";

export type ChannelRole = "owner" | "moderator" | "member";

export function creatorOf(c: Channel): string {
  return c.createdBy ?? c.memberIds[0] ?? "";
}

export function channelRole(c: Channel, userId: string): ChannelRole | null {
  if (!c.memberIds.includes(userId)) return null;
  return c.roles?.[userId] ?? (userId === creatorOf(c) ? "owner" : "member");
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
    // The caller's channels and conversations, and every other channel of the organisation their role
    // may edit or delete (organisation administration lists those too); others' direct ones never.
    const list = [...ctx.store.channels.values()].filter(
      (c) => c.organisationId === orgId && (c.memberIds.includes(user.id) || (c.type !== "direct" && administers(c, user.id))),
    );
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
    const workspaceId =
      typeof b.workspaceId === "string" && ctx.store.workspaces.get(b.workspaceId)?.organisationId === orgId
        ? b.workspaceId
        : ([...ctx.store.workspaces.values()].find((w) => w.organisationId === orgId)?.id ?? "");
    const at = now();
    const ch: Channel = { id: newId(), organisationId: orgId, workspaceId, name, type, memberIds: members, createdAt: at, updatedAt: at, createdBy: user.id };
    ctx.store.channels.set(ch.id, ch);
    auditOrg(ctx, orgId, user.id, "channel.created", ch.name, { type: "channel", id: ch.id });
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
    if (!Array.isArray(ids) || !ids.length || !ids.every((x) => typeof x === "string"))
      return res.error(400, ["memberIds must be a non-empty list of user ids"], "VALIDATION_ERROR");
    const members = [...new Set([user.id, ...(ids as string[])])].sort();
    if (!members.every((uid) => isMember(orgId, uid))) return res.error(404, "User not found", "NOT_FOUND");
    const same = (c: Channel) => c.type === "direct" && c.organisationId === orgId && [...c.memberIds].sort().join(",") === members.join(",");
    const found = [...ctx.store.channels.values()].find(same);
    if (found) return res.json(channelView(found));
    const names = members.map((id) => ctx.store.users.get(id)?.firstName ?? "").filter(Boolean);
    const workspaceId = [...ctx.store.workspaces.values()].find((w) => w.organisationId === orgId)?.id ?? "";
    const at = now();
    const ch: Channel = {
      id: newId(),
      organisationId: orgId,
      workspaceId,
      name: names.join(", "),
      type: "direct",
      memberIds: members,
      createdAt: at,
      updatedAt: at,
      createdBy: user.id,
    };
    ctx.store.channels.set(ch.id, ch);
    realtimeOf(ctx).emit("channel.created", channelView(ch), channelRooms(ch).slice(1));
    res.json(channelView(ch), 201);
  });

  // ---- managing a channel -------------------------------------------------------------------

  type Found = { user: { id: string }; ch: Channel };
  const managed = (
    req: Parameters<typeof ctx.auth.require>[0],
    res: Parameters<typeof ctx.auth.require>[1],
    need: "manage" | "delete" | "moderate" | "add",
  ): Found | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const ch = ctx.store.channels.get(req.params.id ?? "");
    if (!ch || ch.type === "direct" || !ch.memberIds.includes(user.id)) {
      res.error(404, "Channel not found", "NOT_FOUND");
      return undefined;
    }
    if (!mayDo(ctx.store, ch, user.id, need)) {
      res.error(403, "You do not have permission to change this channel", "FORBIDDEN");
      return undefined;
    }
    return { user, ch };
  };
  const memberIdsOf = (orgId: string, raw: unknown): string[] | null =>
    Array.isArray(raw) && raw.every((x) => typeof x === "string" && isMember(orgId, x)) ? [...new Set(raw as string[])] : null;
  const changed = (ch: Channel, event: string, rooms = channelRooms(ch)) => {
    ch.updatedAt = now();
    realtimeOf(ctx).emit(event, channelView(ch), rooms);
  };

  // Organisation administration renames channels and changes their visibility: the right reaches a
  // channel through the role's data scopes (its owner and moderators are the channel's actors).
  const EDIT = ["collaboration.channel.manage", "collaboration.channel.create"];
  const DELETE = ["collaboration.channel.delete"];
  const administered = (req: Request, res: Reply, wanted: readonly string[], actors: (c: Channel) => string[]): Found | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const ch = ctx.store.channels.get(req.params.id ?? "");
    if (!ch || ch.type === "direct" || !isMember(ch.organisationId, user.id)) return void res.error(404, "Channel not found", "NOT_FOUND");
    if (canAny(ctx.store, ch.organisationId, user.id, wanted, { actorIds: actors(ch) })) return { user, ch };
    if (!ch.memberIds.includes(user.id)) return void res.error(404, "Channel not found", "NOT_FOUND");
    return void res.error(403, "You do not have permission to change this channel", "FORBIDDEN");
  };
  const stewards = (c: Channel) => c.memberIds.filter((id) => channelRole(c, id) === "owner" || channelRole(c, id) === "moderator");
  const administers = (c: Channel, uid: string) =>
    canAny(ctx.store, c.organisationId, uid, EDIT, { actorIds: stewards(c) }) || canAny(ctx.store, c.organisationId, uid, DELETE, { actorIds: [creatorOf(c)] });

  r.patch("/channels/:id", (req, res) => {
    const f = administered(req, res, EDIT, stewards);
    if (!f) return;
    const b = req.body ?? {};
    const name = b.name === undefined ? f.ch.name : typeof b.name === "string" ? b.name.trim() : "";
    if (!name) return res.error(400, ["name should not be empty"], "VALIDATION_ERROR");
    if (b.type !== undefined && b.type !== "public" && b.type !== "private")
      return res.error(400, ["type must be one of: public, private"], "VALIDATION_ERROR");
    f.ch.name = name;
    if (b.type) f.ch.type = b.type;
    auditOrg(ctx, f.ch.organisationId, f.user.id, "channel.updated", f.ch.name, { type: "channel", id: f.ch.id });
    changed(f.ch, "channel.updated");
    res.json(channelView(f.ch));
  });

  // The full member list; the creator always stays.
  r.put("/channels/:id/members", (req, res) => {
    const f = managed(req, res, "manage");
    if (!f) return;
    const ids = memberIdsOf(f.ch.organisationId, req.body?.memberIds);
    if (!ids) return res.error(400, ["memberIds must be a list of organisation members"], "VALIDATION_ERROR");
    const before = channelRooms(f.ch);
    const creator = creatorOf(f.ch);
    f.ch.memberIds = [...new Set([creator, ...ids])];
    changed(f.ch, "channel.members_updated", [...new Set([...before, ...channelRooms(f.ch)])]);
    res.json(channelView(f.ch));
  });

  r.post("/channels/:id/members", (req, res) => {
    const f = managed(req, res, "add");
    if (!f) return;
    const ids = memberIdsOf(f.ch.organisationId, req.body?.memberIds);
    if (!ids || ids.length === 0) return res.error(400, ["memberIds must be a non-empty list of organisation members"], "VALIDATION_ERROR");
    f.ch.memberIds = [...new Set([...f.ch.memberIds, ...ids])];
    changed(f.ch, "channel.members_updated");
    res.json(channelView(f.ch));
  });

  r.delete("/channels/:id", (req, res) => {
    const f = administered(req, res, DELETE, (c) => [creatorOf(c)]);
    if (!f) return;
    const rooms = channelRooms(f.ch);
    ctx.store.channels.delete(f.ch.id);
    auditOrg(ctx, f.ch.organisationId, f.user.id, "channel.deleted", f.ch.name, { type: "channel", id: f.ch.id });
    realtimeOf(ctx).emit("channel.deleted", { id: f.ch.id }, rooms);
    res.json({ id: f.ch.id });
  });

  r.post("/channels/:id/moderators", (req, res) => {
    const f = managed(req, res, "moderate");
    if (!f) return;
    const uid = String(req.body?.userId ?? "");
    if (!f.ch.memberIds.includes(uid) || uid === creatorOf(f.ch)) return res.error(400, "Only a member other than the owner can be a moderator", "BAD_REQUEST");
    f.ch.roles = { ...f.ch.roles, [uid]: "moderator" };
    changed(f.ch, "channel.members_updated");
    res.json(channelView(f.ch));
  });

  r.delete("/channels/:id/moderators/:userId", (req, res) => {
    const f = managed(req, res, "moderate");
    if (!f) return;
    const { [req.params.userId ?? ""]: _gone, ...rest } = f.ch.roles ?? {};
    f.ch.roles = rest;
    changed(f.ch, "channel.members_updated");
    res.json(channelView(f.ch));
  });
}

/**
 * Who may do what to a channel: owners and moderators holding the manage permission edit it;
 * only owners holding the delete permission delete it; owners make and unmake moderators; any
 * member who may view channels adds participants.
 */
export function mayDo(store: Store, ch: Channel, userId: string, what: "manage" | "delete" | "moderate" | "add"): boolean {
  const role = channelRole(ch, userId);
  if (!role) return false;
  const has = (p: string) => grants(store, ch.organisationId, userId, p);
  switch (what) {
    case "manage":
      return (role === "owner" || role === "moderator") && has("collaboration.channel.manage");
    case "delete":
      return role === "owner" && has("collaboration.channel.delete");
    case "moderate":
      return role === "owner" && has("collaboration.channel.manage");
    case "add":
      return has("collaboration.channel.view");
  }
}
