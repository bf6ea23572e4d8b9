// The drive page's rules without React: locations, filters and sorts, folder colours, the strictest
// visibility, menu placement, new-file and template names, the upload limit and the folder plan of
// a folder upload.
import { driveKind, type DriveKind } from "@/files/kinds";
import { dateTimeFormat } from "@/api/timezone";

export type LocationKind = "personal" | "drive" | "sharedWithMe" | "recent" | "starred" | "trash";
export type Visibility = "shared" | "restricted" | "private";

export interface DriveFile {
  id: string;
  originalName: string;
  mimeType: string;
  size: number;
  uploaderId?: string | null;
  uploadedBy?: string | null;
  driveId?: string | null;
  folderId?: string | null;
  resourceType?: string | null;
  createdAt?: string | null;
  updatedAt?: string | null;
  version?: number | null;
  starred?: boolean;
}

export interface DriveFolder {
  id: string;
  name: string;
  driveId?: string | null;
  parentId?: string | null;
  ownerId?: string | null;
  visibility: Visibility;
  updatedAt?: string | null;
  starred?: boolean;
}

export const LOCATION_TEXT: Record<Exclude<LocationKind, "drive">, [string, string]> = {
  personal: ["My Drive", "Your files, folders and shared workspace."],
  sharedWithMe: ["Shared with me", "Files and folders others shared with you."],
  recent: ["Recent", "Files you opened or edited recently."],
  starred: ["Starred", "Items you marked with a star."],
  trash: ["Trash", "Deleted items can be restored."],
};

export function locationTitle(kind: LocationKind, drive?: { name: string; description?: string | null } | null): [string, string] {
  if (kind === "drive") return [drive?.name ?? "Shared drive", drive?.description || "Team shared drive."];
  return LOCATION_TEXT[kind];
}

/** Uploads, new files, templates and drops are allowed only where files live. */
export const canAddHere = (kind: LocationKind) => kind === "personal" || kind === "drive";

// ---- search and filters -----------------------------------------------------------------------

export type TypeFilter = "all" | "pdf" | "word" | "excel" | "ppt" | "image" | "video" | "audio" | "archive" | "text" | "other";

export const TYPE_FILTERS: Array<[TypeFilter, string]> = [
  ["all", "All types"],
  ["pdf", "PDF"],
  ["word", "Word"],
  ["excel", "Excel"],
  ["ppt", "PowerPoint"],
  ["image", "Images"],
  ["video", "Videos"],
  ["audio", "Audio"],
  ["archive", "Archives"],
  ["text", "Text"],
  ["other", "Other"],
];

const SEARCH_TYPE: Partial<Record<TypeFilter, string>> = {
  pdf: "pdf",
  word: "word",
  excel: "spreadsheet",
  ppt: "presentation",
  image: "image/",
  video: "video/",
  audio: "audio/",
  archive: "zip",
  text: "text/",
};

export const MODIFIED_FILTERS: Array<[number, string]> = [
  [0, "Any time"],
  [7, "Last 7 days"],
  [30, "Last 30 days"],
  [90, "Last 90 days"],
];

export interface SearchParams {
  q: string;
  type: TypeFilter;
  modifiedDays: number;
}

/** The query string of a search, or null when there is nothing to search for. */
export function searchQuery(p: SearchParams, now = Date.now()): string | null {
  const q = p.q.trim();
  if (!q) return null;
  const params = new URLSearchParams({ q, take: "100" });
  const mime = SEARCH_TYPE[p.type];
  if (mime) params.set("mimeType", mime);
  if (p.modifiedDays > 0) params.set("from", new Date(now - p.modifiedDays * 86_400_000).toISOString());
  return params.toString();
}

export interface Filters {
  type: TypeFilter;
  modifiedDays: number;
  owner: string;
  sharing: "all" | "mine" | "shared";
  source: string;
}

export const NO_FILTERS: Filters = { type: "all", modifiedDays: 0, owner: "", sharing: "all", source: "" };

export const filterCount = (f: Filters) => [f.type !== "all", f.modifiedDays > 0, !!f.owner, f.sharing !== "all", !!f.source].filter(Boolean).length;

const KIND_OF_FILTER: Partial<Record<TypeFilter, DriveKind>> = {
  pdf: "pdf",
  word: "word",
  excel: "excel",
  ppt: "powerpoint",
  image: "image",
  video: "video",
  audio: "audio",
  archive: "archive",
  text: "text",
  other: "file",
};

