// Starting a call: the meeting or voice room behind it, then the ring to everyone invited, then the
// call page with the user joining on arrival. Shared by every area that offers a call button.
import { apiRequest } from "@/api/client";
import type { CallRing } from "@/api/ring-machine";
import { useMainStore } from "@/store/main";

export interface CreatedMeeting {
  id: string;
  title: string;
}

export const createMeeting = (body: Record<string, unknown>) => apiRequest<CreatedMeeting>("/meetings", { method: "POST", body });
export const createVoiceRoom = (body: Record<string, unknown>) => apiRequest<CreatedMeeting>("/meetings/voice-rooms", { method: "POST", body });

export interface CallStart {
  kind: "audio" | "video";
  title: string;
  workspaceId: string | null;
  channelId: string | null;
  callerName: string;
  /** Everyone to invite and ring; the user is left out by the caller. */
  inviteeIds: string[];
}

/** Creates the call, rings its people (nobody when there is no one else) and opens its page. */
export async function startCall(c: CallStart, ring: (r: CallRing) => void): Promise<CreatedMeeting> {
  const body = { title: c.title, workspaceId: c.workspaceId ?? undefined, inviteeIds: c.inviteeIds, call: true, channelId: c.channelId ?? undefined };
  const meeting = c.kind === "video" ? await createMeeting(body) : await createVoiceRoom(body);
  if (c.inviteeIds.length)
    ring({ meetingId: meeting.id, kind: c.kind, title: c.title, channelId: c.channelId, callerName: c.callerName, userIds: c.inviteeIds });
  const store = useMainStore.getState();
  store.setAutoJoinMeeting(meeting.id);
  store.setActiveView(c.kind === "video" ? "meeting" : "voice", { meetingId: meeting.id });
  return meeting;
}
