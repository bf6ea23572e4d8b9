// Pure rules of the details panels: links found in messages, pinned excerpts, moderator actions.
import type { Channel, Message } from "../types";

const URLS = /https?:\/\/[^\s<>"')]+/gi;

/** Every http(s) URL of the loaded messages that are not deleted, first seen first, each once. */
export function messageLinks(messages: Message[]): string[] {
  const seen = new Set<string>();
  for (const m of messages) {
    if (m.deletedAt || m.pending) continue;
    for (const hit of m.content.matchAll(URLS)) {
      const url = hit[0].replace(/[.,;:!?]+$/, "");
      if (/^https?:\/\/[^/]/i.test(url)) seen.add(url);
    }
  }
  return [...seen];
}

export const PIN_EXCERPT_MAX = 80;
export const pinExcerpt = (text: string) => (text.length > PIN_EXCERPT_MAX ? text.slice(0, PIN_EXCERPT_MAX) + "…" : text);

/** What an owner's panel offers beside a member: none for themselves or the channel's owner. */
export function moderatorAction(ch: Channel, mayModerate: boolean, myId: string | null, memberId: string): "Moderator" | "Demote" | null {
  if (!mayModerate || memberId === myId) return null;
  const role = ch.members.find((m) => m.userId === memberId)?.role;
  if (role === "moderator") return "Demote";
  if (role === "member") return "Moderator";
  return null;
}