export const ownerOf = (f: DriveFile) => f.uploaderId ?? f.uploadedBy ?? null;

export function applyFilters(files: DriveFile[], f: Filters, userId: string, now = Date.now()): DriveFile[] {
  return files.filter((x) => {
    if (f.type !== "all" && driveKind(x) !== KIND_OF_FILTER[f.type]) return false;
    if (f.modifiedDays > 0) {
      const at = Date.parse(x.updatedAt ?? x.createdAt ?? "");
      if (!(at >= now - f.modifiedDays * 86_400_000)) return false;
    }
    if (f.owner && ownerOf(x) !== f.owner) return false;
    if (f.sharing === "mine" && ownerOf(x) !== userId) return false;
    if (f.sharing === "shared" && ownerOf(x) === userId) return false;
    if (f.source && x.resourceType !== f.source) return false;
    return true;
  });
}

export const sourceLabel = (resourceType: string) => resourceType.replace(/_/g, " ");

// ---- sorting ----------------------------------------------------------------------------------

export type SortKey = "name" | "modified" | "created" | "size" | "type" | "owner";

export const SORTS: Array<[SortKey, string]> = [
  ["name", "Name"],
  ["modified", "Last modified"],
  ["created", "Date created"],
  ["size", "File size"],
  ["type", "Type"],
  ["owner", "Owner"],
];

const byName = (a: string, b: string) => a.toLowerCase().localeCompare(b.toLowerCase());
const time = (s?: string | null) => Date.parse(s ?? "") || 0;

export function sortFiles(files: DriveFile[], key: SortKey, ownerName: (id: string | null) => string = () => ""): DriveFile[] {
  const list = [...files];
  const name = (a: DriveFile, b: DriveFile) => byName(a.originalName, b.originalName);
  const cmp: Record<SortKey, (a: DriveFile, b: DriveFile) => number> = {
    name,
    modified: (a, b) => time(b.updatedAt ?? b.createdAt) - time(a.updatedAt ?? a.createdAt),
    created: (a, b) => time(b.createdAt) - time(a.createdAt),
    size: (a, b) => b.size - a.size,
    type: (a, b) => driveKind(a).localeCompare(driveKind(b)) || name(a, b),
    owner: (a, b) => byName(ownerName(ownerOf(a)), ownerName(ownerOf(b))) || name(a, b),
  };
  return list.sort(cmp[key]);
}

export const sortFolders = (folders: DriveFolder[]) => [...folders].sort((a, b) => byName(a.name, b.name));

/** Owner initials from the first two words, "You", "Unknown", or "—" without an owner. */
export function ownerInitials(ownerId: string | null | undefined, userId: string, name: (id: string) => string | undefined): string {
  if (!ownerId) return "—";
  if (ownerId === userId) return "You";
  const n = name(ownerId);
  if (!n) return "Unknown";
  return n
    .trim()
    .split(/\s+/)
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join("");
}

// ---- folder colours and visibility ------------------------------------------------------------

/** × 31 + character code over the text, 32-bit, absolute value. */
export function nameHash(text: string): number {
  let h = 0;
  for (let i = 0; i < text.length; i++) h = (h * 31 + text.charCodeAt(i)) | 0;
  return Math.abs(h);
}

const DRIVE_TINTS: Array<[RegExp, number]> = [
  [/product/, 0],
  [/engineer|tech|dev|it/, 1],
  [/market|growth|sales|brand/, 2],
  [/hr|people|talent|recruit/, 3],
  [/financ|account|legal/, 4],
];

export const FOLDER_TINTS = ["#6366f1", "#0ea5e9", "#f59e0b", "#ec4899", "#10b981", "#8b5cf6"];

/** Index into the six folder tints. */
export function folderColour(folder: { name?: string | null; id: string }, driveName?: string | null): number {
  if (driveName != null) {
    const n = driveName.toLowerCase();
    return DRIVE_TINTS.find(([re]) => re.test(n))?.[1] ?? nameHash(driveName) % 6;
  }
  return nameHash(folder.name || folder.id) % 6;
}

const RANK: Record<Visibility, number> = { shared: 0, restricted: 1, private: 2 };
export const strictest = (...v: Visibility[]): Visibility => v.reduce((a, b) => (RANK[b] > RANK[a] ? b : a), "shared" as Visibility);

