// Cache patches and invalidations for the data events the realtime connection receives.
import type { QueryClient } from "@tanstack/react-query";

type Msg = { id?: string; [k: string]: unknown };

interface Paged {
  pages: Array<{ items?: Msg[]; [k: string]: unknown }>;
  pageParams?: unknown[];
}

function isPaged(v: unknown): v is Paged {
  return !!v && typeof v === "object" && Array.isArray((v as Paged).pages);
}

function itemsOf(v: unknown): Msg[] | null {
  if (Array.isArray(v)) return v as Msg[];
  if (v && typeof v === "object" && Array.isArray((v as { items?: unknown }).items)) return (v as { items: Msg[] }).items;
  return null;
}

function withItems(v: unknown, items: Msg[]): unknown {
  return Array.isArray(v) ? items : { ...(v as object), items };
}

function contains(v: unknown, id: string | undefined): boolean {
  if (!id) return false;
  if (isPaged(v)) return v.pages.some((p) => (p.items ?? []).some((m) => m?.id === id));
  return (itemsOf(v) ?? []).some((m) => m?.id === id);
}

/** Appends a message to the first page (the newest) unless it is already cached. */
export function appendToFirstPage(data: unknown, msg: Msg): unknown {
  if (data === undefined || contains(data, msg.id)) return data;
  if (isPaged(data)) {
    if (data.pages.length === 0) return data;
    const [first, ...rest] = data.pages;
    return { ...data, pages: [{ ...first, items: [...(first.items ?? []), msg] }, ...rest] };
  }
  const items = itemsOf(data);
  return items ? withItems(data, [...items, msg]) : data;
}

/** Puts an item in front of a list unless it is already there. */
export function prependUnlessPresent(data: unknown, item: Msg): unknown {
  if (data === undefined || contains(data, item.id)) return data;
  const items = itemsOf(data);
  return items ? withItems(data, [item, ...items]) : data;
}

/** Applies `fn` to the message with that id wherever it sits. */
export function patchMessage(data: unknown, id: string, fn: (m: Msg) => Msg): unknown {
  if (data === undefined || !id) return data;
  const patchList = (items: Msg[]) => {
    let changed = false;
    const next = items.map((m) => {
      if (m?.id !== id) return m;
      changed = true;
      return fn(m);
    });
    return changed ? next : items;
  };
  if (isPaged(data)) {
    let changed = false;
    const pages = data.pages.map((p) => {
      const items = p.items ?? [];
      const next = patchList(items);
      if (next === items) return p;
      changed = true;
      return { ...p, items: next };
    });
    return changed ? { ...data, pages } : data;
  }
  const items = itemsOf(data);
  if (!items) {
    // a single message (a thread's parent record, for instance)
    if (data && typeof data === "object" && (data as Msg).id === id) return fn(data as Msg);
    return data;
  }
  const next = patchList(items);
  return next === items ? data : withItems(data, next);
}

const str = (v: unknown): string | undefined => (typeof v === "string" && v ? v : undefined);

export type EventPayload = Record<string, unknown>;

/**
 * The cache work of one data event (everything but new messages, notifications, presence and
 * sync, which need more than the cache). Returns false for events it does not know.
 */
export function applyCacheEvent(qc: QueryClient, event: string, p: EventPayload): boolean {
  const inv = (key: unknown[], exact = false) => void qc.invalidateQueries({ queryKey: key, exact });
  const projectId = str(p?.projectId);
  const byProject = (...families: string[]) => {
    if (!projectId) return;
    for (const f of families) inv([f, projectId]);
  };
  switch (event) {
    case "project.created":
    case "project.updated":
    case "project.deleted":
      inv(["projects"]);
      byProject("project-activity");
      return true;
    case "task.created":
    case "task.updated":
    case "task.completed":
      byProject("tasks", "project-activity");
      return true;
    case "project.comment.created":
    case "project.comment.updated":
    case "project.comment.deleted":
      byProject("project-comments", "project-activity");
      return true;
    case "project.attachment.added":
    case "project.attachment.removed":
      byProject("project-attachments", "project-activity");
      return true;
    case "approval.created":
    case "approval.approved":
    case "approval.rejected":
      byProject("approvals", "project-activity");
      return true;
    case "channel.created":
    case "channel.updated":
    case "channel.deleted":
    case "channel.members_updated":
      inv(["channels"]);
      return true;
    case "message.updated": {
      const id = str(p?.id);
      const channelId = str(p?.channelId);
      if (id && channelId) qc.setQueryData(["messages", channelId], (d: unknown) => patchMessage(d, id, () => ({ ...p })));
      if (id && Array.isArray(p?.threadParticipantIds)) {
        qc.setQueryData(["thread-participants", id], { userIds: p.threadParticipantIds });
      }
      const parent = str(p?.parentMessageId);
      if (id && parent) qc.setQueryData(["thread", parent], (d: unknown) => patchMessage(d, id, () => ({ ...p })));
      return true;
    }
    case "message.deleted": {
      const id = str(p?.id) ?? str(p?.messageId);
      const channelId = str(p?.channelId);
      if (id && channelId) {
        qc.setQueryData(["messages", channelId], (d: unknown) =>
          patchMessage(d, id, (m) => ({ ...m, content: "", deletedAt: p?.deletedAt ?? new Date().toISOString(), attachments: [] })),
        );
      }
      inv(["thread"]);
      return true;
    }
    case "message.reaction.updated": {
      const id = str(p?.messageId) ?? str(p?.id);
      const channelId = str(p?.channelId);
      if (id && channelId) {
        qc.setQueryData(["messages", channelId], (d: unknown) => patchMessage(d, id, (m) => ({ ...m, reactions: p?.reactions ?? [] })));
      }
      inv(["thread"]);
      return true;
    }
    case "user.updated":
      inv(["users"]);
      inv(["me"]);
      return true;
    case "meeting.created":
    case "meeting.started":
    case "voice.room.created":
    case "meeting.ended":
    case "call.ended":
      inv(["meetings"]);
      inv(["calendar-events"]);
      return true;
    case "meeting.participants.invited": {
      const id = str(p?.meetingId) ?? str(p?.id);
      if (id) inv(["meeting", id]);
      inv(["meetings"]);
      inv(["calendar-events"]);
      return true;
    }
    case "meeting.participant.joined":
    case "meeting.participant.left": {
      const id = str(p?.meetingId);
      if (id) inv(["meeting", id]);
      inv(["meetings"]);
      return true;
    }
    case "meeting.chat.created": {
      const meetingId = str(p?.meetingId);
      if (meetingId) qc.setQueryData(["meeting-messages", meetingId], (d: unknown) => appendToFirstPage(d, p as Msg));
      return true;
    }
    case "meeting.reaction.created": {
      const meetingId = str(p?.meetingId);
      if (meetingId) qc.setQueryData(["meeting-reactions", meetingId], (d: unknown) => prependUnlessPresent(d, p as Msg));
      return true;
    }
    case "meeting.raise_hand.changed": {
      const meetingId = str(p?.meetingId);
      if (meetingId) inv(["meeting-raise-hands", meetingId]);
      return true;
    }
    case "meeting.recording.changed":
      inv(["meetings"]);
      return true;
    case "ai.action.requested":
      inv(["ai-pending-actions"]);
      return true;
    default:
      return false;
  }
}
