// Chat messages: sending, reading a channel's pages, editing, deleting and reactions. Every change
// is pushed to the channel's rooms over the realtime namespace.
import type { Ctx, Reply, Request } from "../context.ts";
import { findUserByEmail, membershipOf, newId, now, type Channel, type User } from "../store.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { channelRole, channelRooms } from "./channels.ts";
import { grants } from "../permissions.ts";
import { expirePins } from "./chat-pins.ts";
import { noteReply, withThreads } from "./chat-threads.ts";
import { messagesOf, pageOf, type Message } from "../messages-store.ts";
import { addSearchProvider } from "../search-index.ts";

export { channelRooms };

function canUse(ctx: Ctx, ch: Channel, user: User): boolean {
  if (!membershipOf(ctx.store, ch.organisationId, user.id)) return false;
  return ch.type === "public" || ch.memberIds.includes(user.id);
}

/**
 * Whether the user may edit or delete the message: their own with the permission, or in a
 * channel (not a conversation) any message when owner or moderator holding the permission.
 */
export function mayChange(ctx: Ctx, ch: Channel, msg: Message, userId: string, action: "edit" | "delete"): boolean {
  if (!grants(ctx.store, ch.organisationId, userId, "collaboration.message." + action)) return false;
  if (msg.senderId === userId) return true;
  if (ch.type === "direct") return false;
  const role = channelRole(ch, userId);
  return role === "owner" || role === "moderator";
}

export interface NewMessage {
  content?: unknown;
  attachmentIds?: unknown;
  parentMessageId?: unknown;
  replyToMessageId?: unknown;
  metadata?: unknown;
  type?: unknown;
}

/** Stores a message from a member and pushes it; an error text and status when refused. */
export function postMessage(ctx: Ctx, ch: Channel, sender: User, b: NewMessage, at = now()): Message | { status: number; error: string } {
  const content = typeof b.content === "string" ? b.content : "";
  const attachmentIds: string[] = Array.isArray(b.attachmentIds) ? b.attachmentIds.filter((x: unknown): x is string => typeof x === "string") : [];
  if (!content.trim() && attachmentIds.length === 0) return { status: 400, error: "content should not be empty" };
  const messages = messagesOf(ctx);
  const parent = typeof b.parentMessageId === "string" ? messages.get(b.parentMessageId) : undefined;
  if (b.parentMessageId && (!parent || parent.channelId !== ch.id || parent.parentMessageId)) return { status: 404, error: "Parent message not found" };
  const replyTo = typeof b.replyToMessageId === "string" ? messages.get(b.replyToMessageId) : undefined;
  const forwarded = (b.metadata as { forwarded?: unknown } | undefined)?.forwarded;
  const metadata: Record<string, unknown> = {};
  if (replyTo) metadata.replyTo = { id: replyTo.id, senderId: replyTo.senderId, content: replyTo.content, createdAt: replyTo.createdAt };
  if (forwarded && typeof forwarded === "object") metadata.forwarded = forwarded;
  // A call record: the meeting, the kind and how the call ended.
  const call = b.type === "call" ? (b.metadata as Record<string, unknown> | undefined) : undefined;
  if (call) Object.assign(metadata, { meetingId: String(call.meetingId ?? ""), kind: String(call.kind ?? ""), status: String(call.status ?? "") });
  const msg: Message = {
    id: newId(),
    channelId: ch.id,
    senderId: sender.id,
    parentMessageId: parent?.id ?? null,
    content,
    type: call ? "call" : "text",
    metadata: Object.keys(metadata).length ? metadata : null,
    attachments: attachmentIds.map((fileId) => ({ id: newId(), fileId })),
    reactions: [],
    createdAt: at,
    updatedAt: at,
    editedAt: null,
    deletedAt: null,
    pinnedAt: null,
  };
  messages.set(msg.id, msg);
  if (parent) noteReply(ctx, parent, msg);
  ch.updatedAt = at;
  realtimeOf(ctx).emit("message.created", msg, channelRooms(ch));
  return msg;
}

/** The newest messages a search answers with; older hits stay reachable by a narrower text. */
export const MESSAGE_HITS = 50;

