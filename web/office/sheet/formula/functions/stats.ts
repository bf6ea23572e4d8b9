// Aggregates, conditional aggregates and the statistical functions.
import { criterion } from "../criteria";
import { ERR, FErr, isEmptyVal, type Scalar, type Val } from "../values";
import { cellsOf, flat, num, numbers, scalar, type Fn } from "./args";

const avg = (ns: number[]) => (ns.length ? ns.reduce((s, x) => s + x, 0) / ns.length : 0);

function variance(ns: number[], sample: boolean): number | FErr {
  const n = ns.length;
  if (n < (sample ? 2 : 1)) return ERR.div0;
  const m = avg(ns);
  const ss = ns.reduce((s, x) => s + (x - m) * (x - m), 0);
  return ss / (sample ? n - 1 : n);
}

const sqrtOf = (v: number | FErr) => (v instanceof FErr ? v : Math.sqrt(v));

function nth(a: Val[], largest: boolean): Val {
  const ns = numbers([a[0]]).sort((x, y) => (largest ? y - x : x - y));
  const k = Math.floor(num(a[1]));
  return k < 1 || k > ns.length ? ERR.num : ns[k - 1];
}

/** Positions of `range` where every (range, criterion) pair matches. */
function matching(pairs: Val[]): boolean[] | null {
  if (pairs.length < 2) return null;
  const first = cellsOf(pairs[0]);
  const hits = first.map(() => true);
  for (let p = 0; p + 1 < pairs.length; p += 2) {
    const cells = cellsOf(pairs[p]);
    const test = criterion(scalar(pairs[p + 1]));
    for (let i = 0; i < hits.length; i++) if (hits[i] && !test(cells[i] ?? null)) hits[i] = false;
  }
  return hits;
}

function pickNumbers(values: Scalar[], hits: boolean[]): number[] {
  const out: number[] = [];
  hits.forEach((h, i) => {
    const v = values[i];
    if (h && typeof v === "number") out.push(v);
  });
  return out;
}

function ifSelection(a: Val[]): number[] {
  const test = criterion(scalar(a[1]));
  const range = cellsOf(a[0]);
  const target = a.length > 2 && a[2] !== null ? cellsOf(a[2]) : range;
  return pickNumbers(
    target,
    range.map((v) => test(v)),
  );
}

function ifsSelection(a: Val[]): number[] {
  const hits = matching(a.slice(1)) ?? [];
  return pickNumbers(cellsOf(a[0]), hits);
}

function pairsOf(a: Val[]): [Scalar[], Scalar[]] {
  return [cellsOf(a[0]), cellsOf(a[1])];
}
const asNum = (v: Scalar | undefined) => (typeof v === "number" ? v : 0);

const sum = (ns: number[]) => ns.reduce((s, x) => s + x, 0);

export const STATS: Record<string, Fn> = {
  COUNT: (a) => numbers(a).length,
  AVERAGE: (a) => avg(numbers(a)),
  MEDIAN: (a) => {
    const ns = numbers(a).sort((x, y) => x - y);
    if (!ns.length) return 0;
    const h = ns.length >> 1;
    return ns.length % 2 ? ns[h] : (ns[h - 1] + ns[h]) / 2;
  },
  MIN: (a) => {
    const ns = numbers(a);
    return ns.length ? ns.reduce((m, x) => (x < m ? x : m)) : 0;
  },
  MAX: (a) => {
    const ns = numbers(a);
    return ns.length ? ns.reduce((m, x) => (x > m ? x : m)) : 0;
  },
  LARGE: (a) => nth(a, true),
  SMALL: (a) => nth(a, false),
  STDEV: (a) => sqrtOf(variance(numbers(a), true)),
  STDEVP: (a) => sqrtOf(variance(numbers(a), false)),
  VAR: (a) => variance(numbers(a), true),
  "VAR.P": (a) => variance(numbers(a), false),
  COUNTA: (a) => flat(a).filter((v) => !isEmptyVal(v)).length,
  COUNTBLANK: (a) => flat(a).filter(isEmptyVal).length,
  COUNTIF: (a) => {
    const test = criterion(scalar(a[1]));
    return cellsOf(a[0]).filter((v) => test(v)).length;
  },
  COUNTIFS: (a) => (matching(a) ?? []).filter(Boolean).length,
  SUMIF: (a) => sum(ifSelection(a)),
  AVERAGEIF: (a) => avg(ifSelection(a)),
  SUMIFS: (a) => sum(ifsSelection(a)),
  AVERAGEIFS: (a) => avg(ifsSelection(a)),
  SUMPRODUCT: (a) => {
    if (a.length === 1) return sum(numbers(a));
    const [x, y] = pairsOf(a);
    let s = 0;
    for (let i = 0; i < x.length; i++) s += asNum(x[i]) * asNum(y[i]);
    return s;
  },
  SUMXMY2: (a) => {
    const [x, y] = pairsOf(a);
    let s = 0;
    for (let i = 0; i < x.length; i++) s += (asNum(x[i]) - asNum(y[i])) ** 2;
    return s;
  },
};
STATS.AVG = STATS.AVERAGE;
STATS["STDEV.S"] = STATS.STDEV;
STATS["VAR.S"] = STATS.VAR;
