// Threads: replies under a channel message, read by cursor like a channel's pages, and the people
// following each thread. The parent's sender and everyone who replies follow it; members change
// the list with PUT, and every change reaches the channel's rooms as "message.updated".
import type { Ctx, Reply, Request } from "../context.ts";
import { IDS } from "../seed.ts";
import { membershipOf, type Channel } from "../store.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { channelRooms } from "./channels.ts";
import { messageRecord, messagesOf, pageOf, type Message } from "../messages-store.ts";

/** The seeded thread in #general: its parent and how many replies it starts with. */
// (History message #296; written out because the history module loads through this one.)
export const THREAD_PARENT = "000000e1-0000-4000-8000-000000000296";
export const THREAD_REPLIES = 3;
export const threadReplyId = (n: number) => `000000e2-0000-4000-8000-${n.toString().padStart(12, "0")}`;

function followersOf(ctx: Ctx): Map<string, string[]> {
  let m = ctx.store.ext.get("thread-participants") as Map<string, string[]> | undefined;
  if (!m) ctx.store.ext.set("thread-participants", (m = new Map()));
  return m;
}

export function threadParticipantIds(ctx: Ctx, parent: Message): string[] {
  return followersOf(ctx).get(parent.id) ?? [parent.senderId];
}

/** A reply joins its sender (and the parent's) to the thread's followers. */
export function noteReply(ctx: Ctx, parent: Message, reply: Message): void {
  const ids = threadParticipantIds(ctx, parent);
  if (!ids.includes(reply.senderId)) followersOf(ctx).set(parent.id, [...ids, reply.senderId]);
  else followersOf(ctx).set(parent.id, ids);
}

/**
 * Messages as the service returns them: parents carry their reply count and followers. The counts
 * come from one pass over the store per answer, not one per message.
 */
export function withThreads(ctx: Ctx, list: Message[]): Array<Message & { _count: { replies: number }; threadParticipants: Array<{ userId: string }> }> {
  const counts = new Map<string, number>();
  for (const m of messagesOf(ctx).values()) {
    if (m.parentMessageId && !m.deletedAt) counts.set(m.parentMessageId, (counts.get(m.parentMessageId) ?? 0) + 1);
  }
  return list.map((m) => {
    const replies = counts.get(m.id) ?? 0;
    const followers = replies > 0 || followersOf(ctx).has(m.id) ? threadParticipantIds(ctx, m) : [];
    return { ...m, _count: { replies }, threadParticipants: followers.map((userId) => ({ userId })) };
  });
}

function seedThread(ctx: Ctx, at = Date.now()): void {
  const messages = messagesOf(ctx);
  const parent = messages.get(THREAD_PARENT);
  if (!parent) return;
  const senders = [IDS.users.member, IDS.users.hr, IDS.users.member];
  const base = Date.parse(parent.createdAt);
  for (let i = 0; i < THREAD_REPLIES; i++) {
    const createdAt = new Date(Math.min(at, base + (i + 1) * 60_000)).toISOString();
    const reply = messageRecord({
      id: threadReplyId(i + 1),
      channelId: parent.channelId,
      senderId: senders[i]!,
      parentMessageId: parent.id,
      content: `Thread reply ${i + 1}`,
      createdAt,
    });
    messages.set(reply.id, reply);
    noteReply(ctx, parent, reply);
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  seedThread(ctx);
  ctx.onReset(() => seedThread(ctx));

  /** A channel message the caller may read, with its channel; else answers 404 itself. */
  const parentFor = (req: Request, res: Reply) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const msg = messagesOf(ctx).get(req.params.id ?? "");
    const ch: Channel | undefined = msg ? ctx.store.channels.get(msg.channelId) : undefined;
    const readable = ch && membershipOf(ctx.store, ch.organisationId, user.id) && (ch.type === "public" || ch.memberIds.includes(user.id));
    if (!msg || !ch || !readable) return void res.error(404, "Message not found", "NOT_FOUND");
    return { user, msg, ch };
  };

  r.get("/messages/:id/thread", (req, res) => {
    const found = parentFor(req, res);
    if (!found) return;
    const replies = [...messagesOf(ctx).values()].filter((m) => m.parentMessageId === found.msg.id).sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    const limit = Math.max(1, Math.min(100, Number(req.query.get("limit") ?? 50) || 50));
    const page = pageOf(replies, limit, req.query.get("cursor"));
    res.json({ ...page, items: withThreads(ctx, page.items) });
  });

  r.get("/messages/:id/thread/participants", (req, res) => {
    const found = parentFor(req, res);
    if (found) res.json({ userIds: threadParticipantIds(ctx, found.msg) });
  });

  // The whole list; only members of the channel can follow it.
  r.put("/messages/:id/thread/participants", (req, res) => {
    const found = parentFor(req, res);
    if (!found) return;
    const { msg, ch } = found;
    const raw: unknown = req.body?.userIds;
    if (!Array.isArray(raw) || raw.some((x) => typeof x !== "string")) return res.error(400, ["userIds must be an array of strings"], "VALIDATION_ERROR");
    const ids = [...new Set(raw as string[])];
    const strangers = ids.filter((id) => !ch.memberIds.includes(id));
    if (strangers.length) return res.error(400, "Only members of the channel can follow its threads", "BAD_REQUEST");
    followersOf(ctx).set(msg.id, ids);
    const [view] = withThreads(ctx, [msg]);
    realtimeOf(ctx).emit("message.updated", { ...view, threadParticipantIds: ids }, channelRooms(ch));
    res.json({ userIds: ids });
  });
}
