// Conditions and tests. IF, IFS, IFERROR and SWITCH evaluate only the branches they need.
import { ERR, FErr, isErrorLike, RangeVal, single, type Val } from "../values";
import { scalar, truthy, type Fn, type LazyFn } from "./args";

const bool = (b: boolean) => (b ? 1 : 0);
const firsts = (a: Val[]) => a.map((v) => (v instanceof RangeVal ? v.first() : v));

/** True values among single arguments (a range counts as its first value); errors raise. */
function truths(a: Val[]): boolean[] {
  if (!a.length) throw new Error("no arguments");
  return firsts(a).map((v) => truthy(v));
}

function sameValue(a: Val, b: Val): boolean {
  const x = single(a);
  const y = single(b);
  if (x instanceof FErr || y instanceof FErr) return false;
  return typeof x === typeof y && x === y;
}

export const LOGIC: Record<string, Fn> = {
  AND: (a) => bool(truths(a).every(Boolean)),
  OR: (a) => bool(truths(a).some(Boolean)),
  XOR: (a) => bool(truths(a).filter(Boolean).length % 2 === 1),
  NOT: (a) => bool(!truthy(a[0])),
  ISERROR: (a) => isErrorLike(single(a[0] ?? null)),
  ISNUMBER: (a) => typeof single(a[0] ?? null) === "number",
  ISTEXT: (a) => {
    const v = single(a[0] ?? null);
    return typeof v === "string" && !v.startsWith("#");
  },
  ISBLANK: (a) => single(a[0] ?? null) === null,
};

export const LAZY: Record<string, LazyFn> = {
  IF: (n, arg) => (truthy(arg(0)) ? arg(1) : n > 2 ? arg(2) : null),
  IFS: (n, arg) => {
    for (let i = 0; i + 1 < n; i += 2) if (truthy(arg(i))) return arg(i + 1);
    return ERR.na;
  },
  IFERROR: (_n, arg) => {
    const v = arg(0);
    return isErrorLike(single(v)) ? arg(1) : v;
  },
  SWITCH: (n, arg) => {
    const x = scalar(arg(0));
    for (let i = 1; i + 1 < n; i += 2) if (sameValue(x, arg(i))) return arg(i + 1);
    // An even count of arguments ends with a default.
    return n % 2 === 0 ? arg(n - 1) : ERR.na;
  },
};
