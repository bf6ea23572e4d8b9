// The fill handle: series of numbers, series of numbered texts, or repeats with shifted formulas;
// a diagonal drag tiles the source over the covered block.
import type { Area } from "../formula/refs";
import { isNumericText } from "../formula/values";
import type { CellData, CellStyle } from "../model/cell";
import { shiftFormula } from "./shift";

export const FILL_CAP = 32_768;

export interface FillCell {
  r: number;
  c: number;
  v: string;
  s: CellStyle | null;
}

type Reader = (r: number, c: number) => CellData | undefined;

const tidy = (n: number) => {
  const v = Number(n.toFixed(10));
  return Object.is(v, -0) ? 0 : v;
};

const NUMBERED = /^([\s\S]*?)(\d+)(\s*)$/;

/** One line of source texts continued `count` cells forward (or backward). */
export function continueLine(values: string[], count: number, backward: boolean): (string | null)[] {
  const filled = values.filter((v) => v !== "");
  const series = (nums: number[], make: (n: number) => string) => {
    const step = nums.length > 1 ? (nums[nums.length - 1] - nums[0]) / (nums.length - 1) : 1;
    const out: string[] = [];
    for (let k = 1; k <= count; k++) out.push(make(tidy(backward ? nums[0] - step * k : nums[nums.length - 1] + step * k)));
    return out;
  };
  if (filled.length && filled.every((v) => !v.startsWith("=") && isNumericText(v))) {
    return series(
      filled.map((v) => Number(v.trim())),
      String,
    );
  }
  const parts = filled.map((v) => (v.startsWith("=") ? null : NUMBERED.exec(v)));
  if (filled.length && parts.every((m) => m && m[1] === parts[0]![1] && m[3] === parts[0]![3])) {
    const [, prefix, , suffix] = parts[0]!;
    return series(
      parts.map((m) => Number(m![2])),
      (n) => `${prefix}${n}${suffix}`,
    );
  }
  return Array.from({ length: count }, () => null); // repeat: the caller copies the source cells
}

/** Where a drag from the selection's edge to (r, c) fills: along an axis, or a diagonal tile. */
export function fillDirection(src: Area, r: number, c: number): { dr: number; dc: number; diagonal: boolean } {
  const dr = r > src.r2 ? r - src.r2 : r < src.r1 ? r - src.r1 : 0;
  const dc = c > src.c2 ? c - src.c2 : c < src.c1 ? c - src.c1 : 0;
  const small = Math.min(Math.abs(dr), Math.abs(dc));
  const big = Math.max(Math.abs(dr), Math.abs(dc));
  if (small > 0 && small * 2 >= big) return { dr, dc, diagonal: true };
  return Math.abs(dr) >= Math.abs(dc) ? { dr, dc: 0, diagonal: false } : { dr: 0, dc, diagonal: false };
}

/** The cells a fill writes; targets take their source cell's style. */
export function fillCells(src: Area, toR: number, toC: number, read: Reader): FillCell[] {
  const { dr, dc, diagonal } = fillDirection(src, toR, toC);
  if (!dr && !dc) return [];
  if (diagonal) return tile(src, dr, dc, read);
  const vertical = dr !== 0;
  const h = src.r2 - src.r1 + 1;
  const w = src.c2 - src.c1 + 1;
  const across = vertical ? w : h;
  const along = vertical ? h : w;
  const length = Math.min(Math.abs(vertical ? dr : dc), Math.floor(FILL_CAP / across));
  const backward = (vertical ? dr : dc) < 0;
  const out: FillCell[] = [];
  for (let line = 0; line < across; line++) {
    const at = (i: number) => (vertical ? { r: src.r1 + i, c: src.c1 + line } : { r: src.r1 + line, c: src.c1 + i });
    const sources = Array.from({ length: along }, (_, i) => read(at(i).r, at(i).c));
    const series = continueLine(
      sources.map((s) => s?.v ?? ""),
      length,
      backward,
    );
    for (let k = 1; k <= length; k++) {
      // The source cell that this target repeats, cycling away from the selection.
      const i = backward ? along - 1 - ((k - 1) % along) : (k - 1) % along;
      const from = at(i);
      const offset = backward ? -k - i : along - 1 - i + k;
      const to = vertical ? { r: src.r1 + (backward ? -k : along - 1 + k), c: from.c } : { r: from.r, c: src.c1 + (backward ? -k : along - 1 + k) };
      const cell = sources[i];
      const v = series[k - 1] ?? shiftFormula(cell?.v ?? "", vertical ? offset : 0, vertical ? 0 : offset);
      out.push({ r: to.r, c: to.c, v, s: cell?.s ?? null });
    }
  }
  return out;
}

function tile(src: Area, dr: number, dc: number, read: Reader): FillCell[] {
  const h = src.r2 - src.r1 + 1;
  const w = src.c2 - src.c1 + 1;
  let rows = h + Math.abs(dr);
  let cols = w + Math.abs(dc);
  // At most the cap plus the source: the longer side shrinks by halves.
  while (rows * cols > FILL_CAP + h * w && (rows > h || cols > w)) {
    if (rows >= cols && rows > h) rows = Math.max(h, Math.ceil(rows / 2));
    else cols = Math.max(w, Math.ceil(cols / 2));
  }
  const r0 = dr < 0 ? src.r2 - rows + 1 : src.r1;
  const c0 = dc < 0 ? src.c2 - cols + 1 : src.c1;
  const mod = (a: number, m: number) => ((a % m) + m) % m;
  const out: FillCell[] = [];
  for (let r = r0; r < r0 + rows; r++) {
    for (let c = c0; c < c0 + cols; c++) {
      if (r >= src.r1 && r <= src.r2 && c >= src.c1 && c <= src.c2) continue;
      const sr = src.r1 + mod(r - src.r1, h);
      const sc = src.c1 + mod(c - src.c1, w);
      const cell = read(sr, sc);
      out.push({ r, c, v: shiftFormula(cell?.v ?? "", r - sr, c - sc), s: cell?.s ?? null });
    }
  }
  return out;
}
