// The meetings API: list, get, by code, create (meetings, calls, voice rooms), start, join, leave,
// end, guest links and invitations, deletion of ended meetings, the calendar and availability,
// transcripts and the public guest info. Every route checks the caller's membership of the
// meeting's organisation and the rights the service asks for.
import type { Ctx, Reply, Request } from "../context.ts";
import { membershipOf, type User } from "../store.ts";
import { canAny, grants } from "../permissions.ts";
import { auditOrg } from "../org-access.ts";
import { member } from "./home-data.ts";
import { realtimeOf } from "../realtime/hub.ts";
import { allMeetings, findMeeting, involved, mayView, meetingsExtra, newJoinCode, signGuestToken, verifyGuestToken } from "../meetings-store.ts";
import { makeMeeting, syncIds, type Meeting } from "../meetings-seed.ts";
import { addSearchProvider } from "../search-index.ts";

const RECURRENCES = new Set(["daily", "weekly", "monthly"]);
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** Users whose socket rooms hear about a meeting: its creator, invitees and members who joined. */
export function meetingRooms(m: Meeting): string[] {
  return syncIds(m).participantIds.map((id) => "user:" + id);
}

/** The meeting of `:id` when the caller is a member of its organisation who may see it; else a 404 is sent. */
export function visibleMeeting(ctx: Ctx, req: Request, res: Reply): { m: Meeting; user: User; orgId: string } | undefined {
  const w = member(ctx, req, res);
  if (!w) return undefined;
  const m = findMeeting(ctx, req.params.id!);
  if (!m || m.organisationId !== w.orgId || !mayView(ctx, m, w.user)) {
    res.error(404, "Meeting not found", "NOT_FOUND");
    return undefined;
  }
  return { m, user: w.user, orgId: w.orgId };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const rt = () => realtimeOf(ctx);

  // Meetings and voice rooms the user may see, by title and description (calls and interviews
  // have their own places).
  addSearchProvider(ctx, (_c, q) => {
    const text = q.q.toLowerCase();
    return allMeetings(ctx)
      .filter((m) => m.organisationId === q.orgId && (m.type === "meeting" || m.type === "voice_room") && mayView(ctx, m, q.user))
      .filter((m) => !q.workspaceId || m.workspaceId === q.workspaceId)
      .filter((m) => !text || m.title.toLowerCase().includes(text) || (m.description ?? "").toLowerCase().includes(text))
      .map((m) => ({
        id: m.id,
        resourceType: m.type === "voice_room" ? "voice-room" : "meeting",
        title: m.title,
        content: m.description ?? undefined,
        createdAt: m.scheduledAt ?? m.createdAt,
        metadata: { authorId: m.createdBy, status: m.status, workspaceId: m.workspaceId },
      }));
  });

  const visible = (req: Request, res: Reply) => visibleMeeting(ctx, req, res);
  const may = (orgId: string, userId: string, perm: string, res: Reply) => {
    if (grants(ctx.store, orgId, userId, perm)) return true;
    res.error(403, "Insufficient permissions", "FORBIDDEN");
    return false;
  };
  const emit = (m: Meeting, event: string, payload: unknown) => rt().emit(event, payload, meetingRooms(m));

  r.get("/meetings", (req, res) => {
    const w = member(ctx, req, res);
    if (!w) return;
    res.json(allMeetings(ctx).filter((m) => m.organisationId === w.orgId && (involved(m, w.user.id) || (m.type !== "call" && m.type !== "voice_call"))));
  });

  r.get("/meetings/:id", (req, res) => {
    const v = visible(req, res);
    if (v) res.json(v.m);
  });

  r.get("/meetings/code/:code", (req, res) => {
    const w = member(ctx, req, res);
    if (!w) return;
    const code = req.params.code!.trim().toUpperCase();
    const m = allMeetings(ctx).find((x) => x.joinCode === code && x.organisationId === w.orgId);
    if (!m || !mayView(ctx, m, w.user)) return res.error(404, "Meeting not found", "NOT_FOUND");
    res.json(m);
  });

  const inviteesOf = (orgId: string, raw: unknown, self: string): string[] | null => {
    const ids = Array.isArray(raw) ? [...new Set(raw.map(String))].filter((id) => id !== self) : [];
    return ids.every((id) => membershipOf(ctx.store, orgId, id)) ? ids : null;
  };

  const create = (voice: boolean) => (req: Request, res: Reply) => {
    const w = member(ctx, req, res);
    if (!w) return;
    const b = req.body ?? {};
    const call = b.call === true;
    // Calls from chat need only chat rights; meetings and voice rooms the create right.
    if (!call && !may(w.orgId, w.user.id, "collaboration.meeting.create", res)) return;
    const title = typeof b.title === "string" ? b.title.trim() : "";
    if (!title) return res.error(400, ["title should not be empty"], "VALIDATION");
    const invitees = inviteesOf(w.orgId, b.inviteeIds, w.user.id);
    if (!invitees) return res.error(400, ["inviteeIds must name members of the organisation"], "VALIDATION");
    let scheduledAt: string | null = null;
    if (!voice && b.scheduledAt != null) {
      const t = Date.parse(String(b.scheduledAt));
      if (Number.isNaN(t)) return res.error(400, ["scheduledAt must be an ISO date"], "VALIDATION");
      scheduledAt = new Date(t).toISOString();
    }
    const duration = Number(b.durationMinutes);
    const m = makeMeeting({
      organisationId: w.orgId,
      workspaceId: typeof b.workspaceId === "string" ? b.workspaceId : null,
      title,
      description: typeof b.description === "string" && b.description.trim() ? b.description.trim() : null,
      type: voice ? (call ? "voice_call" : "voice_room") : call ? "call" : "meeting",
      scheduledAt,
      durationMinutes: !voice && Number.isFinite(duration) && duration > 0 ? Math.round(duration) : null,
      recurrence: !voice && RECURRENCES.has(b.recurrence) ? b.recurrence : null,
      joinCode: newJoinCode(),
      createdBy: w.user.id,
      invitees: invitees.map((userId) => ({ userId })),
      channelId: typeof b.channelId === "string" ? b.channelId : null,
    });
    allMeetings(ctx).push(m);
    if (!call) auditOrg(ctx, w.orgId, w.user.id, voice ? "meeting.voice_room_created" : "meeting.created", m.title, { type: "meeting", id: m.id });
    emit(m, voice ? "voice.room.created" : "meeting.created", { id: m.id, meetingId: m.id });
    res.json(m, 201);
  };
  r.post("/meetings", create(false));
  r.post("/meetings/voice-rooms", create(true));

  r.post("/meetings/:id/start", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const { m, user } = v;
    if (m.status === "ended") return res.error(400, "This meeting has ended", "MEETING_ENDED");
    if (m.createdBy !== user.id && !grants(ctx.store, m.organisationId, user.id, "collaboration.meeting.conduct")) {
      return res.error(403, "Only the host can start this meeting", "FORBIDDEN");
    }
    if (m.status !== "started") {
      m.status = "started";
      m.startedAt = new Date().toISOString();
      emit(m, "meeting.started", { id: m.id, meetingId: m.id });
      if (m.type === "meeting") auditOrg(ctx, m.organisationId, user.id, "meeting.started", m.title, { type: "meeting", id: m.id });
    }
    res.json(m);
  });

  r.post("/meetings/:id/join", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const { m, user } = v;
    if (m.status === "ended") return res.error(400, "This meeting has ended", "MEETING_ENDED");
    const p = m.participants.find((x) => x.userId === user.id);
    if (p) p.leftAt = null;
    else m.participants.push({ userId: user.id, leftAt: null });
    syncIds(m);
    emit(m, "meeting.participant.joined", { meetingId: m.id, userId: user.id });
    res.json(m);
  });

  r.post("/meetings/:id/leave", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const p = v.m.participants.find((x) => x.userId === v.user.id && !x.leftAt);
    if (p) {
      p.leftAt = new Date().toISOString();
      emit(v.m, "meeting.participant.left", { meetingId: v.m.id, userId: v.user.id });
    }
    res.json(v.m);
  });

  r.post("/meetings/:id/end", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    const { m, user } = v;
    // The host ends their own meeting; ending someone else's needs the conduct or delete right,
    // reaching the meeting through the role's data scopes (its host and participants are its actors).
    const rights = ["collaboration.meeting.conduct", "collaboration.meeting.delete"];
    const actorIds = [m.createdBy, ...m.participants.map((p) => p.userId)];
    if (m.createdBy !== user.id && !canAny(ctx.store, m.organisationId, user.id, rights, { actorIds })) {
      return res.error(403, "Only the host can end this meeting", "FORBIDDEN");
    }
    if (m.status !== "ended") {
      const t = new Date().toISOString();
      m.status = "ended";
      m.endedAt = t;
      m.isRecording = false;
      for (const p of m.participants) p.leftAt ??= t;
      emit(m, "meeting.ended", { id: m.id, meetingId: m.id, reason: "ended" });
      auditOrg(ctx, m.organisationId, user.id, "meeting.ended", m.title, { type: "meeting", id: m.id });
    }
    res.json(m);
  });

  r.post("/meetings/:id/share-link", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    if (v.m.status === "ended") return res.error(400, "This meeting has ended", "MEETING_ENDED");
    const { token, expiresAt } = signGuestToken(ctx, v.m.id);
    res.json({ url: "corvanta://join/" + token, token, expiresAt });
  });

  r.post("/meetings/:id/guest-invites", (req, res) => {
    const v = visible(req, res);
    if (!v) return;
    if (v.m.status === "ended") return res.error(400, "This meeting has ended", "MEETING_ENDED");
    const raw: unknown[] = Array.isArray(req.body?.emails) ? req.body.emails : [];
    const emails = [...new Set(raw.map((e) => String(e).trim().toLowerCase()).filter(Boolean))];
    if (!emails.length || !emails.every((e) => EMAIL.test(e))) return res.error(400, ["emails must be valid e-mail addresses"], "VALIDATION");
    // Recorded for tests, never mailed.
    meetingsExtra(ctx).guestInvites.push({ meetingId: v.m.id, emails, by: v.user.id, at: new Date().toISOString() });
    res.json({ sent: emails.length });
  });

  r.delete("/meetings/ended", (req, res) => {
    const w = member(ctx, req, res);
    if (!w) return;
    if (!may(w.orgId, w.user.id, "collaboration.meeting.delete", res)) return;
    const ws = req.query.get("workspaceId");
    const list = allMeetings(ctx);
    const before = list.length;
    // In place: other modules hold the same list.
    for (let i = list.length - 1; i >= 0; i--) {
      const m = list[i]!;
      if (m.organisationId === w.orgId && m.status === "ended" && (!ws || m.workspaceId === ws)) list.splice(i, 1);
    }
    if (before > list.length) auditOrg(ctx, w.orgId, w.user.id, "meeting.cleared", `${before - list.length} ended`, { type: "meeting", id: "ended" });
    res.json({ deleted: before - list.length });
  });

  const range = (req: Request): [number, number] => {
    const from = Date.parse(req.query.get("from") ?? "");
    const to = Date.parse(req.query.get("to") ?? "");
    return [Number.isNaN(from) ? -Infinity : from, Number.isNaN(to) ? Infinity : to];
  };

  r.get("/meetings/calendar/events", (req, res) => {
    const w = member(ctx, req, res);
    if (!w) return;
    const [from, to] = range(req);
    const x = meetingsExtra(ctx);
    const own = x.events.filter((e) => e.organisationId === w.orgId && e.userIds.includes(w.user.id));
    const covered = new Set(own.map((e) => e.sourceId).filter(Boolean));
    const fromMeetings = allMeetings(ctx)
      .filter((m) => m.organisationId === w.orgId && m.status === "scheduled" && m.scheduledAt && involved(m, w.user.id) && !covered.has(m.id))
      .map((m) => ({ id: "ev-" + m.id, title: m.title, startsAt: m.scheduledAt!, sourceId: m.id }));
    const all = [...own.map(({ id, title, startsAt, sourceId }) => ({ id, title, startsAt, sourceId })), ...fromMeetings];
    res.json(all.filter((e) => Date.parse(e.startsAt) >= from && Date.parse(e.startsAt) <= to));
  });

  r.get("/meetings/calendar/availability", (req, res) => {
    const w = member(ctx, req, res);
    if (!w) return;
    const [from, to] = range(req);
    const asked = req.query.getAll("userIds").filter((id) => membershipOf(ctx.store, w.orgId, id));
    const overlaps = (a: number, b: number) => a < to && b > from;
    const intervals: Array<{ userIds: string[]; from: string; to: string }> = [];
    for (const b of meetingsExtra(ctx).busy) {
      if (asked.includes(b.userId) && overlaps(Date.parse(b.from), Date.parse(b.to))) intervals.push({ userIds: [b.userId], from: b.from, to: b.to });
    }
    for (const m of allMeetings(ctx)) {
      if (m.organisationId !== w.orgId || m.status === "ended" || !m.scheduledAt) continue;
      const s = Date.parse(m.scheduledAt);
      const e = s + (m.durationMinutes ?? 30) * 60_000;
      const users = asked.filter((id) => involved(m, id));
      if (users.length && overlaps(s, e)) intervals.push({ userIds: users, from: m.scheduledAt, to: new Date(e).toISOString() });
    }
    res.json({ intervals });
  });

  r.get("/meetings/:id/transcript", (req, res) => {
    const v = visible(req, res);
    if (v) res.json({ items: meetingsExtra(ctx).transcripts.get(v.m.id) ?? [] });
  });

  // Public: what a guest link opens, checked by its signature and expiry.
  r.get("/meetings/public/join/:token", (req, res) => {
    const id = verifyGuestToken(ctx, req.params.token!);
    const m = id ? findMeeting(ctx, id) : undefined;
    if (!m || m.status === "ended") return res.error(404, "This meeting link is invalid or has expired", "NOT_FOUND");
    res.json({ meetingId: m.id, title: m.title, type: m.type, status: m.status, scheduledAt: m.scheduledAt });
  });
}
