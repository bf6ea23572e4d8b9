// Snapping a moving box to the edges and centres of the others, and the guides that show it.
import type { Box } from "./types";

export const SNAP_REACH = 6;
export const GUIDE_COLOR = "#ff2d78";

export interface Guide {
  axis: "x" | "y";
  at: number;
  from: number;
  to: number;
}
export interface Snap {
  dx: number;
  dy: number;
  guides: Guide[];
}
/** Which edges move: all for a move; the dragged ones for a resize. */
export interface Edges {
  x: Array<0 | 1 | 2>;
  y: Array<0 | 1 | 2>;
}
export const ALL_EDGES: Edges = { x: [0, 1, 2], y: [0, 1, 2] };

const linesX = (b: Box) => [b.x, b.x + b.width / 2, b.x + b.width];
const linesY = (b: Box) => [b.y, b.y + b.height / 2, b.y + b.height];

function nearest(moving: number[], others: number[][]): number | null {
  let best: number | null = null;
  for (const ls of others) {
    for (const o of ls) {
      for (const m of moving) {
        const d = o - m;
        // Of equal distances the last found wins.
        if (best === null || Math.abs(d) <= Math.abs(best)) best = d;
      }
    }
  }
  return best;
}

export function snapBox(moving: Box, others: readonly Box[], zoom: number, edges: Edges = ALL_EDGES): Snap {
  const reach = SNAP_REACH / zoom;
  const mx = edges.x.map((i) => linesX(moving)[i]!);
  const my = edges.y.map((i) => linesY(moving)[i]!);
  const nx = nearest(mx, others.map(linesX));
  const ny = nearest(my, others.map(linesY));
  const dx = nx !== null && Math.abs(nx) <= reach ? nx : 0;
  const dy = ny !== null && Math.abs(ny) <= reach ? ny : 0;
  const moved = { ...moving, x: moving.x + dx, y: moving.y + dy };
  const guides: Guide[] = [];
  const eps = 1e-6;
  for (const o of others) {
    for (const m of edges.x.map((i) => linesX(moved)[i]!)) {
      if (linesX(o).some((l) => Math.abs(l - m) < eps)) {
        guides.push({ axis: "x", at: m, from: Math.min(o.y, moved.y) - 8, to: Math.max(o.y + o.height, moved.y + moved.height) + 8 });
      }
    }
    for (const m of edges.y.map((i) => linesY(moved)[i]!)) {
      if (linesY(o).some((l) => Math.abs(l - m) < eps)) {
        guides.push({ axis: "y", at: m, from: Math.min(o.x, moved.x) - 8, to: Math.max(o.x + o.width, moved.x + moved.width) + 8 });
      }
    }
  }
  return { dx, dy, guides };
}
