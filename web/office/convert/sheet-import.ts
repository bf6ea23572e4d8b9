// Putting a read workbook into the spreadsheet. Everything the user must decide is asked first
// (`planImport`, which changes nothing); `applyImport` then writes in one transaction.
import { cellMapKey, writeCell, type CellStyle } from "../sheet/model/cell";
import { MAIN_SHEET } from "../sheet/model/cell-index";
import { uniqueSheetName } from "../sheet/model/sheet-names";
import { newId, type MergeRange } from "../sheet/model/structures";
import type { Workbook } from "../sheet/model/workbook";
import { GRID_COLS, GRID_ROWS, areasOverlap, cellKey } from "../sheet/formula/refs";
import type { ImportedSheet, ReadWorkbook } from "./sheet-read";

export const GRID_TEXT = `${GRID_ROWS}×${GRID_COLS}`;
export const NO_DATA = "No data found in that file";

export type ImportPlan =
  { kind: "workbook"; sheets: ImportedSheet[] } | { kind: "sheet"; sheet: ImportedSheet; target: string; mode: "append" | "replace" | "top" };

const hasData = (s: ImportedSheet) => s.rows.some((row) => row.some((v) => v !== ""));

export const confirmTexts = {
  workbook: (n: number) => `Import ${n} sheets? This replaces ALL sheets and cell contents.`,
  append: (n: number) => `Append ${n} row(s) below existing data?\n\nOK = Append below existing data\nCancel = Replace ALL cells`,
  replace: "Replace ALL existing cell contents?",
};

/** The import as decided with the user, or null when cancelled. Throws NO_DATA for an empty file. */
export async function planImport(book: Workbook, active: string, read: ReadWorkbook, confirm: (text: string) => Promise<boolean>): Promise<ImportPlan | null> {
  if (!read.sheets.some(hasData)) throw new Error(NO_DATA);
  if (read.sheets.length > 1) return (await confirm(confirmTexts.workbook(read.sheets.length))) ? { kind: "workbook", sheets: read.sheets } : null;
  const sheet = read.sheets[0]!;
  let occupied = false;
  book.index.forEach(active, () => (occupied = true));
  if (!occupied) return { kind: "sheet", sheet, target: active, mode: "top" };
  if (await confirm(confirmTexts.append(sheet.rows.length))) return { kind: "sheet", sheet, target: active, mode: "append" };
  if (await confirm(confirmTexts.replace)) return { kind: "sheet", sheet, target: active, mode: "replace" };
  return null;
}

/** Writes the plan; answers the message and the sheet to show. */
export function applyImport(book: Workbook, plan: ImportPlan): { message: string; sheet: string } {
  return plan.kind === "workbook" ? replaceWorkbook(book, plan.sheets) : intoSheet(book, plan);
}

function sheetKeys(book: Workbook, sheet: string): string[] {
  const keys: string[] = [];
  book.index.forEach(sheet, (r, c) => keys.push(cellMapKey(sheet, r, c)));
  // The main sheet may still hold keys from before sheets existed.
  if (sheet === MAIN_SHEET) for (const k of book.s.cells.keys()) if (/^\d+,\d+$/.test(k)) keys.push(k);
  return keys;
}

/** Cell texts of a sheet's values and styles, shifted down by `start`; what falls outside is counted. */
function cellsOf(sheet: ImportedSheet, start: number, keepStyle: (r: number, c: number) => CellStyle | undefined) {
  type Out = { r: number; c: number; v: string; s?: CellStyle };
  const cells: Out[] = [];
  let clipped = 0;
  sheet.rows.forEach((row, i) => {
    const r = start + i;
    for (let c = 0; c < row.length; c++) {
      const v = row[c]!;
      if (v === "") continue;
      if (r >= GRID_ROWS || c >= GRID_COLS) clipped++;
      else cells.push({ r, c, v, s: keepStyle(r, c) });
    }
  });
  if (!sheet.styles.length) return { cells, clipped };
  // Styles join their cell's value; a style on an empty cell is a cell of its own.
  const at = new Map<number, Out>();
  for (const cell of cells) at.set(cellKey(cell.r, cell.c), cell);
  for (const { row, column, style } of sheet.styles) {
    const r = start + row;
    if (r >= GRID_ROWS || column >= GRID_COLS) {
      clipped++;
      continue;
    }
    const cell = at.get(cellKey(r, column));
    if (cell) cell.s = style;
    else {
      const added = { r, c: column, v: "", s: style };
      at.set(cellKey(r, column), added);
      cells.push(added);
    }
  }
  return { cells, clipped };
}

