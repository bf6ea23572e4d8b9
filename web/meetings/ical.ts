// A member's meeting as a calendar entry: the iCalendar file and the Google Calendar link of the
// builder the guest screen shares, with the meeting's own uid, times and details.
import { buildIcs, googleCalendarUrl } from "@/calls/ical";
import type { Meeting } from "./types";

const MIN = 60_000;

/** A member's meeting: start as listed, end start + duration (30 minutes without one). */
export function meetingIcsTimes(m: Meeting): { start: number; end: number } {
  const start = Date.parse((m.scheduledAt ?? m.startedAt ?? m.createdAt)!);
  return { start, end: start + (m.durationMinutes ?? 30) * MIN };
}

export function meetingIcs(m: Meeting, reminderMinutes: number, now = Date.now()): string {
  const { start, end } = meetingIcsTimes(m);
  return buildIcs({ uid: m.id + "@corvanta", title: m.title, description: m.description, start, end, reminderMinutes, now });
}

export const REMINDER_CHOICES: Array<[number, string]> = [
  [0, "No reminder"],
  [5, "5 minutes before"],
  [15, "15 minutes before"],
  [30, "30 minutes before"],
  [60, "1 hour before"],
  [1440, "1 day before"],
];

export function meetingGoogleUrl(m: Meeting): string {
  const { start, end } = meetingIcsTimes(m);
  const details = [m.description?.trim(), m.joinCode ? "Join code: " + m.joinCode : ""].filter(Boolean).join("\n\n");
  return googleCalendarUrl({ title: m.title, start, end, details });
}
