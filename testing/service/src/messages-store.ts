// Chat messages as stored: the record, the table (store.ext "messages") and reading it by pages.
import type { Ctx } from "./context.ts";

export interface Message {
  id: string;
  channelId: string;
  senderId: string;
  parentMessageId: string | null;
  content: string;
  type: string;
  metadata: Record<string, unknown> | null;
  attachments: Array<{ id: string; fileId: string }>;
  reactions: Array<{ emoji: string; userId: string }>;
  createdAt: string;
  updatedAt: string;
  editedAt: string | null;
  deletedAt: string | null;
  pinnedAt: string | null;
}

/** A plain stored message: the given fields over an unedited, undeleted, unpinned text message. */
export function messageRecord(p: Pick<Message, "id" | "channelId" | "senderId" | "content" | "createdAt"> & Partial<Message>): Message {
  return {
    parentMessageId: null,
    type: "text",
    metadata: null,
    attachments: [],
    reactions: [],
    updatedAt: p.createdAt,
    editedAt: null,
    deletedAt: null,
    pinnedAt: null,
    ...p,
  };
}

export function messagesOf(ctx: Ctx): Map<string, Message> {
  let m = ctx.store.ext.get("messages") as Map<string, Message> | undefined;
  if (!m) ctx.store.ext.set("messages", (m = new Map()));
  return m;
}

/** One page: newest page first, each page's items oldest first; the cursor is the oldest id given. */
export function pageOf(all: Message[], limit: number, cursor: string | null): { items: Message[]; nextCursor: string | null } {
  const end = cursor ? all.findIndex((m) => m.id === cursor) : all.length;
  const upto = end < 0 ? all.length : end;
  const items = all.slice(Math.max(0, upto - limit), upto);
  return { items, nextCursor: upto - limit > 0 ? (items[0]?.id ?? null) : null };
}
