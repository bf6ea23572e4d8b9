// Sorting rows 2 to the last used row by the active column's displayed values. Whole rows move:
// values, styles, and formulas with their relative rows shifted by the distance moved.
import { GRID_COLS } from "../formula/refs";
import type { CellData } from "../model/cell";
import type { CellEdit } from "../model/workbook";
import { shiftFormula } from "./shift";

const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });

export function sortRows(
  lastRow: number,
  col: number,
  read: (r: number, c: number) => CellData | undefined,
  shown: (r: number, c: number) => string,
): CellEdit[] {
  if (lastRow < 2) return [];
  const rows: number[] = [];
  for (let r = 1; r <= lastRow; r++) rows.push(r);
  const key = new Map(rows.map((r) => [r, shown(r, col)]));
  // Empty values go last; the order of equal values is kept.
  const order = [...rows].sort((a, b) => {
    const x = key.get(a)!;
    const y = key.get(b)!;
    if (x === "" || y === "") return x === y ? 0 : x === "" ? 1 : -1;
    return collator.compare(x, y);
  });
  const edits: CellEdit[] = [];
  order.forEach((from, i) => {
    const to = rows[i];
    if (from === to) return;
    for (let c = 0; c < GRID_COLS; c++) {
      const src = read(from, c);
      const dst = read(to, c);
      if (!src && !dst) continue;
      edits.push({ r: to, c, v: shiftFormula(src?.v ?? "", to - from, 0), s: src?.s ?? null });
    }
  });
  return edits;
}
