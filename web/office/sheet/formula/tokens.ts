// The formula language's tokens. Anything the language does not know makes the whole formula #VALUE!.
import { colIndex, REF_COLS, REF_ROWS } from "./refs";

export type Token =
  | { t: "num"; v: number }
  | { t: "str"; v: string }
  | { t: "ref"; sheet: string | null; r: number; c: number; absR: boolean; absC: boolean }
  | { t: "name"; v: string }
  | { t: "punct"; v: "(" | ")" | "," | ":" }
  | { t: "op"; v: string };

export class TokenError extends Error {}

const REF_RE = /^(\$?)([A-Za-z]{1,3})(\$?)(\d{1,6})$/;
const isWordChar = (ch: string) => /[A-Za-z0-9_.$]/.test(ch);
const isSheetChar = (ch: string) => /[A-Za-z0-9_.]/.test(ch);

function refToken(word: string, sheet: string | null): Token | null {
  const m = REF_RE.exec(word);
  if (!m) return null;
  const c = colIndex(m[2]);
  const r = Number(m[4]) - 1;
  if (c >= REF_COLS || r >= REF_ROWS || r < 0) return null;
  return { t: "ref", sheet, r, c, absC: m[1] === "$", absR: m[3] === "$" };
}

function nextNonBlank(src: string, i: number): string {
  while (i < src.length && /\s/.test(src[i])) i++;
  return src[i] ?? "";
}

/** Text between quotes at `i`, a doubled quote standing for one; returns the text and the index after it. */
function quoted(src: string, i: number, q: string): [string, number] {
  let j = i + 1;
  let s = "";
  for (;;) {
    if (j >= src.length) throw new TokenError("unclosed quote");
    if (src[j] === q) {
      if (src[j + 1] !== q) return [s, j + 1];
      s += q;
      j += 2;
      continue;
    }
    s += src[j++];
  }
}

export function tokenize(src: string): Token[] {
  const out: Token[] = [];
  let i = 0;
  while (i < src.length) {
    const ch = src[i];
    if (/\s/.test(ch)) {
      i++;
      continue;
    }
    if (/[0-9.]/.test(ch)) {
      let j = i;
      while (j < src.length && /[0-9.]/.test(src[j])) j++;
      const v = Number(src.slice(i, j));
      if (!Number.isFinite(v)) throw new TokenError(src.slice(i, j));
      out.push({ t: "num", v });
      i = j;
      continue;
    }
    if (ch === '"') {
      const [v, j] = quoted(src, i, '"');
      out.push({ t: "str", v });
      i = j;
      continue;
    }
    if (ch === "'") {
      // A quoted sheet name: only meaningful before "!" and a reference.
      const [name, j] = quoted(src, i, "'");
      if (src[j] !== "!") throw new TokenError("sheet name without a reference");
      let k = j + 1;
      while (k < src.length && isWordChar(src[k])) k++;
      const ref = refToken(src.slice(j + 1, k), name);
      if (!ref) throw new TokenError("bad reference");
      out.push(ref);
      i = k;
      continue;
    }
    if (/[A-Za-z_$]/.test(ch)) {
      let j = i;
      while (j < src.length && isWordChar(src[j])) j++;
      const word = src.slice(i, j);
      if (src[j] === "!" && [...word].every(isSheetChar)) {
        let k = j + 1;
        while (k < src.length && isWordChar(src[k])) k++;
        const ref = refToken(src.slice(j + 1, k), word);
        if (!ref) throw new TokenError("bad reference");
        out.push(ref);
        i = k;
        continue;
      }
      // A word shaped like a cell name but followed by "(" is a function (LOG10, ATAN2).
      const ref = nextNonBlank(src, j) === "(" ? null : refToken(word, null);
      out.push(ref ?? { t: "name", v: word.toUpperCase() });
      i = j;
      continue;
    }
    if ("(),:".includes(ch)) {
      out.push({ t: "punct", v: ch as "(" | ")" | "," | ":" });
      i++;
      continue;
    }
    const two = src.slice(i, i + 2);
    if (two === "<=" || two === ">=" || two === "<>") {
      out.push({ t: "op", v: two });
      i += 2;
      continue;
    }
    if ("+-*/%^=<>".includes(ch)) {
      out.push({ t: "op", v: ch });
      i++;
      continue;
    }
    throw new TokenError(ch);
  }
  return out;
}
