// Text functions.
import { rupees } from "../../format/intl";
import { ERR, RangeVal, isNumericText, type Val } from "../values";
import { flat, num, text, truthy, type Fn } from "./args";
import { roundHalfAway } from "./math";

function position(a: Val[], caseSensitive: boolean): Val {
  const needle = text(a[0]);
  const hay = text(a[1]);
  const start = Math.trunc(num(a[2], 1));
  if (start < 1 || start > hay.length + 1) return ERR.value;
  const i = caseSensitive ? hay.indexOf(needle, start - 1) : hay.toLowerCase().indexOf(needle.toLowerCase(), start - 1);
  return i < 0 ? ERR.value : i + 1;
}

/** Every argument as text, ranges flattened; a failed single argument raises. */
function texts(a: Val[]): string[] {
  const out: string[] = [];
  for (const v of a) {
    if (v instanceof RangeVal) for (const c of flat([v])) out.push(text(c));
    else out.push(text(v));
  }
  return out;
}

const trimZeros = (s: string) => (s.includes(".") ? s.replace(/\.?0+$/, "") : s);

/** TEXT(value, format): percent, rupee currency, or the number with up to two decimals. */
export function textFormat(value: number, format: string): string {
  const f = format.toLowerCase();
  if (f.includes("%")) {
    const d = f.includes("0.0") ? 1 : 0;
    return roundHalfAway(value * 100, d).toFixed(d) + "%";
  }
  if (f.includes("currency") || f.includes("₹") || f.includes("$")) return rupees(value);
  if (Number.isInteger(value)) return String(value);
  return trimZeros(roundHalfAway(value, 2).toFixed(2));
}

export const TEXT_FNS: Record<string, Fn> = {
  LEFT: (a) => {
    const n = Math.trunc(num(a[1], 1));
    return n < 0 ? ERR.value : text(a[0]).slice(0, n);
  },
  RIGHT: (a) => {
    const s = text(a[0]);
    const n = Math.trunc(num(a[1], 1));
    return n < 0 ? ERR.value : n === 0 ? "" : s.slice(-n);
  },
  MID: (a) => {
    const start = Math.trunc(num(a[1]));
    const len = Math.trunc(num(a[2]));
    if (start < 1 || len < 0) return ERR.value;
    return text(a[0]).substr(start - 1, len);
  },
  LEN: (a) => text(a[0]).length,
  TRIM: (a) => text(a[0]).replace(/ +/g, " ").replace(/^ | $/g, ""),
  UPPER: (a) => text(a[0]).toUpperCase(),
  LOWER: (a) => text(a[0]).toLowerCase(),
  PROPER: (a) =>
    text(a[0])
      .toLowerCase()
      .replace(/(^|\s)(\S)/g, (_m, sp: string, ch: string) => sp + ch.toUpperCase()),
  CONCAT: (a) => texts(a).join(""),
  TEXTJOIN: (a) => {
    const sep = text(a[0]);
    const skip = truthy(a[1]);
    return texts(a.slice(2))
      .filter((s) => !(skip && s === ""))
      .join(sep);
  },
  SUBSTITUTE: (a) => {
    const s = text(a[0]);
    const old = text(a[1]);
    const rep = text(a[2]);
    if (old === "") return s;
    if (a.length < 4 || a[3] === null) return s.split(old).join(rep);
    const n = Math.trunc(num(a[3]));
    if (n < 1) return ERR.value;
    let at = -1;
    for (let k = 0; k < n; k++) {
      at = s.indexOf(old, at + 1);
      if (at < 0) return s;
    }
    return s.slice(0, at) + rep + s.slice(at + old.length);
  },
  FIND: (a) => position(a, true),
  SEARCH: (a) => position(a, false),
  EXACT: (a) => text(a[0]) === text(a[1]),
  VALUE: (a) => {
    const s = text(a[0]);
    return isNumericText(s) ? Number(s.trim()) : ERR.value;
  },
  TEXT: (a) => {
    const v = num(a[0]);
    return textFormat(v, text(a[1]));
  },
  REPT: (a) => {
    const n = Math.trunc(num(a[1]));
    return n < 0 ? ERR.value : text(a[0]).repeat(Math.min(n, 1000));
  },
};
TEXT_FNS.CONCATENATE = TEXT_FNS.CONCAT;
