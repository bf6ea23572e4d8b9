// Argument helpers shared by the function families.
import { ERR, FErr, RangeVal, single, toNum, toText, type Scalar, type Val } from "../values";

export type Fn = (args: Val[]) => Val;
/** Functions that evaluate their arguments only when needed (branches). */
export type LazyFn = (count: number, arg: (i: number) => Val) => Val;

/** Every value of the arguments, ranges flattened; arguments that failed are left out. */
export function flat(args: Val[]): Scalar[] {
  const out: Scalar[] = [];
  for (const a of args) {
    if (a instanceof RangeVal) for (const v of a.cells) out.push(v);
    else if (!(a instanceof FErr)) out.push(a);
  }
  return out;
}

/** The numbers among all arguments (range values and single values). */
export function numbers(args: Val[]): number[] {
  const out: number[] = [];
  for (const a of args) {
    if (a instanceof RangeVal) {
      for (const v of a.cells) if (typeof v === "number") out.push(v);
    } else if (typeof a === "number") out.push(a);
  }
  return out;
}

/** The cells of one argument as a list (a single value is a list of one). */
export function cellsOf(v: Val): Scalar[] {
  return v instanceof RangeVal ? v.cells : [v];
}

export class Raise {
  constructor(readonly err: FErr) {}
}

/** A numeric argument; an error raises it for the whole call. */
export function num(v: Val | undefined, fallback?: number): number {
  if ((v === undefined || v === null) && fallback !== undefined) return fallback;
  const n = toNum(v ?? null);
  if (n instanceof FErr) throw new Raise(n);
  return n;
}

export function text(v: Val | undefined): string {
  const t = toText(v ?? null);
  if (t instanceof FErr) throw new Raise(t);
  return t;
}

export function truthy(v: Val | undefined): boolean {
  return num(v) !== 0;
}

export function scalar(v: Val | undefined): Scalar {
  const s = single(v ?? null);
  if (s instanceof FErr) throw new Raise(s);
  return s;
}

/** Wraps a function so that raised errors become its result. */
export function guard(fn: Fn): Fn {
  return (args) => {
    try {
      return fn(args);
    } catch (e) {
      if (e instanceof Raise) return e.err;
      throw e;
    }
  };
}

export function guardLazy(fn: LazyFn): LazyFn {
  return (n, arg) => {
    try {
      return fn(n, arg);
    } catch (e) {
      if (e instanceof Raise) return e.err;
      throw e;
    }
  };
}

export function finite(n: number): number | FErr {
  return Number.isFinite(n) ? n : ERR.num;
}
