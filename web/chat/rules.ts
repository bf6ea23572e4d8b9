// Pure rules of the chat pages: when to queue, list labels and times, the typing line, "Seen",
// presence dots and message rights.
import type { Connection } from "@/store/main";
import type { PresenceStatus } from "@/api/presence";
import type { Channel, Message } from "./types";
import { dayKey, formatDate } from "@/ui/dates";

export type SendRoute = "send" | "queue";

/** Only a browser that is online with a connected socket calls the service; all else queues. */
export function sendRoute(online: boolean, connection: Connection): SendRoute {
  return online && connection === "connected" ? "send" : "queue";
}

/** After a failed call: a network failure (status 0) queues, anything else is refused. */
export function failureRoute(e: unknown): "queue" | "refused" {
  const status = (e as { status?: unknown } | null)?.status;
  return status === 0 ? "queue" : "refused";
}

export function otherMembers(ch: Channel, myId: string | null): string[] {
  return ch.members.map((m) => m.userId).filter((id) => id !== myId);
}

/** Label of a conversation: the others' names, "+n" past two. */
export function conversationLabel(ch: Channel, myId: string | null, nameOf: (id: string) => string): string {
  const others = otherMembers(ch, myId);
  if (others.length === 0) return ch.name || "Direct message";
  if (others.length <= 2) return others.map(nameOf).join(", ");
  return others.slice(0, 2).map(nameOf).join(", ") + " +" + (others.length - 2);
}

export function conversationSubtitle(ch: Channel, myId: string | null, emailOf: (id: string) => string | undefined): string {
  const others = otherMembers(ch, myId);
  if (others.length === 1) return emailOf(others[0]!) ?? "Direct message";
  if (others.length > 1) return ch.members.length + " members";
  return "Direct message";
}

const sameDay = (a: Date, b: Date) => a.toLocaleDateString() === b.toLocaleDateString();

/** Two-digit hour and minute. */
export function timeOfDay(iso: string): string {
  return new Date(iso).toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
}

/** Time of day when today, else day and short month. */
export function listTime(iso: string, now = new Date()): string {
  const d = new Date(iso);
  if (sameDay(d, now)) return timeOfDay(iso);
  return d.toLocaleDateString([], { day: "numeric", month: "short" });
}

/** The date dividers of a list in time order: the first message of each day (in the organisation's
 * zone) → that day's date. */
export function dayDividers(messages: ReadonlyArray<{ id: string; createdAt: string }>, zone?: string | null): Map<string, string> {
  const out = new Map<string, string>();
  let last = "";
  for (const m of messages) {
    const day = zone === undefined ? dayKey(m.createdAt) : dayKey(m.createdAt, zone);
    if (!day || day === last) continue;
    last = day;
    out.set(m.id, zone === undefined ? formatDate(m.createdAt) : formatDate(m.createdAt, zone));
  }
  return out;
}

/** A conversation's last activity: its last update, or a newer message seen since the list was read. */
export function lastActivity(c: Pick<Channel, "id" | "updatedAt" | "createdAt">, seen: ReadonlyMap<string, string> = new Map()): string {
  const listed = c.updatedAt ?? c.createdAt;
  const newer = seen.get(c.id);
  return newer && Date.parse(newer) > Date.parse(listed) ? newer : listed;
}

/** Conversations, most recently active first. */
export function sortConversations(list: Channel[], seen?: ReadonlyMap<string, string>): Channel[] {
  return [...list].sort((a, b) => Date.parse(lastActivity(b, seen)) - Date.parse(lastActivity(a, seen)));
}

export function typingLine(names: string[]): string {
  if (names.length === 0) return "";
  return names.join(", ") + (names.length === 1 ? " is" : " are") + " typing…";
}

/** "Seen": the first other member read at or after the user's own newest message. */
export function isSeen(messages: Message[], myId: string | null, otherIds: string[], readAt: Record<string, string>): boolean {
  const mine = [...messages].reverse().find((m) => m.senderId === myId && !m.pending);
  const first = otherIds[0];
  if (!mine || !first || !readAt[first]) return false;
  return new Date(readAt[first]).getTime() >= new Date(mine.createdAt).getTime();
}

/** The newest loaded message when it is another member's (the one to acknowledge), else null. */
export function readReceiptTarget(messages: Message[], myId: string | null): string | null {
  const last = messages[messages.length - 1];
  if (!last || last.pending || last.senderId === myId) return null;
  return last.id;
}

/** A conversation's dot: the first status of the others that is not offline. */
export function conversationStatus(others: string[], statusOf: (id: string) => PresenceStatus): PresenceStatus {
  for (const id of others) {
    const s = statusOf(id);
    if (s !== "offline") return s;
  }
  return "offline";
}

export interface Rights {
  edit: boolean;
  delete: boolean;
}

/**
 * Channels: own messages with the permission; owners and moderators holding the delete permission
 * delete any. Conversations: edit needs the edit permission, delete applies to own messages only.
 */
export function messageRights(msg: Message, ch: Channel, myId: string | null, can: (p: string) => boolean): Rights {
  const own = msg.senderId === myId;
  const isCall = msg.type === "call";
  if (msg.deletedAt || msg.pending || msg.type === "system") return { edit: false, delete: false };
  const canEdit = can("collaboration.message.edit");
  const canDelete = can("collaboration.message.delete");
  if (ch.type === "direct") return { edit: own && !isCall && canEdit, delete: own && canDelete };
  const role = ch.members.find((m) => m.userId === myId)?.role;
  const moderates = role === "owner" || role === "moderator";
  return { edit: own && !isCall && canEdit, delete: canDelete && (own || moderates) };
}

/** Reactions grouped by emoji in first-seen order, with whether the user is among them. */
export function groupReactions(reactions: Array<{ emoji: string; userId: string }>, myId: string | null) {
  const groups = new Map<string, { emoji: string; count: number; mine: boolean }>();
  for (const r of reactions) {
    const g = groups.get(r.emoji) ?? { emoji: r.emoji, count: 0, mine: false };
    g.count++;
    if (r.userId === myId) g.mine = true;
    groups.set(r.emoji, g);
  }
  return [...groups.values()];
}

export const QUICK_REACTIONS = ["👍", "❤️", "😂", "🎉", "👀", "🙏", "✅", "🔥"];

/** The first http(s) URL of a message: it ends before white space, angle brackets, quotes or a
 * closing parenthesis, and loses trailing sentence punctuation. */
export function firstUrl(content: string): string | null {
  const m = /https?:\/\/[^\s<>"')]+/i.exec(content);
  if (!m) return null;
  const url = m[0].replace(/[.,;:!?]+$/, "");
  return /^https?:\/\/[^/]/i.test(url) ? url : null;
}
