// Pinned messages: pin with an optional duration (ending on the double's chat clock, which tests
// move forward), unpin, and a channel's pinned list. Pinning needs the edit permission.
import type { Ctx, Reply, Request } from "../context.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { channelRooms } from "./channels.ts";
import { grants } from "../permissions.ts";
import { messagesOf, type Message } from "../messages-store.ts";

const CLOCK = "chat.clockOffsetMs";
const ENDS = "chat.pinEnds";

/** The chat clock: real time plus whatever the tests moved it by. */
export function chatNow(ctx: Ctx): number {
  return Date.now() + ((ctx.store.ext.get(CLOCK) as number | undefined) ?? 0);
}

function pinEnds(ctx: Ctx): Map<string, number> {
  let m = ctx.store.ext.get(ENDS) as Map<string, number> | undefined;
  if (!m) ctx.store.ext.set(ENDS, (m = new Map()));
  return m;
}

/** Ends the pins whose time is up; each ended pin is pushed as an update. */
export function expirePins(ctx: Ctx): void {
  const ends = pinEnds(ctx);
  const t = chatNow(ctx);
  for (const [id, end] of ends) {
    if (end > t) continue;
    ends.delete(id);
    const msg = messagesOf(ctx).get(id);
    const ch = msg && ctx.store.channels.get(msg.channelId);
    if (!msg || !ch || !msg.pinnedAt) continue;
    msg.pinnedAt = null;
    realtimeOf(ctx).emit("message.updated", msg, channelRooms(ch));
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;

  const pinnable = (req: Request, res: Reply): Message | undefined => {
    const user = ctx.auth.require(req, res);
    if (!user) return undefined;
    const msg = messagesOf(ctx).get(req.params.id ?? "");
    const ch = msg ? ctx.store.channels.get(msg.channelId) : undefined;
    if (!msg || !ch || (!ch.memberIds.includes(user.id) && ch.type !== "public")) {
      res.error(404, "Message not found", "NOT_FOUND");
      return undefined;
    }
    if (!grants(ctx.store, ch.organisationId, user.id, "collaboration.message.edit")) {
      res.error(403, "You can't pin messages in this channel", "FORBIDDEN");
      return undefined;
    }
    return msg;
  };

  r.post("/messages/:id/pin", (req, res) => {
    const msg = pinnable(req, res);
    if (!msg) return;
    if (msg.deletedAt) return res.error(400, "Message was deleted", "BAD_REQUEST");
    const d = req.body?.durationMinutes;
    if (d !== undefined && (typeof d !== "number" || !Number.isInteger(d) || d <= 0))
      return res.error(400, ["durationMinutes must be a positive whole number"], "VALIDATION");
    msg.pinnedAt = new Date(chatNow(ctx)).toISOString();
    if (d) pinEnds(ctx).set(msg.id, chatNow(ctx) + d * 60_000);
    else pinEnds(ctx).delete(msg.id);
    (msg.metadata ??= {}).pinNotify = req.body?.notify === true;
    realtimeOf(ctx).emit("message.updated", msg, channelRooms(ctx.store.channels.get(msg.channelId)!));
    res.json(msg);
  });

  r.delete("/messages/:id/pin", (req, res) => {
    const msg = pinnable(req, res);
    if (!msg) return;
    msg.pinnedAt = null;
    pinEnds(ctx).delete(msg.id);
    realtimeOf(ctx).emit("message.updated", msg, channelRooms(ctx.store.channels.get(msg.channelId)!));
    res.json(msg);
  });

  r.get("/channels/:id/pinned", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const ch = ctx.store.channels.get(req.params.id ?? "");
    if (!ch || (!ch.memberIds.includes(user.id) && ch.type !== "public")) return res.error(404, "Channel not found", "NOT_FOUND");
    expirePins(ctx);
    const list = [...messagesOf(ctx).values()].filter((m) => m.channelId === ch.id && m.pinnedAt && !m.deletedAt);
    res.json(list.sort((a, b) => b.pinnedAt!.localeCompare(a.pinnedAt!)));
  });

  // {advanceMinutes}: moves the chat clock forward; pins whose time is up end at once.
  r.post("/__control/chat/clock", (req, res) => {
    const m = Number(req.body?.advanceMinutes ?? 0);
    ctx.store.ext.set(CLOCK, ((ctx.store.ext.get(CLOCK) as number | undefined) ?? 0) + m * 60_000);
    expirePins(ctx);
    res.json({ now: new Date(chatNow(ctx)).toISOString() });
  });
}
