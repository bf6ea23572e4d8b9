// The terminal's line display: escape sequences other than colour (SGR) are removed, a line keeps
// only the text after its last carriage return, other control characters except tab go, and SGR
// codes become styled runs. Output is text with style objects, never HTML.

export interface Style {
  bold?: boolean;
  dim?: boolean;
  italic?: boolean;
  underline?: boolean;
  color?: string;
}
export interface Run {
  text: string;
  style: Style;
}
export type Line = Run[];

export const COLORS: Record<number, string> = {
  30: "#6b7280",
  31: "#f87171",
  32: "#4ade80",
  33: "#facc15",
  34: "#60a5fa",
  35: "#c084fc",
  36: "#22d3ee",
  37: "#e5e7eb",
  90: "#9ca3af",
  91: "#fca5a5",
  92: "#86efac",
  93: "#fde047",
  94: "#93c5fd",
  95: "#d8b4fe",
  96: "#67e8f9",
  97: "#ffffff",
};

/** Applies one SGR parameter list ("" is a reset) to a style. */
export function applySgr(style: Style, params: string): Style {
  const s = { ...style };
  for (const p of (params === "" ? "0" : params).split(/[;:]/)) {
    const n = p === "" ? 0 : Number(p);
    if (n === 0) {
      delete s.bold;
      delete s.dim;
      delete s.italic;
      delete s.underline;
      delete s.color;
    } else if (n === 1) s.bold = true;
    else if (n === 2) s.dim = true;
    else if (n === 3) s.italic = true;
    else if (n === 4) s.underline = true;
    else if (n === 22) {
      delete s.bold;
      delete s.dim;
    } else if (n === 23) delete s.italic;
    else if (n === 24) delete s.underline;
    else if (n === 39) delete s.color;
    else if (COLORS[n]) s.color = COLORS[n];
  }
  return s;
}

// CSI (SGR when it ends in "m"), OSC up to BEL or ST, character-set and keypad selections, and any
// other two-character escape.
const TOKEN = /\x1b\[([0-?]*)[ -/]*([@-~])|\x1b\][^\x07\x1b]*(?:\x07|\x1b\\)|\x1b[()*+].|\x1b[=>]|\x1b[@-_]|\r/g;
const CONTROL = /[\x00-\x08\x0b-\x1f\x7f]/g;
/** An escape sequence cut off at the end of the text seen so far. */
const UNFINISHED = /\x1b(?:\[[0-?]*[ -/]*|\][^\x07\x1b]*|[()*+])?$/;

const same = (a: Style, b: Style) => a.bold === b.bold && a.dim === b.dim && a.italic === b.italic && a.underline === b.underline && a.color === b.color;

/** One line (without its newline) from the style in force at its start: its runs and the style after it. */
export function parseLine(raw: string, start: Style): { line: Line; end: Style } {
  let style = start;
  let runs: Line = [];
  const add = (text: string) => {
    const t = text.replace(CONTROL, "");
    if (!t) return;
    const last = runs[runs.length - 1];
    if (last && same(last.style, style)) last.text += t;
    else runs.push({ text: t, style });
  };
  // A CRLF ending is a plain line end, not a return to the start of the line.
  const body = raw.endsWith("\r") ? raw.slice(0, -1) : raw;
  let at = 0;
  TOKEN.lastIndex = 0;
  for (let m = TOKEN.exec(body); m; m = TOKEN.exec(body)) {
    add(body.slice(at, m.index));
    at = m.index + m[0].length;
    if (m[0] === "\r") runs = [];
    else if (m[2] === "m") style = applySgr(style, m[1]!);
  }
  add(body.slice(at));
  return { line: runs, end: style };
}

/** Parses whole text into lines; the last line may be unfinished. */
export function parseText(text: string): Line[] {
  const d = new LineDisplay();
  d.push(text);
  return d.lines();
}

/** Lines of a growing output: finished lines are parsed once, the unfinished one at each look. */
export class LineDisplay {
  private done: Line[] = [];
  private partial = "";
  private style: Style = {};
  private cache: Line[] | null = null;

  push(text: string): void {
    const parts = (this.partial + text).split("\n");
    this.partial = parts.pop()!;
    for (const raw of parts) {
      const r = parseLine(raw, this.style);
      this.done.push(r.line);
      this.style = r.end;
    }
    this.cache = null;
  }

  /** Every line, the unfinished one last (without an escape sequence that is still arriving). */
  lines(): Line[] {
    if (this.cache) return this.cache;
    const tail = this.partial.replace(UNFINISHED, "");
    this.cache = tail || this.partial ? [...this.done, parseLine(tail, this.style).line] : this.done;
    return this.cache;
  }

  get count(): number {
    return this.lines().length;
  }
}

/** The inline style of a run. */
export function cssOf(s: Style): Record<string, string | number> {
  const out: Record<string, string | number> = {};
  if (s.bold) out.fontWeight = 600;
  if (s.dim) out.opacity = 0.6;
  if (s.italic) out.fontStyle = "italic";
  if (s.underline) out.textDecoration = "underline";
  if (s.color) out.color = s.color;
  return out;
}

/** The plain text of a line. */
export const lineText = (l: Line) => l.map((r) => r.text).join("");
