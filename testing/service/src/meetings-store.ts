// Meetings of the double: the records (kept in the home data, where other areas read them by id;
// their shape and seed in meetings-seed.ts), calendar events, seeded busy intervals, guest tokens
// and the rights every meetings route checks.
import { createHmac, randomBytes, timingSafeEqual } from "node:crypto";
import type { Ctx } from "./context.ts";
import { IDS } from "./seed.ts";
import { membershipOf, type User } from "./store.ts";
import { homeData } from "./home-store.ts";
import { grants } from "./permissions.ts";
import type { Meeting } from "./meetings-seed.ts";

const U = IDS.users;
const DAY = 86_400_000;
const at = (offsetMs: number) => new Date(Date.now() + offsetMs).toISOString();

export interface CalendarEvent {
  id: string;
  organisationId: string;
  userIds: string[];
  title: string;
  startsAt: string;
  endsAt: string;
  sourceId: string | null;
}

interface MeetingsExtra {
  events: CalendarEvent[];
  busy: Array<{ userId: string; from: string; to: string }>;
  guestInvites: Array<{ meetingId: string; emails: string[]; by: string; at: string }>;
  transcripts: Map<string, Array<{ userId: string; speaker: string | null; text: string }>>;
  secret: Buffer;
}

const CODE_ALPHABET = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
export function newJoinCode(): string {
  const b = randomBytes(8);
  return [...b].map((x) => CODE_ALPHABET[x % CODE_ALPHABET.length]).join("");
}

function extra(ctx: Ctx): MeetingsExtra {
  let x = ctx.store.ext.get("meetings-extra") as MeetingsExtra | undefined;
  if (!x) {
    x = {
      events: [
        {
          id: "ev-standup",
          organisationId: IDS.orgMain,
          userIds: [U.admin, U.member],
          title: "Team standup",
          startsAt: at(2 * 3_600_000),
          endsAt: at(2.5 * 3_600_000),
          sourceId: "m-standup",
        },
        {
          id: "ev-planning",
          organisationId: IDS.orgMain,
          userIds: [U.admin, U.member],
          title: "Quarterly planning",
          startsAt: at(3 * DAY),
          endsAt: at(3 * DAY + 3_600_000),
          sourceId: null,
        },
      ],
      // Hana is out for the next two weeks: the schedule dialog's busy hint names her.
      busy: [{ userId: U.hr, from: at(-DAY), to: at(14 * DAY) }],
      guestInvites: [],
      transcripts: new Map([
        [
          "m-old",
          [
            { userId: U.admin, speaker: null, text: "Let's ship on Friday." },
            { userId: U.member, speaker: "Milo", text: "I'll write the release notes." },
          ],
        ],
      ]),
      secret: randomBytes(32),
    };
    ctx.store.ext.set("meetings-extra", x);
  }
  return x;
}

export const meetingsExtra = extra;

/** The meeting list itself lives in the home data, which other areas read. */
export function allMeetings(ctx: Ctx): Meeting[] {
  return homeData(ctx).meetings as Meeting[];
}

export function findMeeting(ctx: Ctx, id: string): Meeting | undefined {
  return allMeetings(ctx).find((m) => m.id === id);
}

/** Whether the user takes part in the meeting: creator, invitee or a participant. */
export function involved(m: Meeting, userId: string): boolean {
  return m.createdBy === userId || m.invitees.some((i) => i.userId === userId) || m.participants.some((p) => p.userId === userId);
}

/** Calls are private to their people; other meetings are visible to every member with the view right. */
export function mayView(ctx: Ctx, m: Meeting, user: User): boolean {
  if (!membershipOf(ctx.store, m.organisationId, user.id)) return false;
  if (involved(m, user.id)) return true;
  if (m.type === "call" || m.type === "voice_call") return false;
  return grants(ctx.store, m.organisationId, user.id, "collaboration.meeting.view");
}

// Guest tokens: base64url(meeting id) "." expiry (ms) "." HMAC-SHA256 hex of both, keyed per run.
const b64url = (s: string) => Buffer.from(s, "utf8").toString("base64url");

export function signGuestToken(ctx: Ctx, meetingId: string, ttlMs = 7 * DAY): { token: string; expiresAt: string } {
  const exp = Date.now() + ttlMs;
  const body = `${b64url(meetingId)}.${exp}`;
  const mac = createHmac("sha256", extra(ctx).secret).update(body).digest("hex");
  return { token: `${body}.${mac}`, expiresAt: new Date(exp).toISOString() };
}

/** The meeting id of a well-signed, unexpired guest token, else null. */
export function verifyGuestToken(ctx: Ctx, token: string): string | null {
  const m = /^([A-Za-z0-9_-]+)\.(\d+)\.([a-f0-9]{64})$/.exec(token);
  if (!m) return null;
  const want = createHmac("sha256", extra(ctx).secret).update(`${m[1]}.${m[2]}`).digest();
  const got = Buffer.from(m[3]!, "hex");
  if (got.length !== want.length || !timingSafeEqual(got, want)) return null;
  if (Number(m[2]) < Date.now()) return null;
  return Buffer.from(m[1]!, "base64url").toString("utf8");
}
