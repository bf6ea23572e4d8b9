// The exports' CSV: quoted where a field holds a quote, comma or line break; lines joined by LF.
// Applicants write names, e-mails, locations and notes, and a field a spreadsheet would read as a
// formula gets a leading apostrophe; phone numbers such as "+91 98765 43210" stay as they are.
const FORMULA_START = /^[=@+\-\t\r]/;
const PHONE_LIKE = /^[\d\s+\-.()]+$/;

export function csvField(value: unknown): string {
  let s = value === null || value === undefined ? "" : String(value);
  if (FORMULA_START.test(s) && !PHONE_LIKE.test(s)) s = "'" + s;
  return /[",\n\r]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s;
}

export function toCsv(header: readonly string[], rows: ReadonlyArray<readonly unknown[]>): string {
  const lines = [header.map(csvField).join(",")];
  for (const r of rows) lines.push(r.map(csvField).join(","));
  return lines.join("\n");
}
