// The one CSV writer every export uses. Cells come from people and the service (names, subjects,
// user agents), so a cell a spreadsheet would read as a formula gets a leading apostrophe; phone
// numbers such as "+91 98765 43210" stay as they are.
import { saveFile } from "@/desktop/save-file";

const PHONE_LIKE = /^[\d\s+\-.()]+$/;
const NEEDS_QUOTES = /[",\n\r]/;

/** "needed": quotes only around a cell holding a quote, comma or line break; "always": every cell. */
export type CsvQuoting = "needed" | "always";

export interface CsvOptions {
  quoting?: CsvQuoting;
  /** Line end, LF unless a reader wants CR LF. */
  eol?: "\n" | "\r\n";
}

/** "=", "@", "+", "-", tab or carriage return. */
const formulaStart = (c: number) => c === 61 || c === 64 || c === 43 || c === 45 || c === 9 || c === 13;

export function csvField(value: unknown, quoting: CsvQuoting = "needed"): string {
  let s = value === null || value === undefined ? "" : typeof value === "string" ? value : String(value);
  if (s && formulaStart(s.charCodeAt(0)) && !PHONE_LIKE.test(s)) s = "'" + s;
  if (quoting === "needed" && !NEEDS_QUOTES.test(s)) return s;
  return '"' + (s.includes('"') ? s.replace(/"/g, '""') : s) + '"';
}

export function toCsv(header: readonly string[], rows: ReadonlyArray<readonly unknown[]>, options: CsvOptions = {}): string {
  const quoting = options.quoting ?? "needed";
  const eol = options.eol ?? "\n";
  const line = (r: readonly unknown[]) => {
    let out = "";
    for (let i = 0; i < r.length; i++) out += (i ? "," : "") + csvField(r[i], quoting);
    return out;
  };
  const lines = new Array<string>(rows.length + 1);
  lines[0] = line(header);
  for (let i = 0; i < rows.length; i++) lines[i + 1] = line(rows[i]!);
  return lines.join(eol);
}

/** Saves CSV text through the host's Save dialog: the saved path, or null when cancelled or failed. */
export const saveCsv = (text: string, name: string) => saveFile(new Blob([text], { type: "text/csv" }), name);
