// Chat messages: sending (POST /messages) and reading a channel's messages. A sent message is
// pushed to the channel's members over the realtime namespace as "message.created".
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, now, type Channel, type User } from "../store.ts";
import { realtimeOf } from "./realtime.ts";

export interface Message {
  id: string;
  channelId: string;
  senderId: string;
  parentMessageId: string | null;
  content: string;
  type: string;
  metadata: Record<string, unknown> | null;
  attachments: Array<{ id: string; fileId: string }>;
  reactions: Array<{ emoji: string; userId: string }>;
  createdAt: string;
  updatedAt: string;
  editedAt: string | null;
  deletedAt: string | null;
  pinnedAt: string | null;
}

export function messagesOf(ctx: Ctx): Map<string, Message> {
  let m = ctx.store.ext.get("messages") as Map<string, Message> | undefined;
  if (!m) ctx.store.ext.set("messages", (m = new Map()));
  return m;
}

function canUse(ctx: Ctx, ch: Channel, user: User): boolean {
  if (!membershipOf(ctx.store, ch.organisationId, user.id)) return false;
  return ch.type === "public" || ch.memberIds.includes(user.id);
}

/** Rooms that should hear about a channel's messages. */
export function channelRooms(ch: Channel): string[] {
  const rooms = ["channel:" + ch.id];
  if (ch.type === "public") rooms.push("organisation:" + ch.organisationId);
  else for (const id of ch.memberIds) rooms.push("user:" + id);
  return rooms;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;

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

  r.post("/messages", (req, res) => {
    const b = req.body ?? {};
    const found = channelFor(req, res, b.channelId);
    if (!found) return;
    const content = typeof b.content === "string" ? b.content : "";
    const attachmentIds: string[] = Array.isArray(b.attachmentIds) ? b.attachmentIds.filter((x: unknown) => typeof x === "string") : [];
    if (!content.trim() && attachmentIds.length === 0) return res.error(400, ["content should not be empty"], "VALIDATION");
    const messages = messagesOf(ctx);
    const parent = typeof b.parentMessageId === "string" ? messages.get(b.parentMessageId) : undefined;
    if (b.parentMessageId && !parent) return res.error(404, "Parent message not found", "NOT_FOUND");
    const replyTo = typeof b.replyToMessageId === "string" ? messages.get(b.replyToMessageId) : undefined;
    const at = now();
    const msg: Message = {
      id: newId(),
      channelId: found.ch.id,
      senderId: found.user.id,
      parentMessageId: parent?.id ?? null,
      content,
      type: "text",
      metadata: replyTo ? { replyTo: { id: replyTo.id, senderId: replyTo.senderId, content: replyTo.content, createdAt: replyTo.createdAt } } : null,
      attachments: attachmentIds.map((fileId) => ({ id: newId(), fileId })),
      reactions: [],
      createdAt: at,
      updatedAt: at,
      editedAt: null,
      deletedAt: null,
      pinnedAt: null,
    };
    messages.set(msg.id, msg);
    realtimeOf(ctx).emit("message.created", msg, channelRooms(found.ch));
    res.json(msg, 201);
  });

  // Newest page first; each page's items oldest first.
  r.get("/channels/:id/messages", (req, res) => {
    const found = channelFor(req, res, req.params.id);
    if (!found) return;
    const all = [...messagesOf(ctx).values()]
      .filter((m) => m.channelId === found.ch.id && !m.parentMessageId)
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    const limit = Math.max(1, Math.min(100, Number(req.query.get("limit") ?? 50) || 50));
    const before = req.query.get("cursor");
    const end = before ? all.findIndex((m) => m.id === before) : all.length;
    const upto = end < 0 ? all.length : end;
    const items = all.slice(Math.max(0, upto - limit), upto);
    res.json({ items, nextCursor: upto - limit > 0 ? items[0]?.id ?? null : null });
  });

  r.get("/__control/messages", (req, res) => {
    const channelId = req.query.get("channelId");
    res.json([...messagesOf(ctx).values()].filter((m) => !channelId || m.channelId === channelId));
  });
}
