// A uniform grid over world space for finding the boxes that meet an area without looking at
// every box: culling the drawn boxes to the visible area. Items come back in their input order
// (the drawing order).
import { intersects, type Box } from "./types";

export const CELL = 512;
/** Items spanning more cells than this are kept aside and always checked. */
const MAX_CELLS = 64;

export class GridIndex<T extends Box> {
  private readonly cells = new Map<number, number[]>();
  private readonly big: number[] = [];

  constructor(
    private readonly items: readonly T[],
    private readonly cell = CELL,
  ) {
    items.forEach((b, i) => {
      const [x0, y0, x1, y1] = this.span(b);
      if ((x1 - x0 + 1) * (y1 - y0 + 1) > MAX_CELLS) {
        this.big.push(i);
        return;
      }
      for (let cx = x0; cx <= x1; cx++) {
        for (let cy = y0; cy <= y1; cy++) {
          const k = key(cx, cy);
          const list = this.cells.get(k);
          if (list) list.push(i);
          else this.cells.set(k, [i]);
        }
      }
    });
  }

  private span(b: Box): [number, number, number, number] {
    const c = this.cell;
    return [Math.floor(b.x / c), Math.floor(b.y / c), Math.floor((b.x + b.width) / c), Math.floor((b.y + b.height) / c)];
  }

  /** The items meeting the area, in input order. */
  search(area: Box): T[] {
    return this.searchIndices(area).map((i) => this.items[i]!);
  }

  /** The input positions of the items meeting the area, ascending. */
  searchIndices(area: Box): number[] {
    const [x0, y0, x1, y1] = this.span(area);
    const seen = new Set<number>(this.big);
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > this.cells.size) {
      // A view larger than the filled cells: walking the cells is the shorter way.
      for (const [k, list] of this.cells) {
        const [cx, cy] = unkey(k);
        if (cx >= x0 && cx <= x1 && cy >= y0 && cy <= y1) for (const i of list) seen.add(i);
      }
    } else {
      for (let cx = x0; cx <= x1; cx++) for (let cy = y0; cy <= y1; cy++) for (const i of this.cells.get(key(cx, cy)) ?? []) seen.add(i);
    }
    return [...seen].filter((i) => intersects(this.items[i]!, area)).sort((a, b) => a - b);
  }
}

// Cell coordinates packed into one number (each within ±2^20 cells, far beyond any board).
const OFF = 1 << 20;
const key = (cx: number, cy: number) => (cx + OFF) * 2 * OFF + (cy + OFF);
const unkey = (k: number): [number, number] => [Math.floor(k / (2 * OFF)) - OFF, (k % (2 * OFF)) - OFF];

/** Consecutive items of the drawing order handled as one piece when drawn. */
export const RUN = 256;
const EMPTY: never[] = [];

/**
 * The culled items split into runs of RUN consecutive input positions (`positions` ascending, as
 * `searchIndices` gives them), one list per run, empty runs included. A run whose items are the
 * same as in `prev` keeps `prev`'s list, so a view change redraws only the runs it changed.
 */
export function cullRuns<T>(items: readonly T[], positions: readonly number[], prev: readonly (readonly T[])[], run = RUN): (readonly T[])[] {
  const out: (readonly T[])[] = Array.from({ length: Math.ceil(items.length / run) }, () => EMPTY);
  let k = -1;
  let cur: T[] = [];
  for (const i of positions) {
    const r = Math.floor(i / run);
    if (r !== k) {
      k = r;
      out[r] = cur = [];
    }
    cur.push(items[i]!);
  }
  return out.map((next, r) => {
    const p = prev[r];
    return p && p.length === next.length && p.every((x, j) => x === next[j]) ? p : next;
  });
}
