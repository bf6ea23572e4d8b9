// What a room event asks of this user. Who sent an event is the media server's envelope, never a
// field inside the event: a participant can put anything in `by` or `userId`.
import type { RoomEvent } from "../engine";

export type Media = "audio" | "video";

export interface ModerationOrder {
  media: Media;
  enabled: boolean;
}

export interface Me {
  userId: string | null;
  participantId: string | null;
}

/** A "moderate_media" to obey: from the meeting's creator (by envelope) and aimed at this user. */
export function moderationOrder(ev: Pick<RoomEvent, "userId" | "data">, creatorId: string | null | undefined, me: Me): ModerationOrder | null {
  const d = ev.data;
  if (d.kind !== "moderate_media") return null;
  if (!creatorId || !ev.userId || ev.userId !== creatorId) return null;
  const byUser = !!me.userId && d.targetUserId === me.userId;
  const byParticipant = !!me.participantId && d.participantId === me.participantId;
  if (!byUser && !byParticipant) return null;
  if (d.media !== "audio" && d.media !== "video") return null;
  if (typeof d.enabled !== "boolean") return null;
  return { media: d.media, enabled: d.enabled };
}

/** The toast after obeying (switching off) or after the user accepted (switching on). */
export function moderationToast(o: ModerationOrder): string {
  if (o.media === "video") return o.enabled ? "The host turned on your camera" : "The host turned off your camera";
  return o.enabled ? "The host unmuted your microphone" : "The host muted your microphone";
}

/** The prompt for a request to switch on, which never switches anything by itself. */
export function moderationPrompt(media: Media): { text: string; accept: string } {
  return media === "video"
    ? { text: "The host asks you to turn on your camera", accept: "Turn on" }
    : { text: "The host asks you to unmute your microphone", accept: "Unmute" };
}

/**
 * The user a "raise_hand" or "reaction" event counts for: the envelope's user (else its participant
 * id); an event naming someone else is ignored (null).
 */
export function eventSender(ev: Pick<RoomEvent, "userId" | "from" | "data">): string | null {
  const who = ev.userId || ev.from;
  if (!who) return null;
  const named = ev.data.userId;
  if (named !== undefined && named !== null && named !== "" && named !== who) return null;
  return who;
}
