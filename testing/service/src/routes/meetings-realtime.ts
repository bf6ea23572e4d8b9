// Call signalling and meeting rooms on the realtime socket. A ring reaches only members of the
// meeting's organisation, a response only the meeting's caller and only from someone who was rung,
// a cancel only the people that caller rang; a meeting room is joined only by its members.
import type { Ctx } from "../context.ts";
import { membershipOf } from "../store.ts";
import { findMeeting, involved, mayView } from "../meetings-store.ts";
import { syncIds } from "../meetings-seed.ts";
import { onRealtimeSocket } from "../realtime/hub.ts";

interface Ring {
  callerId: string;
  rung: Set<string>;
}

export function ringsOf(ctx: Ctx): Map<string, Ring> {
  let m = ctx.store.ext.get("meeting-rings") as Map<string, Ring> | undefined;
  if (!m) ctx.store.ext.set("meeting-rings", (m = new Map()));
  return m;
}

const text = (v: unknown) => (typeof v === "string" ? v : "");
const ids = (v: unknown): string[] => (Array.isArray(v) ? [...new Set(v.filter((x): x is string => typeof x === "string"))] : []);

export function register(ctx: Ctx): void {
  onRealtimeSocket(ctx, (socket, userId) => {
    const nsp = socket.nsp;
    const user = () => ctx.store.users.get(userId);

    socket.on("join-meeting", (id: unknown) => {
      const m = typeof id === "string" ? findMeeting(ctx, id) : undefined;
      const u = user();
      if (!m || !u || !mayView(ctx, m, u)) return;
      void socket.join("meeting:" + m.id);
    });

    socket.on("call.ring", async (p: any) => {
      const m = findMeeting(ctx, text(p?.meetingId));
      if (!m || !membershipOf(ctx.store, m.organisationId, userId) || !involved(m, userId)) return;
      const targets = ids(p?.userIds).filter((id) => id !== userId && membershipOf(ctx.store, m.organisationId, id));
      if (!targets.length) return;
      // The rung become invitees, so they may open the meeting they answer.
      for (const id of targets) if (!involved(m, id)) m.invitees.push({ userId: id });
      syncIds(m);
      const rings = ringsOf(ctx);
      const ring = rings.get(m.id);
      if (ring && ring.callerId === userId) targets.forEach((id) => ring.rung.add(id));
      else rings.set(m.id, { callerId: userId, rung: new Set(targets) });
      const incoming = {
        meetingId: m.id,
        kind: p?.kind === "audio" ? "audio" : "video",
        title: text(p?.title) || m.title,
        channelId: text(p?.channelId) || null,
        callerId: userId,
        callerName: text(p?.callerName),
      };
      const unavailable: string[] = [];
      for (const id of targets) {
        if ((await nsp.in("user:" + id).fetchSockets()).length) nsp.to("user:" + id).emit("call.incoming", incoming);
        else unavailable.push(id);
      }
      if (unavailable.length) socket.emit("call.unavailable", { meetingId: m.id, userIds: unavailable });
    });

    socket.on("call.cancel", (p: any) => {
      const ring = ringsOf(ctx).get(text(p?.meetingId));
      if (!ring || ring.callerId !== userId) return;
      for (const id of ids(p?.userIds)) {
        if (!ring.rung.delete(id)) continue;
        nsp.to("user:" + id).emit("call.ended", { meetingId: text(p.meetingId), channelId: p?.channelId ?? null });
      }
    });

    socket.on("call.response", (p: any) => {
      const meetingId = text(p?.meetingId);
      const ring = ringsOf(ctx).get(meetingId);
      if (!ring || !ring.rung.has(userId)) return;
      ring.rung.delete(userId);
      const response = p?.response === "accepted" ? "accepted" : "declined";
      nsp.to("user:" + ring.callerId).emit("call.response", {
        meetingId,
        callerId: ring.callerId,
        channelId: p?.channelId ?? null,
        response,
        userName: text(p?.userName),
        userId,
      });
    });
  });
}
