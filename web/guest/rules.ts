// The guest screen's small rules: the file limit, the calendar entry, dates, moderation and labels.
import type { RoomEvent } from "@/media/engine";
import { buildIcs, googleCalendarUrl } from "@/calls/ical";
import { moderationOrder, type ModerationOrder } from "@/media/ui/moderation";
import { fromMember } from "./chat";

export const MAX_FILE_BYTES = 26_214_400;
export const FILE_REFUSED = "Choose a non-empty file up to 25 MB.";

/** A file a guest may attach: not empty, at most 25 MB by its exact byte count. */
export const fileAllowed = (size: number) => size > 0 && size <= MAX_FILE_BYTES;

export const fileLabel = (name: string, size: number) => `${name} (${(size / 1048576).toFixed(1)} MB)`;

export interface CalendarMeeting {
  meetingId: string;
  title: string;
  scheduledAt: string;
  durationMinutes?: number | null;
}

const MIN = 60_000;

export function guestDescription(token: string | null): string {
  return token ? "Join the meeting: corvanta://join/" + token : "Join via your Corvanta guest link.";
}

function span(m: CalendarMeeting) {
  const start = Date.parse(m.scheduledAt);
  return { start, end: start + (m.durationMinutes || 60) * MIN };
}

export function guestIcs(m: CalendarMeeting, token: string | null, now = Date.now()): string {
  return buildIcs({ uid: "meeting-" + m.meetingId + "@corvanta", title: m.title, description: guestDescription(token), ...span(m), reminderMinutes: 15, now });
}

export function guestGoogleUrl(m: CalendarMeeting, token: string | null): string {
  return googleCalendarUrl({ title: m.title, ...span(m), details: guestDescription(token) });
}

/** "Today, 3:00 PM" or "Tue, Mar 4, 3:00 PM". */
export function meetingDate(iso: string, now = new Date()): string {
  const d = new Date(iso);
  const time = d.toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
  const sameDay = d.getFullYear() === now.getFullYear() && d.getMonth() === now.getMonth() && d.getDate() === now.getDate();
  const day = sameDay ? "Today" : d.toLocaleDateString(undefined, { weekday: "short", month: "short", day: "numeric" });
  return `${day}, ${time}`;
}

/**
 * A "moderate_media" the guest obeys: aimed at the guest and sent by a member (by the envelope).
 * Guests do not learn who created the meeting, so any member counts; no guest can steer another.
 */
export function guestModeration(ev: Pick<RoomEvent, "userId" | "data">, me: { userId: string | null; participantId: string | null }): ModerationOrder | null {
  return moderationOrder(ev, fromMember(ev.userId) ? ev.userId : null, me);
}

export const reactionId = (userId: string, now = Date.now()) => `guest-${userId}-${now}`;

export const participantsLabel = (remote: number) => `${remote + 1} ${remote + 1 === 1 ? "participant" : "participants"}`;

export const unreadLabel = (n: number) => (n > 99 ? "99+" : String(n));
