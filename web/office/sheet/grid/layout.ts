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

/** One of the four panes: frozen rows × frozen columns, frozen rows × scrolling columns, and so on. */
export interface Pane {
  key: string;
  rows: [number, number];
  cols: [number, number];
  box: { left: number; top: number; width?: number; height?: number; right?: number; bottom?: number };
}

export function panes(l: Layout): Pane[] {
  const fw = frozenW(l);
  const fh = frozenH(l);
  const rowsF: [number, number] = [0, l.fr - 1];
  const rowsS: [number, number] = [l.fr, GRID_ROWS - 1];
  const colsF: [number, number] = [0, l.fc - 1];
  const colsS: [number, number] = [l.fc, GRID_COLS - 1];
  const all: Pane[] = [
    { key: "body", rows: rowsS, cols: colsS, box: { left: ROW_HEADER_W + fw, top: COL_HEADER_H + fh, right: 0, bottom: 0 } },
    { key: "top", rows: rowsF, cols: colsS, box: { left: ROW_HEADER_W + fw, top: COL_HEADER_H, right: 0, height: fh } },
    { key: "left", rows: rowsS, cols: colsF, box: { left: ROW_HEADER_W, top: COL_HEADER_H + fh, width: fw, bottom: 0 } },
    { key: "corner", rows: rowsF, cols: colsF, box: { left: ROW_HEADER_W, top: COL_HEADER_H, width: fw, height: fh } },
  ];
  return all.filter((p) => p.rows[0] <= p.rows[1] && p.cols[0] <= p.cols[1]);
}

/** The part of an area inside a pane, or null. */
export function clipArea(a: Area, p: Pane): Area | null {
  const r1 = Math.max(a.r1, p.rows[0]);
  const r2 = Math.min(a.r2, p.rows[1]);
  const c1 = Math.max(a.c1, p.cols[0]);
  const c2 = Math.min(a.c2, p.cols[1]);
  return r1 <= r2 && c1 <= c2 ? { r1, c1, r2, c2 } : null;
}
