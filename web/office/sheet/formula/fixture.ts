// A plain in-memory workbook for tests and benchmarks: sheets of cells by name ("A1").
import { Evaluation, type CellSource } from "./evaluate";
import { cellKey, parseCellName } from "./refs";
import type { CellValue } from "./values";

export interface BookSpec {
  [sheetId: string]: { name?: string; cells: Record<string, string> };
}

export function bookSource(spec: BookSpec): CellSource {
  const cells = new Map<string, Map<number, string>>();
  for (const [id, sheet] of Object.entries(spec)) {
    const m = new Map<number, string>();
    for (const [name, raw] of Object.entries(sheet.cells)) {
      const a = parseCellName(name)!;
      m.set(cellKey(a.r, a.c), raw);
    }
    cells.set(id, m);
  }
  return {
    sheetId(name) {
      if (spec[name]) return name;
      const lower = name.toLowerCase();
      return Object.keys(spec).find((id) => (spec[id].name ?? id).toLowerCase() === lower) ?? null;
    },
    raw: (sheet, r, c) => cells.get(sheet)?.get(cellKey(r, c)),
  };
}

/** The shown value of one cell after a fresh evaluation pass. */
export function valueOf(spec: BookSpec, sheet: string, cell: string): CellValue {
  const a = parseCellName(cell)!;
  return new Evaluation(bookSource(spec)).value(sheet, a.r, a.c);
}

/** The shown value of a formula typed into Z1000 of a one-sheet book with the given cells. */
export function calc(formula: string, cells: Record<string, string> = {}): CellValue {
  return valueOf({ main: { name: "Sheet1", cells: { ...cells, Z1000: formula } } }, "main", "Z1000");
}
