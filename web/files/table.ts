// The table cut of spreadsheet and CSV previews: blank rows dropped, the first row is the header,
// then at most 2,000 rows and 100 columns, missing cells empty.
import { TABLE_MAX_COLUMNS, TABLE_MAX_ROWS } from "./kinds";

export interface PreviewTable {
  header: string[];
  rows: string[][];
  /** Rows that were left out. */
  rowsCut: boolean;
}

const blank = (row: readonly unknown[]) => row.every((c) => String(c ?? "").trim() === "");

export function cutTable(input: readonly (readonly unknown[])[]): PreviewTable {
  const rows = input.filter((r) => !blank(r));
  if (rows.length === 0) return { header: [], rows: [], rowsCut: false };
  const width = Math.min(TABLE_MAX_COLUMNS, Math.max(...rows.map((r) => r.length)));
  const fit = (r: readonly unknown[]) => Array.from({ length: width }, (_, i) => String(r[i] ?? ""));
  const body = rows.slice(1);
  return { header: fit(rows[0]!), rows: body.slice(0, TABLE_MAX_ROWS).map(fit), rowsCut: body.length > TABLE_MAX_ROWS };
}

/** The note under a sheet: which sheet of how many, and whether rows were cut. */
export function sheetNote(sheetName: string, sheetCount: number, rowsCut: boolean, locale?: string): string {
  const parts: string[] = [];
  if (sheetCount > 1) parts.push(`Showing "${sheetName}" — ${sheetCount} sheets total.`);
  if (rowsCut) parts.push(`Showing first ${TABLE_MAX_ROWS.toLocaleString(locale)} rows.`);
  return parts.join(" ");
}
