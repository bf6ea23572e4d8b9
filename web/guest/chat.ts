// The guest's chat list. Guests have no realtime socket: a poll every few seconds is the truth, and
// members relay changes through the media room in between. Relays are taken only from members (a
// guest could otherwise post as anyone), and a relayed message that a later poll does not list is
// dropped, so a forged or lost relay never stays.
import type { RoomEvent } from "@/media/engine";
import type { GuestMessage } from "./api";

export const POLL_MS = 8000;

export interface ChatEntry extends GuestMessage {
  /** Set while the message is known only from a relay: the tick it arrived at. */
  relayedAt?: number;
}

export interface ChatList {
  messages: ChatEntry[];
  /** Ids of the last poll's answer. */
  polled: Set<string>;
}

export const EMPTY_CHAT: ChatList = { messages: [], polled: new Set() };

const at = (m: GuestMessage) => Date.parse(m.createdAt) || 0;
const sorted = (list: ChatEntry[]) => [...list].sort((a, b) => at(a) - at(b));

function normal(m: GuestMessage): GuestMessage {
  return { ...m, attachments: m.attachments ?? [], reactions: m.reactions ?? [] };
}

/**
 * A poll's answer merged in. `startedAt` is the tick the poll was sent at: relays that arrived
 * before it and are missing from the answer are gone.
 */
export function mergePoll(list: ChatList, items: GuestMessage[], startedAt: number): ChatList {
  const fresh = new Map(items.map((m) => [m.id, normal(m)]));
  const kept: ChatEntry[] = [];
  for (const m of list.messages) {
    const now = fresh.get(m.id);
    if (now) {
      kept.push({
        ...m,
        content: now.content,
        updatedAt: now.updatedAt,
        reactions: now.reactions,
        replyTo: now.replyTo,
        replyToId: now.replyToId,
        attachments: now.attachments,
        relayedAt: undefined,
      });
      fresh.delete(m.id);
      continue;
    }
    if (list.polled.has(m.id)) continue;
    if (m.relayedAt !== undefined && m.relayedAt <= startedAt) continue;
    kept.push(m);
  }
  return { messages: sorted([...kept, ...fresh.values()]), polled: new Set(items.map((m) => m.id)) };
}

/** A message of our own (a send's answer), added at once. */
export function addOwn(list: ChatList, m: GuestMessage): ChatList {
  if (list.messages.some((x) => x.id === m.id)) return list;
  return { ...list, messages: sorted([...list.messages, normal(m)]) };
}

export function patchMessage(list: ChatList, id: string, patch: Partial<GuestMessage>): ChatList {
  return { ...list, messages: list.messages.map((m) => (m.id === id ? { ...m, ...patch } : m)) };
}

export function removeMessage(list: ChatList, id: string): ChatList {
  return { ...list, messages: list.messages.filter((m) => m.id !== id) };
}

/** Whether an envelope's user is a member: named, and not a guest. */
export const fromMember = (userId: string | null | undefined): userId is string => !!userId && !userId.startsWith("guest:");

const str = (v: unknown) => (typeof v === "string" ? v : "");

/** A relayed room event applied; anything not from a member, or not chat, leaves the list alone. */
export function applyRelay(list: ChatList, ev: Pick<RoomEvent, "userId" | "data">, tick: number): ChatList {
  if (!fromMember(ev.userId)) return list;
  const d = ev.data;
  if (d.kind === "chat") {
    const raw = (d.message ?? {}) as Record<string, unknown>;
    const id = str(raw.id);
    const attachments = Array.isArray(raw.attachments) ? raw.attachments : [];
    if (!id || (!str(raw.content) && !attachments.length) || list.messages.some((m) => m.id === id)) return list;
    const entry: ChatEntry = {
      id,
      userId: str(raw.userId),
      senderName: str(raw.name) || str(raw.senderName) || null,
      content: str(raw.content),
      attachments,
      replyToId: (raw.replyToId ?? null) as GuestMessage["replyToId"],
      replyTo: (raw.replyTo ?? null) as GuestMessage["replyTo"],
      reactions: Array.isArray(raw.reactions) ? raw.reactions : [],
      createdAt: str(raw.createdAt) || new Date().toISOString(),
      updatedAt: str(raw.updatedAt) || null,
      relayedAt: tick,
    };
    return { ...list, messages: sorted([...list.messages, entry]) };
  }
  if (d.kind === "chat_update") {
    const raw = (d.message ?? {}) as Record<string, unknown>;
    const id = str(raw.id);
    if (!id) return list;
    const patch: Partial<GuestMessage> = {};
    if (typeof raw.content === "string") patch.content = raw.content;
    if (typeof raw.updatedAt === "string") patch.updatedAt = raw.updatedAt;
    if (Array.isArray(raw.reactions)) patch.reactions = raw.reactions;
    return patchMessage(list, id, patch);
  }
  if (d.kind === "chat_delete") {
    const id = str(d.messageId);
    return id ? removeMessage(list, id) : list;
  }
  return list;
}
