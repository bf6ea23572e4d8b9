// The exports' CSV: quoted where a field holds a quote, comma or line break; lines joined by LF.
// Applicants write names, e-mails, locations and notes, and a field a spreadsheet would read as a
// formula gets a leading apostrophe; phone numbers such as "+91 98765 43210" stay as they are.
const PHONE_LIKE = /^[\d\s+\-.()]+$/;
const NEEDS_QUOTES = /[",\n\r]/;

/** "=", "@", "+", "-", tab or carriage return. */
const formulaStart = (c: number) => c === 61 || c === 64 || c === 43 || c === 45 || c === 9 || c === 13;

export function csvField(value: unknown): string {
  if (value === null || value === undefined) return "";
  let s = typeof value === "string" ? value : String(value);
  if (!s) return s;
  if (formulaStart(s.charCodeAt(0)) && !PHONE_LIKE.test(s)) s = "'" + s;
  if (!NEEDS_QUOTES.test(s)) return s;
  return '"' + (s.includes('"') ? s.replace(/"/g, '""') : s) + '"';
}

export function toCsv(header: readonly string[], rows: ReadonlyArray<readonly unknown[]>): string {
  const line = (r: readonly unknown[]) => {
    let out = "";
    for (let i = 0; i < r.length; i++) out += (i ? "," : "") + csvField(r[i]);
    return out;
  };
  let text = line(header);
  for (const r of rows) text += "\n" + line(r);
  return text;
}
