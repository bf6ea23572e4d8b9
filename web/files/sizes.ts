// The two size texts: the drive page's scaled units and the cards' and dialogs' whole kilobytes.

const UNITS = ["B", "KB", "MB", "GB", "TB"];

/** Drive page: "0 B", else the largest unit (steps of 1024), no decimal for bytes and one otherwise. */
export function driveSize(bytes: number): string {
  if (!bytes || bytes <= 0) return "0 B";
  let i = 0;
  let v = bytes;
  while (v >= 1024 && i < UNITS.length - 1) {
    v /= 1024;
    i++;
  }
  return i === 0 ? `${Math.round(v)} B` : `${v.toFixed(1)} ${UNITS[i]}`;
}

/** Cards and dialogs: whole kilobytes, at least 1. */
export function cardSize(bytes: number): string {
  return Math.max(1, Math.round((bytes || 0) / 1024)) + " KB";
}
