// Mapping of server search results to entries that open a view, and the recent-search list.
import type { ViewParams } from "@/store/main";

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
  const date = r.createdAt ? new Date(r.createdAt).toLocaleDateString() : "";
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

export function readRecent(orgId: string | null): string[] {
  try {
    const v = JSON.parse(localStorage.getItem(recentKey(orgId)) ?? "[]");
    return Array.isArray(v) ? v.filter((x) => typeof x === "string").slice(0, 8) : [];
  } catch {
    return [];
  }
}

export function saveRecent(orgId: string | null, text: string): string[] {
  const list = [text, ...readRecent(orgId).filter((t) => t !== text)].slice(0, 8);
  try {
    localStorage.setItem(recentKey(orgId), JSON.stringify(list));
  } catch {
    // not kept: the list is a convenience
  }
  return list;
}
