// The public meeting endpoints of guest links: join (a media token for "guest:" + an id, which is
// also the bearer of the guest's chat requests), the meeting's chat shared with its members, file
// attachments up to 25 MB and the shared files of the meeting. The link is checked by its
// signature and expiry on every call.
import { randomUUID } from "node:crypto";
import type { Ctx, Reply, Request } from "../context.ts";
import { newId } from "../store.ts";
import { findMeeting, signGuestToken, verifyGuestToken } from "../meetings-store.ts";
import type { Meeting } from "../meetings-seed.ts";
import { signMediaToken } from "../media/token.ts";
import { parseForm, tables } from "./files.ts";
import { meetingRooms } from "./meetings.ts";
import { roomData, toggleReaction, type MeetingMessage } from "./meetings-room.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { storageOf } from "./storage.ts";

export const GUEST_FILE_LIMIT = 26_214_400;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;
const INVALID = "This meeting link is invalid or has expired";

interface Guest {
  userId: string;
  name: string;
  email: string;
  meetingId: string;
}

function guests(ctx: Ctx): Map<string, Guest> {
  let g = ctx.store.ext.get("meetings-guests") as Map<string, Guest> | undefined;
  if (!g) ctx.store.ext.set("meetings-guests", (g = new Map()));
  return g;
}