export function register(ctx: Ctx): void {
  const r = ctx.router;

  // Messages of the channels the user may read (conversations are left out: the app opens a hit
  // as a channel), newest first, named by their text.
  addSearchProvider(ctx, (_c, q) => {
    const text = q.q.toLowerCase();
    const hits: Message[] = [];
    for (const m of messagesOf(ctx).values()) {
      if (m.deletedAt || !m.content || (text && !m.content.toLowerCase().includes(text))) continue;
      const ch = ctx.store.channels.get(m.channelId);
      if (!ch || ch.organisationId !== q.orgId || ch.type === "direct" || !canUse(ctx, ch, q.user)) continue;
      if (q.workspaceId && ch.workspaceId !== q.workspaceId) continue;
      if (q.authorId && m.senderId !== q.authorId) continue;
      hits.push(m);
    }
    return hits
      .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
      .slice(0, MESSAGE_HITS)
      .map((m) => ({
        id: m.id,
        resourceType: "message",
        content: m.content,
        createdAt: m.createdAt,
        metadata: { channelId: m.channelId, channelName: ctx.store.channels.get(m.channelId)?.name, authorId: m.senderId, parentMessageId: m.parentMessageId },
      }));
  });

  const channelFor = (req: Request, res: Reply, id: unknown): { user: User; ch: Channel } | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const ch = typeof id === "string" ? ctx.store.channels.get(id) : undefined;
    if (!ch) {
      res.error(404, "Channel not found", "NOT_FOUND");
      return undefined;
    }
    if (!canUse(ctx, ch, user)) {
      res.error(403, "You are not a member of this channel", "FORBIDDEN");
      return undefined;
    }
    return { user, ch };
  };

  const messageFor = (req: Request, res: Reply): { user: User; ch: Channel; msg: Message } | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const msg = messagesOf(ctx).get(req.params.id ?? "");
    const ch = msg ? ctx.store.channels.get(msg.channelId) : undefined;
    if (!msg || !ch || !canUse(ctx, ch, user)) {
      res.error(404, "Message not found", "NOT_FOUND");
      return undefined;
    }
    return { user, ch, msg };
  };

  r.post("/messages", (req, res) => {
    const b = req.body ?? {};
    const found = channelFor(req, res, b.channelId);
    if (!found) return;
    const out = postMessage(ctx, found.ch, found.user, b);
    if ("error" in out) return res.error(out.status, out.status === 400 ? [out.error] : out.error, out.status === 400 ? "VALIDATION" : "NOT_FOUND");
    res.json(out, 201);
  });

  r.get("/channels/:id/messages", (req, res) => {
    const found = channelFor(req, res, req.params.id);
    if (!found) return;
    expirePins(ctx);
    const q = (req.query.get("query") ?? "").trim().toLowerCase();
    const all = [...messagesOf(ctx).values()]
      .filter((m) => m.channelId === found.ch.id && !m.parentMessageId && (!q || (!m.deletedAt && m.content.toLowerCase().includes(q))))
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    const limit = Math.max(1, Math.min(100, Number(req.query.get("limit") ?? 50) || 50));
    const page = pageOf(all, limit, req.query.get("cursor"));
    res.json({ ...page, items: withThreads(ctx, page.items) });
  });

  r.patch("/messages/:id", (req, res) => {
    const found = messageFor(req, res);
    if (!found) return;
    const { user, ch, msg } = found;
    if (msg.deletedAt) return res.error(400, "Message was deleted", "BAD_REQUEST");
    if (!mayChange(ctx, ch, msg, user.id, "edit")) return res.error(403, "You can't edit this message", "FORBIDDEN");
    const content = typeof req.body?.content === "string" ? req.body.content : "";
    if (!content.trim()) return res.error(400, ["content should not be empty"], "VALIDATION");
    const at = now();
    Object.assign(msg, { content, editedAt: at, updatedAt: at });
    realtimeOf(ctx).emit("message.updated", msg, channelRooms(ch));
    res.json(msg);
  });

  r.delete("/messages/:id", (req, res) => {
    const found = messageFor(req, res);
    if (!found) return;
    const { user, ch, msg } = found;
    if (!mayChange(ctx, ch, msg, user.id, "delete")) return res.error(403, "You can't delete this message", "FORBIDDEN");
    const at = now();
    Object.assign(msg, { content: "", attachments: [], deletedAt: at, updatedAt: at });
    realtimeOf(ctx).emit("message.deleted", { id: msg.id, channelId: ch.id, parentMessageId: msg.parentMessageId, deletedAt: at }, channelRooms(ch));
    res.json({ id: msg.id, deletedAt: at });
  });

  // The service toggles: the user's reaction with that emoji is added, or removed when present.
  r.post("/messages/:id/reactions", (req, res) => {
    const found = messageFor(req, res);
    if (!found) return;
    const { user, ch, msg } = found;
    const emoji = typeof req.body?.emoji === "string" ? req.body.emoji.trim() : "";
    if (!emoji || emoji.length > 16) return res.error(400, ["emoji should not be empty"], "VALIDATION");
    if (msg.deletedAt) return res.error(400, "Message was deleted", "BAD_REQUEST");
    const mine = (x: { emoji: string; userId: string }) => x.emoji === emoji && x.userId === user.id;
    msg.reactions = msg.reactions.some(mine) ? msg.reactions.filter((x) => !mine(x)) : [...msg.reactions, { emoji, userId: user.id }];
    realtimeOf(ctx).emit("message.reaction.updated", { messageId: msg.id, channelId: ch.id, reactions: msg.reactions }, channelRooms(ch));
    res.json(msg);
  });

  r.get("/__control/messages", (req, res) => {
    const channelId = req.query.get("channelId");
    res.json([...messagesOf(ctx).values()].filter((m) => !channelId || m.channelId === channelId));
  });

  // {email | userId, channelId, content, replyToMessageId?}: a member posts, with its realtime event.
  r.post("/__control/messages", (req, res) => {
    const b = req.body ?? {};
    const sender = typeof b.email === "string" ? findUserByEmail(ctx.store, b.email) : ctx.store.users.get(String(b.userId ?? ""));
    const ch = ctx.store.channels.get(String(b.channelId ?? ""));
    if (!sender || !ch || !canUse(ctx, ch, sender)) return res.error(404, "No such member or channel", "NOT_FOUND");
    const out = postMessage(ctx, ch, sender, b);
    if ("error" in out) return res.error(out.status, out.error);
    res.json(out, 201);
  });
}
