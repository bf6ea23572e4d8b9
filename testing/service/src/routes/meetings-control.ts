// Test control of meetings: create meetings at given times, set participants, add recordings,
// transcripts and busy intervals, read the recorded guest invitations and the ring state.
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { newId, now } from "../store.ts";
import { tables as fileTables, type StoredFile } from "./files.ts";
import { storageOf } from "./storage.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { meetingRooms } from "./meetings.ts";
import { ringsOf } from "./meetings-realtime.ts";
import { allMeetings, findMeeting, meetingsExtra, newJoinCode } from "../meetings-store.ts";
import { makeMeeting, syncIds, type Meeting } from "../meetings-seed.ts";

const minutesFromNow = (v: unknown) => (typeof v === "number" ? new Date(Date.now() + v * 60_000).toISOString() : undefined);

export function register(ctx: Ctx): void {
  const r = ctx.router;

  // {title, type?, status?, createdBy?, inviteeIds?, scheduledAt? | scheduledInMinutes?, startedInMinutes?,
  //  endedInMinutes?, durationMinutes?, recurrence?, description?, participants?, joinCode?, organisationId?}
  r.post("/__control/meetings", (req, res) => {
    const b = req.body ?? {};
    if (typeof b.title !== "string") return res.error(400, "title is required");
    const m = makeMeeting({
      organisationId: typeof b.organisationId === "string" ? b.organisationId : IDS.orgMain,
      title: b.title,
      description: typeof b.description === "string" ? b.description : null,
      type: typeof b.type === "string" ? b.type : "meeting",
      status: typeof b.status === "string" ? b.status : "scheduled",
      createdBy: typeof b.createdBy === "string" ? b.createdBy : IDS.users.admin,
      scheduledAt: typeof b.scheduledAt === "string" ? b.scheduledAt : (minutesFromNow(b.scheduledInMinutes) ?? null),
      startedAt: minutesFromNow(b.startedInMinutes) ?? null,
      endedAt: minutesFromNow(b.endedInMinutes) ?? null,
      durationMinutes: typeof b.durationMinutes === "number" ? b.durationMinutes : null,
      recurrence: typeof b.recurrence === "string" ? b.recurrence : null,
      joinCode: typeof b.joinCode === "string" ? b.joinCode : b.joinCode === null ? null : newJoinCode(),
      invitees: (Array.isArray(b.inviteeIds) ? b.inviteeIds : []).map((userId: string) => ({ userId })),
      participants: Array.isArray(b.participants)
        ? b.participants.map((p: any) => ({ userId: String(p.userId), guestName: p.guestName, leftAt: p.leftAt ?? null }))
        : [],
      ...(typeof b.id === "string" ? { id: b.id } : {}),
    } as Partial<Meeting> & { organisationId: string; createdBy: string; title: string });
    allMeetings(ctx).push(m);
    realtimeOf(ctx).emit("meeting.created", { id: m.id, meetingId: m.id }, meetingRooms(m));
    res.json(m, 201);
  });

  // {participants: [{userId, guestName?, leftAt?}]}
  r.post("/__control/meetings/:id/participants", (req, res) => {
    const m = findMeeting(ctx, req.params.id!);
    if (!m) return res.error(404, "Meeting not found");
    m.participants = (Array.isArray(req.body?.participants) ? req.body.participants : []).map((p: any) => ({
      userId: String(p.userId),
      guestName: p.guestName,
      leftAt: p.leftAt ?? null,
    }));
    syncIds(m);
    res.json(m);
  });

  // {name, mimeType, contentBase64, uploadedBy?}: a recording file of the meeting.
  r.post("/__control/meetings/:id/recordings", (req, res) => {
    const m = findMeeting(ctx, req.params.id!);
    const b = req.body ?? {};
    if (!m || typeof b.name !== "string") return res.error(400, "meeting and name are required");
    const bytes = Buffer.from(String(b.contentBase64 ?? ""), "base64");
    const id = newId();
    const f: StoredFile = {
      id,
      originalName: b.name,
      mimeType: typeof b.mimeType === "string" ? b.mimeType : "video/webm",
      size: bytes.length,
      sha256: "",
      category: "recording",
      resourceType: "meeting",
      resourceId: m.id,
      folderId: null,
      driveId: null,
      organisationId: m.organisationId,
      uploadedBy: typeof b.uploadedBy === "string" ? b.uploadedBy : m.createdBy,
      key: "obj-" + id,
      status: "ready",
      createdAt: now(),
      updatedAt: now(),
      version: 1,
      metadata: {},
      trashedAt: null,
    };
    fileTables(ctx).files.set(id, f);
    storageOf(ctx).objects.set(f.key, bytes);
    res.json({ id }, 201);
  });

  // {items: [{userId, speaker?, text}]}
  r.post("/__control/meetings/:id/transcript", (req, res) => {
    const items = Array.isArray(req.body?.items) ? req.body.items : [];
    meetingsExtra(ctx).transcripts.set(
      req.params.id!,
      items.map((i: any) => ({ userId: String(i.userId ?? ""), speaker: i.speaker ?? null, text: String(i.text ?? "") })),
    );
    res.json({ ok: true });
  });

  // {userId, from, to}
  r.post("/__control/meetings/busy", (req, res) => {
    const b = req.body ?? {};
    meetingsExtra(ctx).busy.push({ userId: String(b.userId), from: String(b.from), to: String(b.to) });
    res.json({ ok: true });
  });

  r.get("/__control/meetings/guest-invites", (_req, res) => res.json(meetingsExtra(ctx).guestInvites));
  r.get("/__control/meetings/rings", (_req, res) =>
    res.json([...ringsOf(ctx)].map(([meetingId, ring]) => ({ meetingId, callerId: ring.callerId, rung: [...ring.rung] }))),
  );
}