const out = ({ deletedAt: _d, meetingId: _m, ...m }: MeetingMessage) => m;

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const emit = (m: Meeting, event: string, payload: Record<string, unknown>) =>
    realtimeOf(ctx).emit(event, { meetingId: m.id, ...payload }, ["meeting:" + m.id, ...meetingRooms(m)]);

  /** The open meeting of the link, else a 404 with the link's message. */
  const meetingOf = (req: Request, res: Reply): Meeting | undefined => {
    const id = verifyGuestToken(ctx, req.params.token!);
    const m = id ? findMeeting(ctx, id) : undefined;
    if (!m || m.status === "ended") {
      res.error(404, INVALID, "NOT_FOUND");
      return undefined;
    }
    return m;
  };

  /** The meeting and the guest whose bearer token the request carries. */
  const guestOf = (req: Request, res: Reply): { m: Meeting; g: Guest } | undefined => {
    const m = meetingOf(req, res);
    if (!m) return undefined;
    const bearer = /^Bearer (.+)$/i.exec(String(req.headers.authorization ?? ""))?.[1] ?? "";
    const g = guests(ctx).get(bearer);
    if (!g || g.meetingId !== m.id) {
      res.error(401, "Join the meeting as a guest first", "UNAUTHORIZED");
      return undefined;
    }
    return { m, g };
  };

  const live = (m: Meeting) => roomData(ctx).messages.filter((x) => x.meetingId === m.id && !x.deletedAt);
  const findMessage = (m: Meeting, id: string, res: Reply) => {
    const msg = live(m).find((x) => x.id === id);
    if (!msg) res.error(404, "Message not found", "NOT_FOUND");
    return msg;
  };

  const post = (m: Meeting, g: Guest, content: string, replyToId: unknown, attachments: MeetingMessage["attachments"]) => {
    const quoted = typeof replyToId === "string" ? live(m).find((x) => x.id === replyToId) : undefined;
    const t = new Date().toISOString();
    const msg: MeetingMessage = {
      id: newId(),
      meetingId: m.id,
      userId: g.userId,
      senderName: g.name,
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
    emit(m, "meeting.chat.created", { message: out(msg) });
    return out(msg);
  };

  r.post("/meetings/public/join/:token", (req, res) => {
    const m = meetingOf(req, res);
    if (!m) return;
    const name = typeof req.body?.name === "string" ? req.body.name.trim() : "";
    const email = typeof req.body?.email === "string" ? req.body.email.trim() : "";
    if (!name || name.length > 100) return res.error(400, ["name must be 1 to 100 characters"], "VALIDATION");
    if (!EMAIL.test(email)) return res.error(400, ["email must be an email"], "VALIDATION");
    const userId = "guest:" + randomUUID();
    const token = signMediaToken({ room: m.id, user: userId, name, iat: Date.now(), exp: Date.now() + 3_600_000 });
    guests(ctx).set(token, { userId, name, email, meetingId: m.id });
    m.participants.push({ userId, guestName: name, leftAt: null } as Meeting["participants"][number]);
    emit(m, "meeting.participant.joined", { userId, guestName: name });
    res.json({ roomId: m.id, displayName: name, userId, token, title: m.title, type: m.type });
  });

  r.get("/meetings/public/join/:token/messages", (req, res) => {
    const m = meetingOf(req, res);
    if (m) res.json({ items: live(m).map(out) });
  });

  r.post("/meetings/public/join/:token/messages", (req, res) => {
    const v = guestOf(req, res);
    if (!v) return;
    const content = typeof req.body?.content === "string" ? req.body.content.trim() : "";
    if (!content) return res.error(400, ["content should not be empty"], "VALIDATION");
    if (content.length > 10_000) return res.error(400, ["content must be at most 10000 characters"], "VALIDATION");
    res.json(post(v.m, v.g, content, req.body?.replyToId, []), 201);
  });

  r.post("/meetings/public/join/:token/attachments", (req, res) => {
    const v = guestOf(req, res);
    if (!v) return;
    const form = parseForm(req.raw, String(req.headers["content-type"] ?? ""));
    const file = form.get("file");
    if (!file || file.filename === undefined) return res.error(400, ["file is required"], "VALIDATION");
    if (file.value.length > GUEST_FILE_LIMIT) return res.error(413, "File is larger than 25 MB", "PAYLOAD_TOO_LARGE");
    if (!file.value.length) return res.error(400, ["file must not be empty"], "VALIDATION");
    const id = newId();
    const t = new Date().toISOString();
    const mimeType = file.type || "application/octet-stream";
    tables(ctx).files.set(id, {
      id,
      originalName: file.filename,
      mimeType,
      size: file.value.length,
      sha256: "",
      category: "attachment",
      resourceType: "meeting",
      resourceId: v.m.id,
      folderId: null,
      driveId: null,
      organisationId: v.m.organisationId,
      uploadedBy: v.g.userId,
      key: "obj-" + id,
      status: "ready",
      createdAt: t,
      updatedAt: t,
      version: 1,
      metadata: {},
      trashedAt: null,
    });
    storageOf(ctx).objects.set("obj-" + id, Buffer.from(file.value));
    const content = form.get("content")?.value.toString("utf8").trim() ?? "";
    const replyToId = form.get("replyToId")?.value.toString("utf8") || null;
    res.json(post(v.m, v.g, content, replyToId, [{ fileId: id, name: file.filename, mimeType, size: file.value.length }]), 201);
  });

  r.post("/meetings/public/join/:token/messages/:messageId/reactions", (req, res) => {
    const v = guestOf(req, res);
    if (!v) return;
    const msg = findMessage(v.m, req.params.messageId!, res);
    if (!msg) return;
    if (toggleReaction(msg, v.g.userId, req.body?.emoji, res)) emit(v.m, "meeting.chat.updated", { message: out(msg) });
  });

  r.patch("/meetings/public/join/:token/messages/:messageId", (req, res) => {
    const v = guestOf(req, res);
    if (!v) return;
    const msg = findMessage(v.m, req.params.messageId!, res);
    if (!msg) return;
    if (msg.userId !== v.g.userId) return res.error(403, "You can only edit your own messages", "FORBIDDEN");
    const content = typeof req.body?.content === "string" ? req.body.content.trim() : "";
    if (!content) return res.error(400, ["content should not be empty"], "VALIDATION");
    msg.content = content;
    msg.updatedAt = new Date().toISOString();
    emit(v.m, "meeting.chat.updated", { message: out(msg) });
    res.json(out(msg));
  });

  r.delete("/meetings/public/join/:token/messages/:messageId", (req, res) => {
    const v = guestOf(req, res);
    if (!v) return;
    const msg = findMessage(v.m, req.params.messageId!, res);
    if (!msg) return;
    if (msg.userId !== v.g.userId) return res.error(403, "You can only delete your own messages", "FORBIDDEN");
    msg.deletedAt = new Date().toISOString();
    emit(v.m, "meeting.chat.deleted", { messageId: msg.id });
    res.json({ ok: true });
  });

  // A file shared in the meeting's chat, to anyone holding the link (it opens in a browser).
  r.get("/meetings/public/join/:token/files/:fileId", (req, res) => {
    const m = meetingOf(req, res);
    if (!m) return;
    const fileId = req.params.fileId!;
    const shared = live(m).some((x) => x.attachments.some((a) => a.fileId === fileId));
    const f = tables(ctx).files.get(fileId);
    const bytes = f ? storageOf(ctx).objects.get(f.key) : undefined;
    if (!shared || !f || !bytes) return res.error(404, "File not found", "NOT_FOUND");
    res.send(bytes, f.mimeType);
  });

  // Test control: a message deleted with no realtime event, so no member relays its deletion.
  r.post("/__control/meetings/messages/:messageId/delete-silently", (req, res) => {
    const msg = roomData(ctx).messages.find((x) => x.id === req.params.messageId && !x.deletedAt);
    if (!msg) return res.error(404, "Message not found", "NOT_FOUND");
    msg.deletedAt = new Date().toISOString();
    res.json({ ok: true });
  });

  // Test control: a guest link with a chosen lifetime (negative: already expired).
  r.post("/__control/meetings/:id/guest-token", (req, res) => {
    const ttl = Number(req.body?.ttlMs ?? 3_600_000);
    res.json(signGuestToken(ctx, req.params.id!, Number.isFinite(ttl) ? ttl : 3_600_000));
  });
}
