// What every conversion shares: issues and their lines, counted details and export file names.

export interface Issue {
  /** A sheet name, "(workbook)" or "(package)". */
  sheet: string;
  feature: string;
  detail?: string;
}

export const WORKBOOK = "(workbook)";
export const PACKAGE = "(package)";

/** "1 formula", "2 formulas", "3 row/columns". */
export const counted = (n: number, noun: string) => `${n} ${noun}${n === 1 ? "" : "s"}`;

/** Pushes an issue with a counted detail when the count is not zero. */
export function countIssue(out: Issue[], sheet: string, feature: string, n: number, noun: string, tail = ""): void {
  if (n > 0) out.push({ sheet, feature, detail: counted(n, noun) + tail });
}

export const issueLine = (i: Issue) => `${i.sheet} — ${i.feature}${i.detail ? ` (${i.detail})` : ""}`;

/** The title as a file name: safe ASCII only, blanks as "-", at most 60 characters, else "document". */
export function exportFileName(title: string, ext: string): string {
  const base = title
    .trim()
    .replace(/[^A-Za-z0-9_\-\s]+/g, "")
    .trim()
    .replace(/\s+/g, "-")
    .slice(0, 60);
  return `${base || "document"}.${ext}`;
}

/** The lower-case extension of a file name, without the dot ("" when none). */
export const extensionOf = (name: string) => (name.includes(".") ? name.slice(name.lastIndexOf(".") + 1).toLowerCase() : "");
