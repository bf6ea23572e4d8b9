// A cell as the shared map stores it: JSON {v, s}; anything else is read as raw text.
export interface CellStyle {
  b?: boolean;
  i?: boolean;
  align?: "left" | "center" | "right";
  color?: string;
  bg?: string;
  fmt?: string;
}

export interface CellData {
  v: string;
  s?: CellStyle;
}

// {"v":"…"} with nothing to unescape, the form most stored cells take: read without the JSON parser.
const PLAIN_VALUE = /^\{"v":"([^"\\]*)"\}$/;

export function readCell(stored: unknown): CellData {
  if (typeof stored !== "string") return { v: stored == null ? "" : String(stored) };
  if (stored.startsWith("{")) {
    const plain = PLAIN_VALUE.exec(stored);
    if (plain) return { v: plain[1]! };
    try {
      const o = JSON.parse(stored) as unknown;
      if (o && typeof o === "object" && !Array.isArray(o) && ("v" in o || "s" in o)) {
        const rec = o as { v?: unknown; s?: unknown };
        const v = typeof rec.v === "string" ? rec.v : rec.v == null ? "" : String(rec.v);
        const s = rec.s && typeof rec.s === "object" && !Array.isArray(rec.s) ? (rec.s as CellStyle) : undefined;
        return s && Object.keys(s).length ? { v, s } : { v };
      }
    } catch {
      // not JSON: raw text
    }
  }
  return { v: stored };
}

export function hasStyle(s: CellStyle | undefined): s is CellStyle {
  return !!s && Object.values(s).some((x) => x !== undefined && x !== false && x !== "");
}

/** The stored text, or null when the cell has neither value nor style (it is then removed). */
export function writeCell(cell: CellData): string | null {
  const style = hasStyle(cell.s) ? cleanStyle(cell.s) : undefined;
  if (cell.v === "" && !style) return null;
  return JSON.stringify(style ? { v: cell.v, s: style } : { v: cell.v });
}

function cleanStyle(s: CellStyle): CellStyle {
  const out: CellStyle = {};
  for (const [k, v] of Object.entries(s)) if (v !== undefined && v !== false && v !== "") (out as Record<string, unknown>)[k] = v;
  return out;
}

/** "main:3,4" → sheet "main", row 3, column 4; a legacy "3,4" has no sheet. */
export function parseCellKey(key: string): { sheet: string | null; r: number; c: number } | null {
  const colon = key.lastIndexOf(":");
  const comma = key.indexOf(",", colon + 1);
  const r = digits(key, colon + 1, comma);
  const c = digits(key, comma + 1, key.length);
  if (comma < 0 || r < 0 || c < 0) return null;
  return { sheet: colon < 0 ? null : key.slice(0, colon), r, c };
}

/** The decimal number written from `from` to `to`, or -1 when that is empty or not all digits. */
function digits(s: string, from: number, to: number): number {
  if (to <= from) return -1;
  let n = 0;
  for (let i = from; i < to; i++) {
    const d = s.charCodeAt(i) - 48;
    if (d < 0 || d > 9) return -1;
    n = n * 10 + d;
  }
  return n;
}

export const cellMapKey = (sheet: string, r: number, c: number) => `${sheet}:${r},${c}`;
