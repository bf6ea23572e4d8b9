// The meeting record, kept in step by syncIds, and the seeded meetings the home data starts with.
import { IDS } from "./seed.ts";
import { newId } from "./store.ts";

const U = IDS.users;
const DAY = 86_400_000;
const at = (offsetMs: number) => new Date(Date.now() + offsetMs).toISOString();

export type MeetingType = "meeting" | "voice_room" | "call" | "voice_call" | "interview";

export interface Participant {
  userId: string;
  guestName?: string;
  leftAt: string | null;
}

export interface Meeting extends Record<string, unknown> {
  id: string;
  organisationId: string;
  workspaceId: string | null;
  title: string;
  description: string | null;
  type: MeetingType;
  status: "scheduled" | "started" | "ended";
  scheduledAt: string | null;
  startedAt: string | null;
  endedAt: string | null;
  createdAt: string;
  durationMinutes: number | null;
  recurrence: "daily" | "weekly" | "monthly" | null;
  joinCode: string | null;
  isRecording: boolean;
  createdBy: string;
  invitees: Array<{ userId: string }>;
  participants: Participant[];
  /** Same as `createdBy`; read by the media token route. */
  hostId: string;
  /** Creator, invitees and every member who joined; read by the media token route. */
  participantIds: string[];
  channelId: string | null;
}

/** Keeps the id lists other modules read in step with the invitees and participants. */
export function syncIds(m: Meeting): Meeting {
  m.hostId = m.createdBy;
  const ids = new Set([m.createdBy, ...m.invitees.map((i) => i.userId), ...m.participants.filter((p) => !p.guestName).map((p) => p.userId)]);
  m.participantIds = [...ids].filter(Boolean);
  return m;
}

export function makeMeeting(p: Partial<Meeting> & { organisationId: string; createdBy: string; title: string }): Meeting {
  return syncIds({
    id: newId(),
    workspaceId: null,
    description: null,
    type: "meeting",
    status: "scheduled",
    scheduledAt: null,
    startedAt: null,
    endedAt: null,
    createdAt: new Date().toISOString(),
    durationMinutes: null,
    recurrence: null,
    joinCode: null,
    isRecording: false,
    invitees: [],
    participants: [],
    hostId: p.createdBy,
    participantIds: [],
    channelId: null,
    ...p,
  } as Meeting);
}

/** The seeded meetings: one scheduled stand-up with a join code, one ended retro with a transcript. */
export function seedMeetings(): Meeting[] {
  const O = IDS.orgMain;
  return [
    makeMeeting({
      id: "m-standup",
      organisationId: O,
      title: "Team standup",
      description: "Daily sync",
      scheduledAt: at(2 * 3_600_000),
      durationMinutes: 30,
      recurrence: "daily",
      joinCode: "K7M2P4NQ",
      createdBy: U.admin,
      invitees: [{ userId: U.member }],
      createdAt: at(-DAY),
    }),
    makeMeeting({
      id: "m-old",
      organisationId: O,
      title: "Old retro",
      scheduledAt: at(-3 * DAY),
      startedAt: at(-3 * DAY),
      endedAt: at(-3 * DAY + 3_600_000),
      status: "ended",
      durationMinutes: 60,
      createdBy: U.admin,
      invitees: [{ userId: U.member }],
      createdAt: at(-4 * DAY),
      participants: [
        { userId: U.admin, leftAt: at(-3 * DAY + 3_600_000) },
        { userId: U.member, leftAt: at(-3 * DAY + 3_600_000) },
      ],
    }),
  ];
}
