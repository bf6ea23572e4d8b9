// Mapping of server search results to entries that open a view, and the recent-search list.
import type { ViewParams } from "@/store/main";
import { persistedGet, persistedSet, type PersistedScope } from "@/native/db/persisted";
import { formatDate } from "@/ui/dates";

export interface SearchEntry {
  key: string;
  type: string;
  title: string;
  subtitle: string;
  preview: string;
  view: string;
  params: ViewParams;
  workspaceId?: string;
  /** A member entry: selecting it opens (or creates) the direct conversation with this user. */
  memberUserId?: string;
}

export interface ServerResult {
  id: string;
  resourceType: string;
  title?: string | null;
  content?: string | null;
  createdAt?: string | null;
  metadata?: Record<string, unknown> | null;
}

const meta = (r: ServerResult, k: string) => (typeof r.metadata?.[k] === "string" ? (r.metadata[k] as string) : undefined);

/** "voice-room" → "Voice room". */
export function typeLabel(type: string): string {
  const s = type.replace(/[-_]/g, " ");
  return s.charAt(0).toUpperCase() + s.slice(1);
}

export function mapServerResult(r: ServerResult): SearchEntry {
  const t = r.resourceType;
  let view = "channel";
  let params: ViewParams = {};
  let workspaceId: string | undefined;
  switch (t) {
    case "message":
      params = { channelId: meta(r, "channelId") ?? r.id };
      break;
    case "channel":
      params = { channelId: r.id };
      break;
    case "task":
    case "project-comment":
    case "approval":
      view = "project";
      params = { projectId: meta(r, "projectId") };
      break;
    case "project":
      view = "project";
      params = { projectId: r.id };
      break;
    case "file":
      view = "files";
      break;
    case "meeting":
      view = "meeting";
      params = { meetingId: r.id };
      break;
    case "voice-room":
      view = "voice";
      params = { meetingId: r.id };
      break;
    case "meeting-chat":
      view = "meeting";
      params = { meetingId: meta(r, "meetingId") };
      break;
    case "ai-summary":
      view = "ai";
      break;
    case "workspace":
      view = "home";
      workspaceId = r.id;
      break;
    case "organisation":
      view = "home";
      break;
    case "user":
      view = "members";
      break;
    case "employee":
    case "hrms-leave":
    case "hrms-attendance":
      view = "hrms";
      break;
    case "candidate":
    case "interview-session":
      view = "interview";
      break;
  }
  const date = r.createdAt ? formatDate(r.createdAt) : "";
  return {
    key: `${t}:${r.id}`,
    type: t,
    title: r.title || (r.content ?? "").slice(0, 60) || r.id,
    subtitle: date ? `${typeLabel(t)} · ${date}` : typeLabel(t),
    preview: r.content ?? "",
    view,
    params,
    workspaceId,
  };
}

export const CHIPS = ["All", "Messages", "Channels", "Files", "Projects", "Meetings", "Members", "Admin"] as const;
export type Chip = (typeof CHIPS)[number];

/** The `type` query value of a chip: its name in lower case without a final "s". */
export function chipType(chip: Chip): string | null {
  return chip === "All" ? null : chip.toLowerCase().replace(/s$/, "");
}

export const recentKey = (orgId: string | null) => `corvanta:${orgId ?? "none"}:recentSearches`;
/** Recent searches are the signed-in user's own. */
export const recentScope = (userId: string | null): PersistedScope => (userId ? { userId } : {});
export const RECENT_MAX = 8;

/** A kept list as texts, newest first, at most eight; anything else reads as empty. */
export function recentList(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((x): x is string => typeof x === "string").slice(0, RECENT_MAX) : [];
}

/** `text` moved to the front of `list`, cut to eight. */
export function withRecent(list: string[], text: string): string[] {
  return [text, ...list.filter((t) => t !== text)].slice(0, RECENT_MAX);
}

export async function loadRecent(orgId: string | null, userId: string | null): Promise<string[]> {
  return recentList(await persistedGet(recentKey(orgId), recentScope(userId)).catch(() => undefined));
}

/** Puts `text` at the front of the kept list (read first, so a list not loaded yet is not lost). */
export async function rememberSearch(orgId: string | null, userId: string | null, text: string): Promise<string[]> {
  const list = withRecent(await loadRecent(orgId, userId), text);
  persistedSet(recentKey(orgId), list, recentScope(userId));
  return list;
}

/** The footer's count: "1 result", "{n} results". */
export function resultCountText(n: number): string {
  return n === 1 ? "1 result" : `${n} results`;
}
