// Pure arithmetic of the windowed message list: where each row starts (measured heights, an
// estimate for rows never drawn) and which rows a view needs drawn.

export const ROW_ESTIMATE_PX = 56;

/** offsets[i] is where row i starts; offsets[n] is the height of all rows. */
export function prefixSums(ids: readonly string[], heightOf: (id: string) => number | undefined, estimate = ROW_ESTIMATE_PX): Float64Array {
  const out = new Float64Array(ids.length + 1);
  for (let i = 0; i < ids.length; i++) out[i + 1] = out[i]! + (heightOf(ids[i]!) ?? estimate);
  return out;
}

/** The row under position y (the last row starting at or above it), clamped to the rows there are; -1 without rows. */
export function indexAt(offsets: Float64Array, y: number): number {
  const n = offsets.length - 1;
  if (n <= 0) return -1;
  let lo = 0;
  let hi = n - 1;
  while (lo < hi) {
    const mid = (lo + hi + 1) >> 1;
    if (offsets[mid]! <= y) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

/** Rows [start, end) that meet the view [top, top + height] widened by `overscan` on both sides. */
export function rangeOf(offsets: Float64Array, top: number, height: number, overscan: number): { start: number; end: number } {
  const n = offsets.length - 1;
  if (n <= 0) return { start: 0, end: 0 };
  const start = indexAt(offsets, Math.max(0, top - overscan));
  const last = indexAt(offsets, top + height + overscan);
  return { start, end: Math.min(n, last + 1) };
}
