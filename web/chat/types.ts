// Shapes of the chat data as the service returns them.
export type ChannelRole = "owner" | "moderator" | "member";

export interface Channel {
  id: string;
  name: string;
  type: "public" | "private" | "direct";
  workspaceId?: string | null;
  createdBy?: string;
  createdAt: string;
  updatedAt: string;
  members: Array<{ id: string; userId: string; role: ChannelRole }>;
}

export interface Message {
  id: string;
  channelId: string;
  senderId: string;
  parentMessageId: string | null;
  content: string;
  type?: string;
  metadata?: {
    replyTo?: { id: string; senderId: string; content: string; createdAt: string };
    forwarded?: { channelId: string; messageId: string; senderId?: string; senderName?: string };
    [k: string]: unknown;
  } | null;
  attachments?: Array<{ id: string; fileId: string }>;
  reactions?: Array<{ emoji: string; userId: string }>;
  _count?: { replies?: number };
  threadParticipants?: Array<{ userId: string }>;
  createdAt: string;
  updatedAt?: string;
  editedAt?: string | null;
  deletedAt?: string | null;
  pinnedAt?: string | null;
  /** Held in the offline queue. */
  pending?: boolean;
  /** The queue record behind a pending message. */
  queueId?: string;
  /** Why the service refused the queued record, when it did. */
  refused?: string;
}

export interface MessagePage {
  items: Message[];
  nextCursor: string | null;
}
