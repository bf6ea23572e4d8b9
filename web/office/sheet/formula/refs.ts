// Cell addressing: column letters (bijective base 26), cell names and the grid's limits.
export const GRID_ROWS = 10_000;
export const GRID_COLS = 256;
// Formulas may name cells far beyond the grid; such cells are always empty.
export const REF_COLS = 16_384;
export const REF_ROWS = 1_048_576;

export function colName(c: number): string {
  let n = c + 1;
  let s = "";
  while (n > 0) {
    const m = (n - 1) % 26;
    s = String.fromCharCode(65 + m) + s;
    n = Math.floor((n - 1) / 26);
  }
  return s;
}

/** 0-based column of a run of letters (any case). */
export function colIndex(letters: string): number {
  let n = 0;
  for (const ch of letters.toUpperCase()) n = n * 26 + (ch.charCodeAt(0) - 64);
  return n - 1;
}

export function cellName(r: number, c: number): string {
  return colName(c) + (r + 1);
}

export interface CellAddr {
  r: number;
  c: number;
}
export interface Area {
  r1: number;
  c1: number;
  r2: number;
  c2: number;
}

/** "B3" → {r: 2, c: 1}; "$B$3" is accepted too. Null when it is not a cell name of the formula language. */
export function parseCellName(text: string): CellAddr | null {
  const m = /^\$?([A-Za-z]{1,3})\$?(\d{1,6})$/.exec(text.trim());
  if (!m) return null;
  const c = colIndex(m[1]);
  const r = Number(m[2]) - 1;
  if (r < 0 || c >= REF_COLS || r >= REF_ROWS) return null;
  return { r, c };
}

export function areaName(a: Area): string {
  return a.r1 === a.r2 && a.c1 === a.c2 ? cellName(a.r1, a.c1) : `${cellName(a.r1, a.c1)}:${cellName(a.r2, a.c2)}`;
}

export function normArea(a: Area): Area {
  return { r1: Math.min(a.r1, a.r2), c1: Math.min(a.c1, a.c2), r2: Math.max(a.r1, a.r2), c2: Math.max(a.c1, a.c2) };
}

export function inArea(a: Area, r: number, c: number): boolean {
  return r >= a.r1 && r <= a.r2 && c >= a.c1 && c <= a.c2;
}

export function areasOverlap(a: Area, b: Area): boolean {
  return a.r1 <= b.r2 && b.r1 <= a.r2 && a.c1 <= b.c2 && b.c1 <= a.c2;
}

/** One number per cell for maps and memos; wide enough for every addressable cell. */
export function cellKey(r: number, c: number): number {
  return r * REF_COLS + c;
}
export function keyRow(k: number): number {
  return Math.floor(k / REF_COLS);
}
export function keyCol(k: number): number {
  return k % REF_COLS;
}
