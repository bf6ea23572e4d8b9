// Grid geometry: prefix sums of column widths and row heights, and the window of cells to draw.
import { GRID_COLS, GRID_ROWS } from "../formula/refs";

export const ROW_HEADER_W = 48;
export const COL_HEADER_H = 28;
export const DEFAULT_COL_W = 96;
export const DEFAULT_ROW_H = 28;
export const MIN_SIZE = 24;
export const MAX_SIZE = 480;
export const ROW_MARGIN = 140;
export const COL_MARGIN = 384;

export const clampSize = (px: number) => Math.min(MAX_SIZE, Math.max(MIN_SIZE, Math.round(px)));

/** Offsets of every line's start; entry n is the total size. */
export function prefixSums(count: number, size: (i: number) => number): Float64Array {
  const out = new Float64Array(count + 1);
  for (let i = 0; i < count; i++) out[i + 1] = out[i] + size(i);
  return out;
}

export function columnOffsets(widths: Record<string, number>): Float64Array {
  return prefixSums(GRID_COLS, (c) => (widths[c] !== undefined ? clampSize(widths[c]) : DEFAULT_COL_W));
}

/** Row offsets; rows hidden by a filter have no height. */
export function rowOffsets(heights: Record<string, number>, hidden?: Set<number>): Float64Array {
  return prefixSums(GRID_ROWS, (r) => (hidden?.has(r) ? 0 : heights[r] !== undefined ? clampSize(heights[r]) : DEFAULT_ROW_H));
}

/** The line that contains offset `x` (the last line for offsets past the end). */
export function lineAt(offsets: Float64Array, x: number): number {
  let lo = 0;
  let hi = offsets.length - 2;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (offsets[mid] <= x) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** The lines from `first` on that overlap [start − margin, end + margin] of the offsets. */
export function visibleLines(offsets: Float64Array, first: number, start: number, end: number, margin: number): [number, number] {
  const lo = Math.max(first, lineAt(offsets, Math.max(0, start - margin)));
  const hi = lineAt(offsets, end + margin);
  return [lo, Math.max(lo, hi)];
}
