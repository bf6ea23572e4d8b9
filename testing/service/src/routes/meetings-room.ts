// What happens inside a meeting: screen-share and recording flags, invitees added from the room,
// the meeting chat (messages with reactions, edits and deletions), floating reactions and raised
// hands. Every route checks the caller may see the meeting; changes go to the meeting's room.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, newId, type User } from "../store.ts";
import { grants } from "../permissions.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { meetingRooms, visibleMeeting } from "./meetings.ts";
import { findMeeting, involved, mayView } from "../meetings-store.ts";
import { syncIds, type Meeting } from "../meetings-seed.ts";

export interface MeetingMessage {
  id: string;
  meetingId: string;
  userId: string;
  senderName: string;
  content: string;
  attachments: Array<{ fileId: string; name: string; mimeType: string; size: number }>;
  replyToId: string | null;
  replyTo: { userId: string; content: string } | null;
  reactions: Array<{ emoji: string; userId: string }>;
  createdAt: string;
  updatedAt: string;
  deletedAt: string | null;
}

interface RoomData {
  messages: MeetingMessage[];
  hands: Map<string, Map<string, boolean>>;
}

export function roomData(ctx: Ctx): RoomData {
  let d = ctx.store.ext.get("meetings-room") as RoomData | undefined;
  if (!d) ctx.store.ext.set("meetings-room", (d = { messages: [], hands: new Map() }));
  return d;
}

/** A meeting chat message the user may read in the organisation (a task can be made from it). */
export function readableMeetingMessage(ctx: Ctx, id: string, user: User, orgId: string): MeetingMessage | undefined {
  const msg = roomData(ctx).messages.find((x) => x.id === id && !x.deletedAt);
  const m = msg && findMeeting(ctx, msg.meetingId);
  return m && m.organisationId === orgId && mayView(ctx, m, user) ? msg : undefined;
}

const nameOf = (u: User) => `${u.firstName ?? ""} ${u.lastName ?? ""}`.trim() || u.email;
const out = ({ deletedAt: _d, ...m }: MeetingMessage) => m;

