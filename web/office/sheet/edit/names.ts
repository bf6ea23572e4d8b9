// The name box's addresses and the selection's range label.
import { areaName, GRID_COLS, GRID_ROWS, normArea, parseCellName, type Area } from "../formula/refs";
import type { SheetRecord } from "../model/structures";

export type NameBoxResult = { sheet: string; area: Area } | { error: string };

const HINT = "Enter a cell or range like B3 or A1:C5";

/** "B3", "A1:C5", "Sheet2!B2" or "'My sheet'!A1:B2", relative to the active sheet. */
export function parseNameBox(text: string, sheets: SheetRecord[], active: string): NameBoxResult {
  const t = text.trim();
  let sheet = active;
  let rest = t;
  const bang = t.lastIndexOf("!");
  if (bang >= 0) {
    let name = t.slice(0, bang).trim();
    rest = t.slice(bang + 1);
    const q = /^'((?:[^']|'')*)'$/.exec(name);
    if (q) name = q[1].replace(/''/g, "'");
    if (!name) return { error: HINT };
    const lower = name.toLowerCase();
    const found = sheets.find((s) => s.id === name) ?? sheets.find((s) => s.name.toLowerCase() === lower);
    if (!found) return { error: `Unknown sheet "${name}"` };
    sheet = found.id;
  }
  const ends = rest.split(":");
  if (ends.length > 2) return { error: HINT };
  const cells = ends.map((e) => parseCellName(e));
  if (cells.some((c) => !c)) return { error: HINT };
  const a = cells[0]!;
  const b = cells[1] ?? a;
  if ([a, b].some((c) => c.r >= GRID_ROWS || c.c >= GRID_COLS)) return { error: "Cell is outside the grid" };
  return { sheet, area: normArea({ r1: a.r, c1: a.c, r2: b.r, c2: b.c }) };
}

/** "A1", "A1:C5", or "{n} areas ({bounding range})". */
export function rangeLabel(areas: Area[]): string {
  if (areas.length === 1) return areaName(normArea(areas[0]));
  const n = areas.map(normArea);
  const box = {
    r1: Math.min(...n.map((a) => a.r1)),
    c1: Math.min(...n.map((a) => a.c1)),
    r2: Math.max(...n.map((a) => a.r2)),
    c2: Math.max(...n.map((a) => a.c2)),
  };
  return `${areas.length} areas (${areaName(box)})`;
}
