// Search entries built on the device: cached channels, conversations, projects, meetings, files and
// members, the administration sections, and the merge/filter of every entry source.
import type { Member } from "@/api/members";
import type { MemberContext } from "@/api/permissions";
import { visibleAdminSections } from "./admin-sections";
import type { SearchEntry, Chip } from "./search-results";
import { chipType } from "./search-results";
import { displayName } from "@/api/users";
import { formatDateTime } from "@/ui/dates";

export interface CachedChannel {
  id: string;
  name?: string | null;
  type?: string | null;
}
export interface CachedProject {
  id: string;
  name?: string | null;
  status?: string | null;
  description?: string | null;
}
export interface CachedMeeting {
  id: string;
  title?: string | null;
  type?: string | null;
  status?: string | null;
  scheduledAt?: string | null;
  description?: string | null;
}
export interface CachedFile {
  id: string;
  name?: string | null;
  fileName?: string | null;
}

export interface LocalLists {
  channels?: CachedChannel[];
  projects?: CachedProject[];
  meetings?: CachedMeeting[];
  files?: CachedFile[];
  members?: Member[];
  /** The signed-in user, left out of the member entries. */
  meUserId?: string | null;
}

const isVoice = (type: string | null | undefined) => type === "voice_room" || type === "voice_call";

function meetingSubtitle(m: CachedMeeting): string {
  if (m.status === "started") return "Live";
  if (m.status === "ended") return "Ended";
  if (m.scheduledAt && !Number.isNaN(Date.parse(m.scheduledAt))) return formatDateTime(m.scheduledAt);
  return "Upcoming";
}

/** Entries from the lists the pages have already cached; nothing is fetched for them. */
export function localEntries(l: LocalLists): SearchEntry[] {
  const out: SearchEntry[] = [];
  for (const c of l.channels ?? []) {
    if (c.type === "direct") {
      out.push({
        key: `channel:${c.id}`,
        type: "channel",
        title: c.name || "Direct message",
        subtitle: "Direct message",
        preview: "",
        view: "dm",
        params: { channelId: c.id },
      });
    } else {
      out.push({
        key: `channel:${c.id}`,
        type: "channel",
        title: "#" + (c.name ?? ""),
        subtitle: "Workspace channel",
        preview: "",
        view: "channel",
        params: { channelId: c.id },
      });
    }
  }
  for (const p of l.projects ?? []) {
    out.push({
      key: `project:${p.id}`,
      type: "project",
      title: p.name ?? p.id,
      subtitle: "Status: " + (p.status ?? ""),
      preview: p.description ?? "",
      view: "project",
      params: { projectId: p.id },
    });
  }
  for (const m of l.meetings ?? []) {
    const voice = isVoice(m.type);
    out.push({
      key: `${voice ? "voice-room" : "meeting"}:${m.id}`,
      type: "meeting",
      title: m.title || m.id,
      subtitle: meetingSubtitle(m),
      preview: m.description ?? "",
      view: voice ? "voice" : "meeting",
      params: { meetingId: m.id },
    });
  }
  for (const f of l.files ?? []) {
    out.push({ key: `file:${f.id}`, type: "file", title: f.name || f.fileName || f.id, subtitle: "Shared file", preview: "", view: "files", params: {} });
  }
  for (const m of l.members ?? []) {
    if (!m.userId || m.userId === l.meUserId) continue;
    out.push({
      key: `member:${m.userId}`,
      type: "member",
      title: displayName(m.user ?? null),
      subtitle: m.role?.name ?? "",
      preview: m.user?.email ?? "",
      view: "dm",
      params: {},
      memberUserId: m.userId,
    });
  }
  return out;
}

/** "Admin: " entries for the sections the member may open (only when the admin view is allowed). */
export function adminEntries(m: MemberContext | null | undefined, adminAllowed: boolean): SearchEntry[] {
  if (!m || !adminAllowed) return [];
  return visibleAdminSections(m).map((s) => ({
    key: `admin:${s.id}`,
    type: "admin",
    title: "Admin: " + s.label,
    subtitle: "Administration",
    preview: "",
    view: "admin",
    params: { adminSection: s.id },
  }));
}

// Which entry types each chip keeps; server results carry their resource type.
const CHIP_TYPES: Record<string, string[]> = {
  message: ["message", "meeting-chat"],
  channel: ["channel"],
  file: ["file"],
  project: ["project", "task", "project-comment", "approval"],
  meeting: ["meeting", "voice-room"],
  member: ["member", "user"],
  admin: ["admin"],
};

/** Later sources replace earlier entries with the same key; then the text and the chip filter. */
export function mergeAndFilter(sources: SearchEntry[][], text: string, chip: Chip): SearchEntry[] {
  const merged = new Map<string, SearchEntry>();
  for (const list of sources) for (const e of list) merged.set(e.key, e);
  const needle = text.trim().toLowerCase();
  const type = chipType(chip);
  const kept = type ? (CHIP_TYPES[type] ?? [type]) : null;
  return [...merged.values()].filter((e) => {
    if (needle && ![e.title, e.subtitle, e.preview].some((f) => f.toLowerCase().includes(needle))) return false;
    return !kept || kept.includes(e.type);
  });
}

export interface SearchFilters {
  workspaceId?: string;
  authorId?: string;
  /** The chosen day as YYYY-MM-DD (from a date input), local time. */
  day?: string;
}

function dayBound(day: string, end: boolean): string | null {
  const m = /^(\d{4})-(\d{2})-(\d{2})$/.exec(day);
  if (!m) return null;
  const d = end ? new Date(+m[1]!, +m[2]! - 1, +m[3]!, 23, 59, 59) : new Date(+m[1]!, +m[2]! - 1, +m[3]!, 0, 0, 0);
  return Number.isNaN(d.getTime()) ? null : d.toISOString();
}

export const hasFilter = (f: SearchFilters) => !!(f.workspaceId || f.authorId || f.day);

/** The query of GET /search, or null when no request is due. */
export function searchQuery(text: string, chip: Chip, f: SearchFilters): string | null {
  if (chip === "Members" || chip === "Admin") return null;
  const type = chipType(chip);
  if (!text.trim() && !type && !hasFilter(f)) return null;
  const q = new URLSearchParams({ q: text.trim() });
  if (type) q.append("type", type);
  if (f.workspaceId) q.set("workspaceId", f.workspaceId);
  if (f.authorId) q.set("authorId", f.authorId);
  const from = f.day ? dayBound(f.day, false) : null;
  const to = f.day ? dayBound(f.day, true) : null;
  if (from && to) {
    q.set("from", from);
    q.set("to", to);
  }
  return q.toString();
}