/** Adds or takes back a user's reaction and answers with the message's reactions; false after a 400. */
export function toggleReaction(msg: MeetingMessage, userId: string, raw: unknown, res: Reply): boolean {
  const emoji = typeof raw === "string" ? raw : "";
  if (!emoji) {
    res.error(400, ["emoji should not be empty"], "VALIDATION");
    return false;
  }
  const i = msg.reactions.findIndex((x) => x.emoji === emoji && x.userId === userId);
  if (i >= 0) msg.reactions.splice(i, 1);
  else msg.reactions.push({ emoji, userId });
  res.json({ reactions: msg.reactions });
  return true;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const visible = (req: Request, res: Reply) => visibleMeeting(ctx, req, res);
  // Both the meeting's room (everyone in the call) and its people's own rooms.
  const emit = (m: Meeting, event: string, payload: Record<string, unknown>) =>
    realtimeOf(ctx).emit(event, { meetingId: m.id, ...payload }, ["meeting:" + m.id, ...meetingRooms(m)]);
  const host = (m: Meeting, user: User) => m.createdBy === user.id || grants(ctx.store, m.organisationId, user.id, "collaboration.meeting.conduct");

  r.post("/meetings/:id/screen-share", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const on = req.body?.isScreenSharing === true;
    emit(v.m, "meeting.screen.shared", { userId: v.user.id, isScreenSharing: on });
    res.json({ isScreenSharing: on });
  });

  r.post("/meetings/:id/recording", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    if (!host(v.m, v.user)) return res.error(403, "Only the host can record this meeting", "FORBIDDEN");
    if (v.m.status === "ended") return res.error(400, "This meeting has ended", "MEETING_ENDED");
    v.m.isRecording = req.body?.recording === true;
    emit(v.m, "meeting.recording.changed", { isRecording: v.m.isRecording });
    res.json(v.m);
  });

  r.post("/meetings/:id/invitees", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    if (!involved(v.m, v.user.id)) return res.error(403, "Only people in the meeting can invite others", "FORBIDDEN");
    const ids: string[] = Array.isArray(req.body?.userIds) ? ([...new Set(req.body.userIds.map(String))] as string[]) : [];
    if (!ids.length || !ids.every((id) => membershipOf(ctx.store, v.m.organisationId, id)))
      return res.error(400, ["userIds must name members of the organisation"], "VALIDATION");
    for (const id of ids) if (!involved(v.m, id)) v.m.invitees.push({ userId: id });
    syncIds(v.m);
    emit(v.m, "meeting.updated", { id: v.m.id });
    res.json(v.m);
  });

  // ---- chat ----
  const messagesOf = (m: Meeting) => roomData(ctx).messages.filter((x) => x.meetingId === m.id && !x.deletedAt);
  const findMessage = (m: Meeting, id: string) => messagesOf(m).find((x) => x.id === id);

  r.get("/meetings/:id/messages", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const limit = Math.min(100, Math.max(1, Number(req.query.get("limit") ?? 50) || 50));
    const cursor = req.query.get("cursor");
    let list = messagesOf(v.m);
    if (cursor) list = list.filter((x) => x.createdAt < cursor);
    const items = list.slice(-limit);
    res.json({ items: items.map(out), nextCursor: list.length > limit ? items[0]!.createdAt : null });
  });

  r.post("/meetings/:id/messages", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const b = req.body ?? {};
    const content = typeof b.content === "string" ? b.content.trim() : "";
    const attachments = (Array.isArray(b.attachments) ? b.attachments : []).map((a: any) => ({
      fileId: String(a?.fileId ?? ""),
      name: String(a?.name ?? ""),
      mimeType: String(a?.mimeType ?? ""),
      size: Number(a?.size ?? 0),
    }));
    if (!content && !attachments.length) return res.error(400, ["content should not be empty"], "VALIDATION");
    const quoted = typeof b.replyToId === "string" ? findMessage(v.m, b.replyToId) : undefined;
    const t = new Date().toISOString();
    const msg: MeetingMessage = {
      id: newId(),
      meetingId: v.m.id,
      userId: v.user.id,
      senderName: nameOf(v.user),
      content,
      attachments,
      replyToId: quoted?.id ?? null,
      replyTo: quoted ? { userId: quoted.userId, content: quoted.content } : null,
      reactions: [],
      createdAt: t,
      updatedAt: t,
      deletedAt: null,
    };
    roomData(ctx).messages.push(msg);
    emit(v.m, "meeting.chat.created", { message: out(msg) });
    res.json(out(msg), 201);
  });

  r.post("/meetings/:id/messages/:messageId/reactions", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const msg = findMessage(v.m, req.params.messageId!);
    if (!msg) return res.error(404, "Message not found", "NOT_FOUND");
    if (toggleReaction(msg, v.user.id, req.body?.emoji, res)) emit(v.m, "meeting.chat.updated", { message: out(msg) });
  });

  r.put("/meetings/:id/messages/:messageId", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const msg = findMessage(v.m, req.params.messageId!);
    if (!msg) return res.error(404, "Message not found", "NOT_FOUND");
    if (msg.userId !== v.user.id) return res.error(403, "You can only edit your own messages", "FORBIDDEN");
    const content = typeof req.body?.content === "string" ? req.body.content.trim() : "";
    if (!content) return res.error(400, ["content should not be empty"], "VALIDATION");
    msg.content = content;
    msg.updatedAt = new Date().toISOString();
    emit(v.m, "meeting.chat.updated", { message: out(msg) });
    res.json(out(msg));
  });

  r.delete("/meetings/:id/messages/:messageId", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const msg = findMessage(v.m, req.params.messageId!);
    if (!msg) return res.error(404, "Message not found", "NOT_FOUND");
    if (msg.userId !== v.user.id && !host(v.m, v.user)) return res.error(403, "You can only delete your own messages", "FORBIDDEN");
    msg.deletedAt = new Date().toISOString();
    emit(v.m, "meeting.chat.deleted", { messageId: msg.id });
    res.json({ ok: true });
  });

  // ---- reactions and hands ----
  r.post("/meetings/:id/reactions", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const emoji = typeof req.body?.emoji === "string" ? req.body.emoji : "";
    if (!emoji) return res.error(400, ["emoji should not be empty"], "VALIDATION");
    const reaction = { id: newId(), emoji, userId: v.user.id };
    emit(v.m, "meeting.reaction.created", { ...reaction, name: nameOf(v.user) });
    res.json(reaction, 201);
  });

  r.get("/meetings/:id/raise-hands", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const hands = roomData(ctx).hands.get(v.m.id) ?? new Map();
    res.json([...hands].map(([userId, raised]) => ({ userId, raised })));
  });

  r.post("/meetings/:id/raise-hand", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const raised = req.body?.raised === true;
    const d = roomData(ctx);
    if (!d.hands.has(v.m.id)) d.hands.set(v.m.id, new Map());
    d.hands.get(v.m.id)!.set(v.user.id, raised);
    emit(v.m, "meeting.raise_hand.changed", { userId: v.user.id, raised });
    res.json({ userId: v.user.id, raised });
  });
}
