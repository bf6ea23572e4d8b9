// Rules of comment threads that need no screen: links, follower and unread lists, pin colours and
// which thread a comment opens.
import type { Comment } from "./store/board-store";

export const PIN_COLORS = ["#64748b", "#22c55e", "#ef4444", "#06b6d4", "#1f2937"];
export const DEFAULT_PIN = "#fbbf24";
export const COMMENT_REACTIONS = ["👍", "❤️", "😂", "😮", "🎉", "🙏"];

type Meta = Record<string, unknown>;

/** The link to a comment: the app's own scheme inside the desktop host, else this page's address. */
export function commentLink(canvasId: string, commentId: string, inHost: boolean, origin: string): string {
  const seg = encodeURIComponent;
  return inHost
    ? `corvanta://canvas/${seg(canvasId)}/comment/${seg(commentId)}`
    : `${origin}/?view=canvas-board&canvas=${seg(canvasId)}&comment=${seg(commentId)}`;
}

const listOf = (m: Meta, key: string): string[] => {
  const list = m[key];
  return Array.isArray(list) ? list : [];
};

/** The metadata with the user put into (or taken out of) one of its user lists. */
export function withUser(m: Meta, key: "followers" | "unreadBy", user: string, on: boolean): Meta {
  const list = listOf(m, key).filter((x) => x !== user);
  return { ...m, [key]: on ? [...list, user] : list };
}

export const hasUser = (m: Meta | undefined, key: "followers" | "unreadBy", user: string | null) => !!user && listOf(m ?? {}, key).includes(user);

/** Choosing the pin's current colour clears it (back to the default). */
export function withPinColor(m: Meta, color: string): Meta {
  const { color: current, ...rest } = m;
  return current === color ? rest : { ...rest, color };
}

/** The top comment whose thread shows this comment (a reply opens its parent's thread). */
export function threadOf(comments: readonly Comment[], id: string): Comment | null {
  const c = comments.find((x) => x.id === id);
  if (!c) return null;
  return c.parentId ? (comments.find((x) => x.id === c.parentId) ?? null) : c;
}
