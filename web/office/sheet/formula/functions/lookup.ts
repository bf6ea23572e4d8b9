// Lookups. Approximate VLOOKUP/HLOOKUP stop at the first greater entry; MATCH type 1 scans the whole range.
import { ERR, FErr, RangeVal, single, type Scalar, type Val } from "../values";
import { num, scalar, truthy, type Fn } from "./args";

/** Numbers compare numerically, anything else as lower-case text; null for empty entries. */
function order(a: Scalar, b: Scalar): number | null {
  if (a === null || b === null || a instanceof FErr || b instanceof FErr) return null;
  if (typeof a === "number" && typeof b === "number") return a - b;
  const x = String(a).toLowerCase();
  const y = String(b).toLowerCase();
  return x < y ? -1 : x > y ? 1 : 0;
}

function lookup(a: Val[], vertical: boolean): Val {
  const x = scalar(a[0]);
  const table = a[1];
  if (!(table instanceof RangeVal)) return ERR.value;
  const idx = Math.trunc(num(a[2]));
  const approximate = a.length < 4 || a[3] === null ? true : truthy(a[3]);
  const lines = vertical ? table.rows : table.cols;
  const width = vertical ? table.cols : table.rows;
  if (idx < 1 || idx > width) return ERR.ref;
  const key = (i: number) => (vertical ? table.at(i, 0) : table.at(0, i));
  const pick = (i: number) => (vertical ? table.at(i, idx - 1) : table.at(idx - 1, i));
  let found = -1;
  for (let i = 0; i < lines; i++) {
    const d = order(key(i), x);
    if (d === null) continue;
    if (approximate) {
      if (d > 0) break;
      found = i;
    } else if (d === 0) {
      found = i;
      break;
    }
  }
  return found < 0 ? ERR.na : pick(found);
}

function match(a: Val[], defaultType: number): Val {
  const x = scalar(a[0]);
  const range = a[1];
  const cells = range instanceof RangeVal ? range.cells : [single(range ?? null)];
  const type = a.length > 2 && a[2] !== null ? Math.sign(num(a[2])) : defaultType;
  let found = -1;
  for (let i = 0; i < cells.length; i++) {
    const d = order(cells[i], x);
    if (d === null) continue;
    if (type === 0 && d === 0) {
      found = i;
      break;
    }
    if (type === 1 && d <= 0) found = i;
    if (type === -1 && d >= 0) {
      found = i;
      break;
    }
  }
  return found < 0 ? ERR.na : found + 1;
}

export const LOOKUP: Record<string, Fn> = {
  VLOOKUP: (a) => lookup(a, true),
  HLOOKUP: (a) => lookup(a, false),
  MATCH: (a) => match(a, 1),
  XMATCH: (a) => match(a, 0),
  INDEX: (a) => {
    const r = a[0];
    const range = r instanceof RangeVal ? r : new RangeVal(1, 1, [single(r ?? null)]);
    const i = Math.trunc(num(a[1]));
    if (range.rows === 1 || range.cols === 1) {
      if (a.length > 2 && a[2] !== null) {
        const j = Math.trunc(num(a[2]));
        if (range.rows === 1 && i === 1 && j >= 1 && j <= range.cols) return range.at(0, j - 1);
        if (range.cols === 1 && j === 1 && i >= 1 && i <= range.rows) return range.at(i - 1, 0);
        return ERR.ref;
      }
      return i >= 1 && i <= range.cells.length ? range.cells[i - 1] : ERR.ref;
    }
    const j = Math.trunc(num(a[2], 1));
    if (i < 1 || i > range.rows || j < 1 || j > range.cols) return ERR.ref;
    return range.at(i - 1, j - 1);
  },
};
