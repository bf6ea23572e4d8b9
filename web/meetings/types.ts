// The meeting records the service answers with.
export type MeetingType = "meeting" | "voice_room" | "call" | "voice_call" | "interview";

export interface Meeting {
  id: string;
  title: string;
  description?: string | null;
  type: MeetingType | string;
  status: "scheduled" | "started" | "ended" | string;
  scheduledAt: string | null;
  startedAt: string | null;
  endedAt: string | null;
  createdAt: string | null;
  durationMinutes: number | null;
  recurrence: "daily" | "weekly" | "monthly" | null;
  joinCode: string | null;
  isRecording?: boolean;
  createdBy: string;
  invitees?: Array<{ userId: string }>;
  participants?: Array<{ userId: string; guestName?: string | null; leftAt?: string | null }>;
}

export interface CalendarEvent {
  id: string;
  title: string;
  startsAt: string;
  sourceId?: string | null;
}

export interface GuestLink {
  url: string;
  expiresAt: string;
}
