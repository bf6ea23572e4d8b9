// Rules of the storage overview: the ring's colour, the file-type groups and the trash sentence.
import { officeSize } from "../rules";

export type StorageTone = "red" | "amber" | "normal";
/** Red from 90 %, amber from 70 %. */
export function storageTone(percent: number): StorageTone {
  return percent >= 90 ? "red" : percent >= 70 ? "amber" : "normal";
}

export const FILE_GROUPS = ["Documents", "Spreadsheets", "Presentations", "PDF", "Images", "Archives", "Video", "Audio", "Other"] as const;
export type FileGroup = (typeof FILE_GROUPS)[number];

const BY_TYPE: Array<[FileGroup, RegExp]> = [
  ["PDF", /^application\/pdf$/],
  ["Images", /^image\//],
  ["Video", /^video\//],
  ["Audio", /^audio\//],
  ["Spreadsheets", /spreadsheet|excel|^text\/csv$|opendocument\.spreadsheet/],
  ["Presentations", /presentation|powerpoint/],
  ["Documents", /wordprocessing|msword|opendocument\.text|^text\/|rtf/],
  ["Archives", /zip|x-tar|gzip|x-7z|x-rar|compressed/],
];

export function fileGroup(mimeType: string | null | undefined): FileGroup {
  const t = (mimeType ?? "").toLowerCase();
  return BY_TYPE.find(([, re]) => re.test(t))?.[0] ?? "Other";
}

/** Bytes and files per group, largest first, at most `top` groups with any bytes. */
export function groupsBySize(
  rows: Array<{ mimeType: string; bytes: number; files: number }>,
  top = 8,
): Array<{ group: FileGroup; bytes: number; files: number }> {
  const sums = new Map<FileGroup, { bytes: number; files: number }>();
  for (const r of rows) {
    const g = fileGroup(r.mimeType);
    const s = sums.get(g) ?? { bytes: 0, files: 0 };
    s.bytes += r.bytes;
    s.files += r.files;
    sums.set(g, s);
  }
  return [...sums.entries()]
    .map(([group, s]) => ({ group, ...s }))
    .filter((g) => g.bytes > 0 || g.files > 0)
    .sort((a, b) => b.bytes - a.bytes || FILE_GROUPS.indexOf(a.group) - FILE_GROUPS.indexOf(b.group))
    .slice(0, top);
}

export function trashSentence(bytes: number, items: number): string {
  return `${officeSize(bytes)} across ${items} item${items === 1 ? "" : "s"} awaiting permanent deletion or restore.`;
}

export function usedPercent(used: number, limit: number): number {
  return limit > 0 ? (100 * used) / limit : 0;
}
