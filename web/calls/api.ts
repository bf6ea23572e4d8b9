// The service calls of the call screens.
import { apiRequest } from "@/api/client";

const seg = encodeURIComponent;
const m = (id: string) => `/meetings/${seg(id)}`;

export interface CallMeeting {
  id: string;
  title: string;
  type: string;
  status: string;
  scheduledAt: string | null;
  startedAt: string | null;
  createdAt: string | null;
  durationMinutes: number | null;
  joinCode: string | null;
  isRecording?: boolean;
  createdBy: string;
  invitees?: Array<{ userId: string }>;
  participants?: Array<{ userId: string; guestName?: string | null; leftAt?: string | null }>;
}

export interface ChatAttachment {
  fileId: string;
  name: string;
  mimeType: string;
  size: number;
}

export interface ChatMessage {
  id: string;
  userId: string;
  senderName?: string;
  name?: string;
  content: string;
  attachments: ChatAttachment[];
  replyToId?: string | null;
  replyTo?: { userId: string; content: string } | null;
  reactions: Array<{ emoji: string; userId: string }>;
  createdAt: string;
  updatedAt?: string | null;
}

export const getMeeting = (id: string) => apiRequest<CallMeeting>(m(id));
export const startMeeting = (id: string) => apiRequest<CallMeeting>(`${m(id)}/start`, { method: "POST" });
export const joinMeeting = (id: string, name: string) => apiRequest<CallMeeting>(`${m(id)}/join`, { method: "POST", body: { name } });
export const leaveMeeting = (id: string) => apiRequest<unknown>(`${m(id)}/leave`, { method: "POST" });
export const endMeeting = (id: string) => apiRequest<unknown>(`${m(id)}/end`, { method: "POST" });
export const setScreenShare = (id: string, isScreenSharing: boolean) =>
  apiRequest<unknown>(`${m(id)}/screen-share`, { method: "POST", body: { isScreenSharing } });
export const setMeetingRecording = (id: string, recording: boolean) => apiRequest<unknown>(`${m(id)}/recording`, { method: "POST", body: { recording } });
export const getMeetingShareLink = (id: string) => apiRequest<{ url: string }>(`${m(id)}/share-link`, { method: "POST" });
export const inviteMeetingParticipants = (id: string, userIds: string[]) => apiRequest<unknown>(`${m(id)}/invitees`, { method: "POST", body: { userIds } });
export const getMeetingMessages = (id: string, cursor?: string) =>
  apiRequest<{ items: ChatMessage[] }>(`${m(id)}/messages?limit=50${cursor ? `&cursor=${seg(cursor)}` : ""}`);
export const createMeetingMessage = (id: string, body: { content: string; attachments?: ChatAttachment[]; replyToId?: string | null }) =>
  apiRequest<ChatMessage>(`${m(id)}/messages`, { method: "POST", body });
export const reactToMeetingMessage = (id: string, messageId: string, emoji: string) =>
  apiRequest<{ reactions: ChatMessage["reactions"] }>(`${m(id)}/messages/${seg(messageId)}/reactions`, { method: "POST", body: { emoji } });
export const updateMeetingMessage = (id: string, messageId: string, content: string) =>
  apiRequest<ChatMessage>(`${m(id)}/messages/${seg(messageId)}`, { method: "PUT", body: { content } });
export const deleteMeetingMessage = (id: string, messageId: string) => apiRequest<unknown>(`${m(id)}/messages/${seg(messageId)}`, { method: "DELETE" });
export const createMeetingReaction = (id: string, emoji: string) =>
  apiRequest<{ id: string; emoji: string; userId: string }>(`${m(id)}/reactions`, { method: "POST", body: { emoji } });
export const getMeetingRaiseHands = (id: string) => apiRequest<Array<{ userId: string; raised: boolean }>>(`${m(id)}/raise-hands`);
export const updateMeetingRaiseHand = (id: string, raised: boolean) => apiRequest<unknown>(`${m(id)}/raise-hand`, { method: "POST", body: { raised } });
