// Pure rules of the office area: kinds and roles, sizes, upload refusals, the list's sorting, paging
// and stale answers, time labels, request text and AI text.
import { daysBetween, getDisplayTimeZone } from "@/api/timezone";
import { dayKey, formatDateTime, formatTime } from "@/ui/dates";

export type Kind = "doc" | "sheet" | "slides";
export type DocRole = "owner" | "manager" | "editor" | "commenter" | "viewer";

export const KIND_LABEL: Record<Kind, string> = { doc: "Document", sheet: "Spreadsheet", slides: "Presentation" };
export const KIND_PLURAL: Record<Kind, string> = { doc: "Documents", sheet: "Spreadsheets", slides: "Presentations" };
export const ROLE_LABEL: Record<DocRole, string> = { owner: "Owner", manager: "Manager", editor: "Editor", commenter: "Commenter", viewer: "Viewer" };
export const CREATE_RIGHT: Record<Kind, string> = { doc: "office.doc.create", sheet: "office.sheet.create", slides: "office.slide.create" };

/** Any unknown kind is a text document. */
export const kindOf = (k: unknown): Kind => (k === "sheet" || k === "slides" ? k : "doc");

export function rightsOf(role: DocRole | null | undefined) {
  const write = role === "owner" || role === "manager" || role === "editor";
  return { write, comment: write || role === "commenter", manage: role === "owner" || role === "manager" };
}

const UNITS = ["KB", "MB", "GB", "TB"];
/** Bytes below 1,024 as bytes, else the largest unit: one decimal below 100, whole from 100. */
export function officeSize(bytes: number): string {
  const b = Math.max(0, Number.isFinite(bytes) ? bytes : 0);
  if (b < 1024) return `${Math.round(b)} B`;
  let v = b / 1024;
  let i = 0;
  while (v >= 1024 && i < UNITS.length - 1) {
    v /= 1024;
    i++;
  }
  return `${v < 100 ? v.toFixed(1) : Math.round(v)} ${UNITS[i]}`;
}

export const UPLOAD_LIMIT = 209_715_200;
const BLOCKED = ["exe", "dll", "bat", "cmd", "com", "msi", "scr", "ps1", "vbs", "js", "jar", "apk", "dmg", "iso"];
/** The refusal text for a file that may not be uploaded, else null. */
export function uploadRefusal(f: { name: string; size: number }): string | null {
  if (f.size > UPLOAD_LIMIT) return `${f.name} is larger than the 200 MB upload limit.`;
  const ext = f.name.includes(".") ? f.name.slice(f.name.lastIndexOf(".") + 1).toLowerCase() : "";
  if (BLOCKED.includes(ext)) return `${f.name}: this file type can't be uploaded.`;
  return null;
}

export interface ListedDoc {
  id: string;
  kind: Kind;
  title: string;
  ownerId: string;
  role: DocRole;
  starred: boolean;
  folderId: string | null;
  deletedAt: string | null;
  lastEditedAt: string | null;
  updatedAt: string;
  createdAt?: string;
  _count?: { comments?: number };
  meta?: { sizeBytes?: number; page?: unknown; [k: string]: unknown };
}

export type SortColumn = "name" | "owner" | "modified";
export interface Sort {
  column: SortColumn;
  dir: "asc" | "desc";
}
export const DEFAULT_SORT: Sort = { column: "modified", dir: "desc" };

/** Choosing the current column flips it; a new column starts descending for modified, else ascending. */
export const nextSort = (cur: Sort, column: SortColumn): Sort =>
  cur.column === column ? { column, dir: cur.dir === "asc" ? "desc" : "asc" } : { column, dir: column === "modified" ? "desc" : "asc" };

export function sortDocs<T extends ListedDoc>(docs: T[], sort: Sort, ownerName: (id: string) => string = (id) => id): T[] {
  const key = (d: T): string | number =>
    sort.column === "name"
      ? d.title.toLowerCase()
      : sort.column === "owner"
        ? ownerName(d.ownerId).toLowerCase()
        : Date.parse(d.lastEditedAt ?? d.updatedAt) || 0;
  const sign = sort.dir === "asc" ? 1 : -1;
  return [...docs].sort((a, b) => {
    const x = key(a);
    const y = key(b);
    return (x < y ? -1 : x > y ? 1 : 0) * sign;
  });
}

export const PAGE_SIZE = 50;
/** Page 0 replaces the list; later pages merge by id. */
export function mergePage<T extends { id: string }>(list: T[], page: T[], offset: number): T[] {
  if (offset === 0) return page;
  const seen = new Map(list.map((d, i) => [d.id, i]));
  const out = [...list];
  for (const d of page) {
    const i = seen.get(d.id);
    if (i === undefined) out.push(d);
    else out[i] = d;
  }
  return out;
}

/** Numbers requests; only the answer to the newest one counts. */
export function sequencer() {
  let last = 0;
  return { next: () => ++last, isLatest: (n: number) => n === last };
}

/** "Today, 5:57 AM", "Yesterday, 5:57 AM", else the date and time; days and times in the organisation's zone. */
export function modifiedLabel(iso: string | null | undefined, now = new Date(), zone = getDisplayTimeZone()): string {
  if (!iso) return "";
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return "";
  const diff = daysBetween(dayKey(d, zone), dayKey(now, zone));
  if (diff === 0) return `Today, ${formatTime(d, zone)}`;
  if (diff === 1) return `Yesterday, ${formatTime(d, zone)}`;
  return formatDateTime(d, zone);
}

export const plural = (n: number, word: string) => `${n} ${word}${n === 1 ? "" : "s"}`;

export function requestText(kind: Kind, note: string): string {
  const ask = `Hi! Could you please share a ${KIND_LABEL[kind].toLowerCase()} with me?`;
  return note.trim() ? `${ask}\n\n${note.trim()}` : ask;
}

const escapeHtml = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
/** AI text as paragraphs: split at blank lines, single line breaks kept, markup characters escaped. */
export function aiParagraphs(text: string): string {
  return text
    .replace(/\r\n?/g, "\n")
    .split(/\n\s*\n/)
    .map((p) => p.trim())
    .filter(Boolean)
    .map((p) => `<p>${p.split("\n").map(escapeHtml).join("<br>")}</p>`)
    .join("");
}

export const initials = (name: string) =>
  name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join("") || "?";

/** The link that opens a document for people who hold a permission. */
export const accessLink = (webAppOrigin: string, id: string) => `${webAppOrigin}/?view=office-document&office=${encodeURIComponent(id)}`;
