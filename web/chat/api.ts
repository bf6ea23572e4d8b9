// The chat operations of the REST API.
import { apiRequest, downloadBinary } from "@/api/client";
import type { Channel, Message, MessagePage } from "./types";

const enc = encodeURIComponent;

export const getChannels = () => apiRequest<Channel[]>("/channels");
export const createChannel = (body: { name: string; workspaceId?: string | null; type?: "public" | "private"; memberIds: string[] }) =>
  apiRequest<Channel>("/channels", { method: "POST", body: { type: "public", ...body } });
export const createDirectChannel = (memberIds: string[]) => apiRequest<Channel>("/channels/direct", { method: "POST", body: { memberIds } });

export function getMessages(channelId: string, cursor?: string | null, query?: string): Promise<MessagePage> {
  const q = new URLSearchParams({ limit: "50" });
  if (cursor) q.set("cursor", cursor);
  if (query) q.set("query", query);
  return apiRequest<MessagePage>(`/channels/${enc(channelId)}/messages?${q}`);
}

export interface SendPayload {
  channelId: string;
  content: string;
  attachmentIds: string[];
  parentMessageId: string | null;
  replyToMessageId: string | null;
}

export const sendMessage = (body: SendPayload) => apiRequest<Message>("/messages", { method: "POST", body });
export const updateMessage = (id: string, content: string) => apiRequest<Message>(`/messages/${enc(id)}`, { method: "PATCH", body: { content } });
export const deleteMessage = (id: string) => apiRequest<unknown>(`/messages/${enc(id)}`, { method: "DELETE" });
export const toggleMessageReaction = (id: string, emoji: string) => apiRequest<Message>(`/messages/${enc(id)}/reactions`, { method: "POST", body: { emoji } });

export const getPinnedMessages = (channelId: string) => apiRequest<Message[]>(`/channels/${enc(channelId)}/pinned`);
export const pinMessage = (id: string, body: { durationMinutes?: number; notify: boolean }) =>
  apiRequest<Message>(`/messages/${enc(id)}/pin`, { method: "POST", body });
export const unpinMessage = (id: string) => apiRequest<Message>(`/messages/${enc(id)}/pin`, { method: "DELETE" });

export interface LinkPreview {
  url: string;
  title?: string | null;
  description?: string | null;
  imageUrl?: string | null;
  siteName?: string | null;
  domain?: string | null;
}
export const getLinkPreview = (url: string) => apiRequest<LinkPreview | null>(`/link-preview?url=${enc(url)}`);
export const fetchLinkPreviewImage = (url: string) => downloadBinary(`/link-preview/image?url=${enc(url)}`, "Preview image");

export interface ForwardPayload {
  channelId: string;
  content: string;
  attachmentIds: string[];
  metadata: { forwarded: { channelId: string; messageId: string; senderId?: string; senderName?: string } };
}
export const forwardMessage = (body: ForwardPayload) => apiRequest<Message>("/messages", { method: "POST", body });

export const updateChannel = (id: string, body: { name: string; type: "public" | "private" }) =>
  apiRequest<Channel>(`/channels/${enc(id)}`, { method: "PATCH", body });
export const replaceChannelMembers = (id: string, memberIds: string[]) =>
  apiRequest<Channel>(`/channels/${enc(id)}/members`, { method: "PUT", body: { memberIds } });
export const addChannelMembers = (id: string, memberIds: string[]) =>
  apiRequest<Channel>(`/channels/${enc(id)}/members`, { method: "POST", body: { memberIds } });
export const deleteChannel = (id: string) => apiRequest<unknown>(`/channels/${enc(id)}`, { method: "DELETE" });
export const addChannelModerator = (id: string, userId: string) => apiRequest<Channel>(`/channels/${enc(id)}/moderators`, { method: "POST", body: { userId } });
export const removeChannelModerator = (id: string, userId: string) =>
  apiRequest<Channel>(`/channels/${enc(id)}/moderators/${enc(userId)}`, { method: "DELETE" });

export function getThreadMessages(parentId: string, cursor?: string | null): Promise<MessagePage> {
  const q = new URLSearchParams({ limit: "50" });
  if (cursor) q.set("cursor", cursor);
  return apiRequest<MessagePage>(`/messages/${enc(parentId)}/thread?${q}`);
}
export const getThreadParticipants = (parentId: string) => apiRequest<{ userIds: string[] }>(`/messages/${enc(parentId)}/thread/participants`);
export const updateThreadParticipants = (parentId: string, userIds: string[]) =>
  apiRequest<{ userIds: string[] }>(`/messages/${enc(parentId)}/thread/participants`, { method: "PUT", body: { userIds } });

export { getProjects, createTaskFromMessage, type ProjectRef } from "@/api/tasks";
export const createTask = (body: { projectId: string; title: string; description: string }) =>
  apiRequest<{ id: string; projectId: string }>("/tasks", { method: "POST", body });

export interface ChannelFile {
  id: string;
  originalName: string;
  mimeType?: string;
  size?: number;
  createdAt?: string;
  resourceType?: string | null;
  resourceId?: string | null;
}
export const getFiles = (resourceType: string, resourceId: string) =>
  apiRequest<ChannelFile[]>(`/files?resourceType=${enc(resourceType)}&resourceId=${enc(resourceId)}`);
