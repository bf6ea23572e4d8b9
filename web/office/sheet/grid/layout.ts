// Where cells are on screen: frozen rows and columns stay, the rest scrolls.
import { GRID_COLS, GRID_ROWS, type Area } from "../formula/refs";
import { COL_HEADER_H, lineAt, ROW_HEADER_W } from "./geometry";

export interface Layout {
  colX: Float64Array;
  rowY: Float64Array;
  fr: number;
  fc: number;
  scrollTop: number;
  scrollLeft: number;
}

export const frozenW = (l: Layout) => l.colX[l.fc];
export const frozenH = (l: Layout) => l.rowY[l.fr];

export function screenX(l: Layout, c: number): number {
  return c < l.fc ? ROW_HEADER_W + l.colX[c] : ROW_HEADER_W + frozenW(l) + l.colX[c] - l.colX[l.fc] - l.scrollLeft;
}
export function screenY(l: Layout, r: number): number {
  return r < l.fr ? COL_HEADER_H + l.rowY[r] : COL_HEADER_H + frozenH(l) + l.rowY[r] - l.rowY[l.fr] - l.scrollTop;
}

export function areaRect(l: Layout, a: Area): { left: number; top: number; width: number; height: number } {
  const left = screenX(l, a.c1);
  const top = screenY(l, a.r1);
  return { left, top, width: screenX(l, a.c2) + (l.colX[a.c2 + 1] - l.colX[a.c2]) - left, height: screenY(l, a.r2) + (l.rowY[a.r2 + 1] - l.rowY[a.r2]) - top };
}

/** The column and row under a point of the drawing (header areas give -1). */
export function cellAt(l: Layout, x: number, y: number): { r: number; c: number } {
  let c = -1;
  let r = -1;
  if (x >= ROW_HEADER_W) {
    const cx = x - ROW_HEADER_W;
    c = cx < frozenW(l) ? lineAt(l.colX, cx) : lineAt(l.colX, cx - frozenW(l) + l.scrollLeft + l.colX[l.fc]);
  }
  if (y >= COL_HEADER_H) {
    const cy = y - COL_HEADER_H;
    r = cy < frozenH(l) ? lineAt(l.rowY, cy) : lineAt(l.rowY, cy - frozenH(l) + l.scrollTop + l.rowY[l.fr]);
  }
  return { r: Math.min(r, GRID_ROWS - 1), c: Math.min(c, GRID_COLS - 1) };
}

export function scrollSize(l: Layout): { width: number; height: number } {
  return {
    width: ROW_HEADER_W + frozenW(l) + l.colX[GRID_COLS] - l.colX[l.fc],
    height: COL_HEADER_H + frozenH(l) + l.rowY[GRID_ROWS] - l.rowY[l.fr],
  };
}
