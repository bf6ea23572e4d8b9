// The public meeting endpoints a guest uses: no session or organisation headers; the join answer's
// token is the bearer of the guest's own chat requests.
import { publicRequest } from "@/api/client";

export interface GuestMeetingInfo {
  meetingId: string;
  title: string;
  type: string;
  status: string;
  scheduledAt: string | null;
  durationMinutes?: number | null;
}

export interface GuestJoinAnswer {
  roomId: string;
  displayName: string;
  userId: string;
  token: string;
  title: string;
  type: string;
}

export interface GuestMessage {
  id: string;
  userId: string;
  senderName?: string | null;
  content: string;
  attachments: Array<{ fileId: string; name?: string | null }>;
  replyToId?: string | null;
  replyTo?: { userId: string; content: string } | null;
  reactions: Array<{ emoji: string; userId: string }>;
  createdAt: string;
  updatedAt?: string | null;
}

const seg = encodeURIComponent;
const base = (token: string) => `/meetings/public/join/${seg(token)}`;
const bearer = (auth: string) => ({ authorization: "Bearer " + auth });

export const getGuestMeetingInfo = (token: string) => publicRequest<GuestMeetingInfo>(base(token));

export const joinMeetingAsGuest = (token: string, name: string, email: string) =>
  publicRequest<GuestJoinAnswer>(base(token), { method: "POST", body: { name, email } });

export const getGuestMeetingMessages = (token: string) => publicRequest<{ items: GuestMessage[] }>(`${base(token)}/messages`);

export const createGuestMeetingMessage = (token: string, auth: string, content: string, replyToId: string | null) =>
  publicRequest<GuestMessage>(`${base(token)}/messages`, { method: "POST", body: { content, replyToId }, headers: bearer(auth) });

export function uploadGuestMeetingAttachment(token: string, auth: string, file: File, content: string, replyToId: string | null) {
  const form = new FormData();
  form.append("file", file, file.name);
  form.append("content", content);
  if (replyToId) form.append("replyToId", replyToId);
  return publicRequest<GuestMessage>(`${base(token)}/attachments`, { method: "POST", body: form, headers: bearer(auth) });
}

export const reactToGuestMeetingMessage = (token: string, auth: string, messageId: string, emoji: string) =>
  publicRequest<{ reactions: GuestMessage["reactions"] }>(`${base(token)}/messages/${seg(messageId)}/reactions`, {
    method: "POST",
    body: { emoji },
    headers: bearer(auth),
  });

export const updateGuestMeetingMessage = (token: string, auth: string, messageId: string, content: string) =>
  publicRequest<unknown>(`${base(token)}/messages/${seg(messageId)}`, { method: "PATCH", body: { content }, headers: bearer(auth) });

export const deleteGuestMeetingMessage = (token: string, auth: string, messageId: string) =>
  publicRequest<unknown>(`${base(token)}/messages/${seg(messageId)}`, { method: "DELETE", headers: bearer(auth) });

/** Where a shared file opens: a link the system's opener hands to the browser. */
export const guestFileUrl = (apiBase: string, token: string, fileId: string) => `${apiBase}${base(token)}/files/${seg(fileId)}`;
