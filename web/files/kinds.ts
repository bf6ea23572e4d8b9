// The three kind tables of stored files. Each is an ordered list of rules: the first that matches
// wins, so "text/csv" is an Excel file on the drive page but a document in previews.

export interface FileLike {
  mimeType?: string | null;
  originalName?: string | null;
}

const lower = (s: string | null | undefined) => (s ?? "").toLowerCase();

/** Whether the lower-cased name ends in "." + one of the extensions. */
export function hasExtension(name: string | null | undefined, exts: readonly string[]): boolean {
  const n = lower(name);
  return exts.some((e) => n.endsWith("." + e));
}

const holdsAny = (type: string, parts: readonly string[]) => parts.some((p) => type.includes(p));

// ---- drive page kinds -------------------------------------------------------------------------

export type DriveKind = "pdf" | "word" | "excel" | "powerpoint" | "image" | "video" | "audio" | "archive" | "text" | "file";

export const DRIVE_KIND_LABELS: Record<DriveKind, string> = {
  pdf: "PDF",
  word: "Word",
  excel: "Excel",
  powerpoint: "PowerPoint",
  image: "Image",
  video: "Video",
  audio: "Audio",
  archive: "Archive",
  text: "Text",
  file: "File",
};

const DRIVE_RULES: Array<[DriveKind, (type: string, name: string) => boolean]> = [
  ["pdf", (t, n) => t === "application/pdf" || hasExtension(n, ["pdf"])],
  ["word", (t, n) => holdsAny(t, ["wordprocessingml", "msword"]) || hasExtension(n, ["doc", "docx", "odt"])],
  ["excel", (t, n) => holdsAny(t, ["spreadsheetml", "ms-excel", "text/csv"]) || hasExtension(n, ["xls", "xlsx", "ods", "csv"])],
  ["powerpoint", (t, n) => holdsAny(t, ["presentationml", "ms-powerpoint"]) || hasExtension(n, ["ppt", "pptx", "odp"])],
  ["image", (t) => t.startsWith("image/")],
  ["video", (t) => t.startsWith("video/")],
  ["audio", (t) => t.startsWith("audio/")],
  ["archive", (t, n) => hasExtension(n, ["zip", "tar", "tgz", "gz", "7z", "rar"]) || holdsAny(t, ["zip", "compressed"])],
  ["text", (t, n) => t.startsWith("text/") || hasExtension(n, ["txt", "md", "json", "xml", "log", "yml", "yaml"])],
];

export function driveKind(f: FileLike): DriveKind {
  const t = lower(f.mimeType);
  const n = lower(f.originalName);
  return DRIVE_RULES.find(([, test]) => test(t, n))?.[0] ?? "file";
}

export const driveKindLabel = (f: FileLike): string => DRIVE_KIND_LABELS[driveKind(f)];

// ---- preview kinds ----------------------------------------------------------------------------

export type PreviewKind = "image" | "video" | "audio" | "pdf" | "document" | "archive" | "text" | "other";

const PREVIEW_RULES: Array<[PreviewKind, (type: string, name: string) => boolean]> = [
  ["image", (t) => t.startsWith("image/")],
  ["video", (t) => t.startsWith("video/")],
  ["audio", (t) => t.startsWith("audio/")],
  ["pdf", (t) => t.includes("pdf")],
  [
    "document",
    (t) =>
      holdsAny(t, ["msword", "word", "excel", "powerpoint", "officedocument", "opendocument", "epub", "rtf"]) ||
      t === "text/csv" ||
      t === "text/markdown" ||
      t === "text/html",
  ],
  ["archive", (t, n) => hasExtension(n, ["zip", "tar", "tar.gz", "tgz", "gz", "7z", "rar", "bz2"]) || holdsAny(t, ["zip", "tar", "compressed"])],
  ["text", (t) => t.startsWith("text/")],
];

export function previewKind(f: FileLike): PreviewKind {
  const t = lower(f.mimeType);
  const n = lower(f.originalName);
  return PREVIEW_RULES.find(([, test]) => test(t, n))?.[0] ?? "other";
}

// ---- document renderer kinds ------------------------------------------------------------------

export type RenderKind = "docx" | "sheet" | "csv" | "html" | "text";

const RENDER_RULES: Array<[RenderKind, (type: string, name: string) => boolean]> = [
  ["docx", (t, n) => hasExtension(n, ["docx"]) || t.includes("wordprocessingml.document")],
  ["sheet", (t, n) => hasExtension(n, ["xlsx", "xlsm", "xlsb", "xls"]) || holdsAny(t, ["spreadsheetml", "excel"])],
  ["csv", (t, n) => hasExtension(n, ["csv", "tsv"]) || t === "text/csv" || t === "text/tab-separated-values"],
  ["html", (t, n) => hasExtension(n, ["htm", "html"]) || t === "text/html"],
];

export function renderKind(f: FileLike): RenderKind {
  const t = lower(f.mimeType);
  const n = lower(f.originalName);
  return RENDER_RULES.find(([, test]) => test(t, n))?.[0] ?? "text";
}

/** Sheets the spreadsheet reader understands; xls and xlsb take the rendering-failure path. */
export function isReadableSheet(f: FileLike): boolean {
  const n = lower(f.originalName);
  if (hasExtension(n, ["xls", "xlsb"])) return false;
  if (hasExtension(n, ["xlsx", "xlsm"])) return true;
  const t = lower(f.mimeType);
  return t.includes("spreadsheetml") || t.includes("macroenabled");
}

/** Files larger than this are never downloaded for rendering in the interface. */
export const RENDER_LIMIT_BYTES = 52_428_800;
export const TABLE_MAX_ROWS = 2000;
export const TABLE_MAX_COLUMNS = 100;