export const VISIBILITY_MARK: Record<Visibility, [string, string] | null> = {
  shared: null,
  restricted: ["Restricted", "Restricted — explicit grants only"],
  private: ["Private", "Private — owner and explicit grants only"],
};

// ---- menu placement ---------------------------------------------------------------------------

export const MENU_WIDTH = 216;

/** Below the anchor, or above when it would pass the window's bottom; 8 px inside the window. */
export function menuPosition(
  anchor: { left: number; top: number; bottom: number },
  entries: number,
  win: { width: number; height: number },
): { left: number; top: number } {
  const height = entries * 36 + 12;
  let top = anchor.bottom;
  if (top + height > win.height) top = anchor.top - height;
  top = Math.max(8, Math.min(top, win.height - height - 8));
  const left = Math.max(8, Math.min(anchor.left, win.width - MENU_WIDTH - 8));
  return { left, top };
}

// ---- names ------------------------------------------------------------------------------------

/** "Untitled" for an empty name; ".txt" added unless it ends in a dot and letters or digits. */
export function newFileName(input: string): string {
  const name = input.trim() || "Untitled";
  return /\.[A-Za-z0-9]+$/.test(name) ? name : name + ".txt";
}

export interface Template {
  name: string;
  description: string;
  body: string;
}

const md = (title: string, sections: string[], extra: Record<string, string> = {}) =>
  `# ${title}\n\n` + sections.map((s) => `## ${s}\n\n${extra[s] ?? "- "}\n`).join("\n");

export const TEMPLATES: Template[] = [
  {
    name: "Meeting Notes",
    description: "Structured notes for team meetings",
    body: md("Meeting Notes", ["Date", "Attendees", "Agenda", "Notes", "Action Items"], { "Action Items": "- [ ] " }),
  },
  {
    name: "Project Brief",
    description: "Kickoff document for a new project",
    body: md("Project Brief", ["Overview", "Goals", "Scope", "Timeline", "Stakeholders"]),
  },
  { name: "Weekly Report", description: "Status update for the week", body: md("Weekly Report", ["Accomplished", "In Progress", "Blockers", "Next Week"]) },
  {
    name: "Decision Log",
    description: "Record decisions and rationale",
    body: "# Decision Log\n\n## Decisions\n\n| Date | Decision | Rationale | Owner |\n| --- | --- | --- | --- |\n|  |  |  |  |\n\n- \n",
  },
];

/** Today as YYYY-MM-DD in the zone (the organisation's when valid). */
export function isoDay(now: Date, zone?: string | null): string {
  try {
    return dateTimeFormat("en-CA", { timeZone: zone || undefined, year: "numeric", month: "2-digit", day: "2-digit" }).format(now);
  } catch {
    return dateTimeFormat("en-CA", { year: "numeric", month: "2-digit", day: "2-digit" }).format(now);
  }
}

export const templateFileName = (t: Template, now: Date, zone?: string | null) => `${t.name} ${isoDay(now, zone)}.md`;

// ---- uploads ----------------------------------------------------------------------------------

/** The error of a file over the limit, or null when it may be uploaded (equal is allowed). */
export function limitError(file: { name: string; size: number }, limit: number | null | undefined, limitText: string): string | null {
  if (limit == null || file.size <= limit) return null;
  return `${file.name} is larger than the ${limitText} upload limit.`;
}

export interface FolderPlan {
  /** Each directory path once, parents before children. */
  directories: string[];
  /** Files by directory ("" = the chosen folder's root). */
  byDirectory: Map<string, File[]>;
}

/** Groups a folder upload by directory and lists every path prefix once, parents first. */
export function planFolderUpload(files: Array<File & { webkitRelativePath?: string }>): FolderPlan {
  const byDirectory = new Map<string, File[]>();
  const dirs = new Set<string>();
  for (const f of files) {
    const rel = (f.webkitRelativePath || f.name).split("/").filter(Boolean);
    const dir = rel.slice(0, -1).join("/");
    byDirectory.set(dir, [...(byDirectory.get(dir) ?? []), f]);
    const parts = rel.slice(0, -1);
    for (let i = 1; i <= parts.length; i++) dirs.add(parts.slice(0, i).join("/"));
  }
  const directories = [...dirs].sort((a, b) => a.split("/").length - b.split("/").length || a.localeCompare(b));
  return { directories, byDirectory };
}
