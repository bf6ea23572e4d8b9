// Criteria of the *IF functions: an optional comparison, then a value; "*" and "?" match text by wildcard.
import { FErr, isNumericText, type Scalar } from "./values";
import { Raise } from "./functions/args";

export type Matcher = (v: Scalar) => boolean;

function wildcard(pattern: string): RegExp {
  let re = "";
  for (const ch of pattern) {
    if (ch === "*") re += "[\\s\\S]*";
    else if (ch === "?") re += "[\\s\\S]";
    else re += ch.replace(/[.+^${}()|[\]\\]/g, "\\$&");
  }
  return new RegExp(`^${re}$`, "i");
}

function compare(op: string, d: number): boolean {
  switch (op) {
    case "<>":
      return d !== 0;
    case "<":
      return d < 0;
    case ">":
      return d > 0;
    case "<=":
      return d <= 0;
    case ">=":
      return d >= 0;
    default:
      return d === 0;
  }
}

/** A test for cell values; an error in the criterion or in a tested cell raises that error. */
export function criterion(crit: Scalar): Matcher {
  if (crit instanceof FErr) throw new Raise(crit);
  if (typeof crit === "number" || typeof crit === "boolean") {
    const n = Number(crit);
    return (v) => {
      if (v instanceof FErr) throw new Raise(v);
      return typeof v === "number" && v === n;
    };
  }
  const s = crit ?? "";
  const m = /^(<=|>=|<>|=|<|>)?([\s\S]*)$/.exec(s)!;
  const op = m[1] ?? "=";
  const value = m[2];
  const fail = (v: Scalar) => {
    if (v instanceof FErr) throw new Raise(v);
  };
  if (value === "") {
    return (v) => {
      fail(v);
      const empty = v === null || v === "";
      return op === "<>" ? !empty : empty;
    };
  }
  if (/[*?]/.test(value)) {
    const re = wildcard(value);
    return (v) => {
      fail(v);
      const hit = v !== null && re.test(String(v));
      return op === "<>" ? !hit : hit;
    };
  }
  if (isNumericText(value)) {
    const n = Number(value.trim());
    return (v) => {
      fail(v);
      if (typeof v !== "number") return op === "<>";
      return compare(op, v - n);
    };
  }
  const lower = value.toLowerCase();
  return (v) => {
    fail(v);
    const t = v === null ? "" : String(v).toLowerCase();
    return compare(op, t < lower ? -1 : t > lower ? 1 : 0);
  };
}
