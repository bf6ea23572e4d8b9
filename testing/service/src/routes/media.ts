// Calls on the double: media-server tokens for members of a meeting's organisation, the media
// server's WebSocket at the root path, and its test controls (room state, faults, synthetic
// participants, room events with a chosen envelope).
import { WebSocketServer } from "ws";
import type { Ctx } from "../context.ts";
import { membershipOf } from "../store.ts";
import { homeData } from "../home-store.ts";
import { makeMeeting } from "../meetings-seed.ts";
import { MediaServer } from "../media/media-server.ts";
import { signMediaToken } from "../media/token.ts";

const servers = new WeakMap<Ctx, MediaServer>();

export function mediaServerOf(ctx: Ctx): MediaServer | undefined {
  return servers.get(ctx);
}

export function register(ctx: Ctx): void {
  const media = new MediaServer();
  servers.set(ctx, media);
  let tokenLifetimeMs = 3_600_000;
  ctx.onReset(() => {
    media.reset();
    tokenLifetimeMs = 3_600_000;
  });
  ctx.onClose(() => media.reset());

  const wss = new WebSocketServer({ noServer: true });
  ctx.onUpgrade(
    (path) => path === "/",
    (req, socket, head) => wss.handleUpgrade(req, socket, head, (ws) => media.accept(ws)),
  );
  ctx.onClose(() => wss.close());

  const mint = (room: string, user: string, name: string, ttl = tokenLifetimeMs) =>
    signMediaToken({ room, user, name, iat: Date.now(), exp: Date.now() + ttl });

  ctx.router.post("/meetings/:id/sfu-token", (req, res) => {
    const user = ctx.auth.require(req, res);
    if (!user) return;
    const meeting = homeData(ctx).meetings.find((m) => m.id === req.params.id);
    if (!meeting) return res.error(404, "Meeting not found", "NOT_FOUND");
    if (!membershipOf(ctx.store, String(meeting.organisationId), user.id))
      return res.error(403, "You are not a member of this meeting's organisation", "FORBIDDEN");
    res.json({ token: mint(String(meeting.id), user.id, `${user.firstName} ${user.lastName}`.trim()) });
  });

  const r = ctx.router;
  // {id, organisationId, title?, hostId?, participantIds?}: a meeting to call in.
  r.post("/__control/media/meetings", (req, res) => {
    const b = req.body ?? {};
    if (!b.id || !b.organisationId) return res.error(400, "id and organisationId are required");
    const d = homeData(ctx);
    d.meetings = d.meetings.filter((m) => m.id !== b.id);
    // A whole meeting record, so the meetings routes can list it beside the others.
    const meeting = makeMeeting({
      id: String(b.id),
      organisationId: String(b.organisationId),
      title: String(b.title ?? "Call"),
      createdBy: String(b.hostId ?? ""),
      scheduledAt: new Date().toISOString(),
      invitees: (Array.isArray(b.participantIds) ? b.participantIds : []).map((userId: unknown) => ({ userId: String(userId) })),
    });
    d.meetings.push(meeting);
    res.json(meeting);
  });
  // {room, userId, displayName, ttlMs?}: a token for a participant that is not the app (the call peer).
  r.post("/__control/media/token", (req, res) => {
    const b = req.body ?? {};
    res.json({ token: mint(String(b.room ?? ""), String(b.userId ?? ""), String(b.displayName ?? "Peer"), Number(b.ttlMs ?? tokenLifetimeMs)) });
  });
  r.get("/__control/media/rooms/:id", (req, res) => {
    const s = media.state(req.params.id ?? "");
    if (!s) return res.error(404, "No such room", "NOT_FOUND");
    res.json(s);
  });
  // {refuseJoin?, withholdAnswers?, offerDuringClientOffer?, tokenLifetimeMs?}
  r.post("/__control/media/faults", (req, res) => {
    const b = req.body ?? {};
    for (const k of ["refuseJoin", "withholdAnswers", "offerDuringClientOffer"] as const) if (typeof b[k] === "boolean") media.faults[k] = b[k];
    if (typeof b.tokenLifetimeMs === "number") tokenLifetimeMs = b.tokenLifetimeMs;
    res.json({ ...media.faults, tokenLifetimeMs });
  });
  r.get("/__control/media/refusals", (_req, res) => res.json(media.refusals));
  r.post("/__control/media/expire-tokens", (_req, res) => {
    media.revokedBefore = Date.now();
    res.json({ revokedBefore: media.revokedBefore });
  });
  const target = (b: any) => [b?.room ? String(b.room) : undefined, b?.participant ? String(b.participant) : undefined] as const;
  r.post("/__control/media/drop", (req, res) => res.json({ dropped: media.dropSockets(...target(req.body)) }));
  r.post("/__control/media/kill-transport", (req, res) => res.json({ killed: media.killTransport(...target(req.body)) }));
  r.post("/__control/media/disconnect", (req, res) => res.json({ disconnected: media.disconnect(...target(req.body)) }));
  // {room, of, count, namePrefix?}: participants that re-forward `of`'s tracks.
  r.post("/__control/media/synthetic", (req, res) => {
    const b = req.body ?? {};
    const made = media.addSynthetic(String(b.room ?? ""), String(b.of ?? ""), Number(b.count ?? 1), b.namePrefix);
    if (!made.length) return res.error(404, "No such room or publisher", "NOT_FOUND");
    res.json(made);
  });
  // {room, participant, rid}: the participant's cameras held at one layer, its own choice ignored.
  r.post("/__control/media/pin-layer", (req, res) => {
    const b = req.body ?? {};
    if (!["f", "h", "q"].includes(b.rid)) return res.error(400, "rid must be f, h or q");
    res.json({ pinned: media.pinLayer(String(b.room ?? ""), String(b.participant ?? ""), b.rid) });
  });
  // {room, from, display_name, user_id, data}
  r.post("/__control/media/room-event", (req, res) => {
    const b = req.body ?? {};
    res.json({
      delivered: media.roomEvent(
        String(b.room ?? ""),
        { from: String(b.from ?? ""), display_name: String(b.display_name ?? ""), user_id: String(b.user_id ?? "") },
        b.data,
      ),
    });
  });
}