const shiftMerges = (merges: MergeRange[], start: number) =>
  merges.map((m) => ({ r1: m.r1 + start, c1: m.c1, r2: m.r2 + start, c2: m.c2 })).filter((m) => m.r2 < GRID_ROWS && m.c2 < GRID_COLS);

function replaceWorkbook(book: Workbook, sheets: ImportedSheet[]): { message: string; sheet: string } {
  const records: { id: string; name: string }[] = [];
  for (const [i, s] of sheets.entries()) {
    const id = i === 0 ? MAIN_SHEET : newId("s");
    records.push({
      id,
      name: uniqueSheetName(
        s.name || `Sheet${i + 1}`,
        records.map((r) => r.name),
      ),
    });
  }
  book.transact(() => {
    // Validations, conditional formats, charts and view settings stay as they are.
    for (const k of [...book.s.cells.keys()]) book.s.cells.delete(k);
    for (const k of [...book.s.merges.keys()]) book.s.merges.delete(k);
    book.s.sheets.delete(0, book.s.sheets.length);
    book.s.sheets.push(records);
    sheets.forEach((s, i) => {
      const id = records[i]!.id;
      for (const cell of cellsOf(s, 0, () => undefined).cells) {
        const stored = writeCell({ v: cell.v, s: cell.s });
        if (stored !== null) book.s.cells.set(cellMapKey(id, cell.r, cell.c), stored);
      }
      const merges = shiftMerges(s.merges, 0);
      if (merges.length) book.s.merges.set(id, JSON.stringify(merges));
    });
  });
  const clipped = sheets.some((s) => s.clipped) ? ` — some data exceeded the ${GRID_TEXT} grid and was clipped` : "";
  return { message: `Imported ${sheets.length} sheet(s)${clipped}`, sheet: MAIN_SHEET };
}

function intoSheet(book: Workbook, plan: Extract<ImportPlan, { kind: "sheet" }>): { message: string; sheet: string } {
  const { sheet, target, mode } = plan;
  const start = mode === "append" ? appendRow(book, target) : 0;
  const keep = (r: number, c: number) => (mode === "append" ? book.cell(target, r, c)?.s : undefined);
  const { cells, clipped } = cellsOf(sheet, start, keep);
  const merges = shiftMerges(sheet.merges, start);
  book.transact(() => {
    if (mode === "replace") for (const k of sheetKeys(book, target)) book.s.cells.delete(k);
    for (const cell of cells) {
      const key = cellMapKey(target, cell.r, cell.c);
      const stored = writeCell({ v: cell.v, s: cell.s });
      if (stored === null) book.s.cells.delete(key);
      else book.s.cells.set(key, stored);
    }
    if (mode === "append") {
      const existing = book.list<MergeRange>("merges", target);
      const added = merges.filter((m) => !existing.some((e) => areasOverlap(e, m)));
      if (added.length) book.s.merges.set(target, JSON.stringify([...existing, ...added]));
    } else book.s.merges.set(target, JSON.stringify(merges));
  });
  const cut = clipped > 0 || sheet.clipped ? ` — some data clipped (grid is ${GRID_TEXT})` : "";
  return { message: `Imported ${sheet.rows.length} row(s)${cut}`, sheet: target };
}

/** One empty row below the last used one (the top when no cell has a value). */
function appendRow(book: Workbook, sheet: string): number {
  const last = book.index.extent(sheet).rows;
  return last < 0 ? 0 : last + 2;
}
