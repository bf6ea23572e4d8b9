// Writing the workbook out: every sheet with its formula results computed first, the issues each
// format cannot carry, and the three writers (CSV by hand, OpenDocument through the general
// spreadsheet library, spreadsheet packages through the workbook library).
import type { CellStyle } from "../sheet/model/cell";
import { sheetValues } from "../sheet/model/recalc";
import type { CfRule, MergeRange, ValidationRule } from "../sheet/model/structures";
import type { Workbook } from "../sheet/model/workbook";
import { GRID_COLS, GRID_ROWS, cellKey } from "../sheet/formula/refs";
import { hasStyle } from "../sheet/model/cell";
import { writtenCode } from "./format-codes";
import { loadExcelJs, loadSheetJs } from "@/files/format-libs";
import { countIssue, WORKBOOK, type Issue } from "./shared";

export type ExportFormat = "xlsx" | "ods" | "csv";

export interface ExportedCell {
  row: number;
  column: number;
  value: string;
  style?: CellStyle;
  result?: number;
}

export interface ExportedSheet {
  name: string;
  cells: ExportedCell[];
  merges: MergeRange[];
  dvRules: number;
  cfRules: number;
  charts: number;
  viewState: boolean;
}

export const NOTHING_TO_EXPORT = "Nothing to export yet";

/** Every sheet in tab order, cells inside the grid that hold a value or a style. */
export function exportedSheets(book: Workbook): ExportedSheet[] {
  return book.sheets().map(({ id, name }) => {
    const values = sheetValues(book, id);
    const cells: ExportedCell[] = [];
    book.index.forEach(id, (row, column, cell) => {
      if (row >= GRID_ROWS || column >= GRID_COLS || (cell.v === "" && !hasStyle(cell.s))) return;
      const out: ExportedCell = { row, column, value: cell.v };
      if (hasStyle(cell.s)) out.style = cell.s;
      const shown = values.get(cellKey(row, column));
      if (cell.v.startsWith("=") && typeof shown === "number") out.result = shown;
      cells.push(out);
    });
    cells.sort((a, b) => a.row - b.row || a.column - b.column);
    const view = book.view(id);
    return {
      name,
      cells,
      merges: book.list<MergeRange>("merges", id),
      dvRules: book.list<ValidationRule>("validations", id).length,
      cfRules: book.list<CfRule>("cf", id).length,
      charts: book.charts(id).length,
      viewState: !!view.freezeAt || view.filterText !== "" || Object.keys(view.colWidths).length > 0 || Object.keys(view.rowHeights).length > 0,
    };
  });
}

export function exportIssues(format: ExportFormat, sheets: ExportedSheet[]): Issue[] {
  const issues: Issue[] = [];
  const first = sheets[0];
  if (format === "csv" && first) {
    if (sheets.length > 1) issues.push({ sheet: WORKBOOK, feature: "Multiple sheets", detail: `only "${first.name}" was exported` });
    countIssue(issues, first.name, "Formatting", first.cells.filter((c) => c.style).length, "styled cell", " not included");
    countIssue(issues, first.name, "Merged cells", first.merges.length, "range", " not included");
  }
  for (const s of sheets) {
    if (format === "ods")
      countIssue(issues, s.name, "Cell formatting", s.cells.filter((c) => c.style).length, "styled cell", " — .ods export keeps values and merges only");
    countIssue(issues, s.name, "Data validation", s.dvRules, "rule");
    countIssue(issues, s.name, "Conditional formatting", s.cfRules, "rule");
    countIssue(issues, s.name, "Charts", s.charts, "chart");
    if (s.viewState) issues.push({ sheet: s.name, feature: "View settings", detail: "freeze panes, sizes and filters aren't exported" });
  }
  return issues;
}

// ---- CSV ----

/** The first sheet from A1 to its last used row and column, every field quoted, CR LF line ends. */
export function writeCsv(sheet: ExportedSheet): string {
  const filled = sheet.cells.filter((c) => c.value !== "");
  const rows = filled.reduce((n, c) => Math.max(n, c.row + 1), 0);
  const cols = filled.reduce((n, c) => Math.max(n, c.column + 1), 0);
  const grid = Array.from({ length: rows }, () => Array<string>(cols).fill(""));
  for (const c of filled) grid[c.row]![c.column] = c.value;
  return grid.map((row) => row.map((v) => `"${v.replace(/"/g, '""')}"`).join(",") + "\r\n").join("");
}

// ---- names and numbers ----

const FORBIDDEN = /[[\]:*?/\\]/g;

/**
 * Names a workbook file accepts: forbidden characters removed, at most 31 characters, "Sheet{n}" when
 * empty; a name already used (any case) becomes its first 27 characters, "_" and a number from 2.
 */
export function fileSheetNames(names: string[], empty: (position: number) => string = (n) => `Sheet${n}`): string[] {
  const used = new Set<string>();
  return names.map((raw, i) => {
    const base = raw.replace(FORBIDDEN, "").slice(0, 31) || empty(i + 1);
    let name = base;
    for (let n = 2; used.has(name.toLowerCase()); n++) name = `${base.slice(0, 27)}_${n}`;
    used.add(name.toLowerCase());
    return name;
  });
}

// A number needs at least one digit: "-", "." and "-." would be written as NaN, which the
// spreadsheet programs report as a damaged file.
const NUMBER = /^-?(\d+\.?\d*|\.\d+)$/;
export const isExportNumber = (v: string) => NUMBER.test(v);

// ---- OpenDocument ----

export async function writeOds(sheets: ExportedSheet[]): Promise<Uint8Array> {
  const X = await loadSheetJs();
  const wb = X.utils.book_new();
  // Two names that agree after the cut (peers renaming at once) would make the writer throw.
  const names = fileSheetNames(
    sheets.map((s) => s.name),
    () => "Sheet",
  );
  sheets.forEach((s, i) => {
    const filled = s.cells.filter((c) => c.value !== "");
    const rows = filled.reduce((n, c) => Math.max(n, c.row + 1), 0);
    const cols = filled.reduce((n, c) => Math.max(n, c.column + 1), 0);
    const grid: (string | number | null)[][] = Array.from({ length: rows }, () => Array<string | number | null>(cols).fill(null));
    for (const c of filled) grid[c.row]![c.column] = isExportNumber(c.value) ? Number(c.value) : c.value;
    const ws = X.utils.aoa_to_sheet(grid);
    if (s.merges.length) ws["!merges"] = s.merges.map((m) => ({ s: { r: m.r1, c: m.c1 }, e: { r: m.r2, c: m.c2 } }));
    X.utils.book_append_sheet(wb, ws, names[i]);
  });
  return new Uint8Array(X.write(wb, { bookType: "ods", type: "array" }) as ArrayBuffer);
}

// ---- spreadsheet package ----

const argb = (hex: string | undefined) => (hex && /^#[0-9a-f]{6}$/i.test(hex) ? `FF${hex.slice(1).toUpperCase()}` : undefined);

export async function writeXlsx(sheets: ExportedSheet[]): Promise<Uint8Array> {
  const ExcelJs = await loadExcelJs();
  const wb = new ExcelJs.Workbook();
  // Formulas are written with cached results only where known: the reader recomputes on opening.
  wb.calcProperties.fullCalcOnLoad = true;
  const names = fileSheetNames(sheets.map((s) => s.name));
  sheets.forEach((s, i) => {
    const ws = wb.addWorksheet(names[i]);
    for (const c of s.cells) {
      const cell = ws.getCell(c.row + 1, c.column + 1);
      if (c.value.startsWith("=")) cell.value = c.result !== undefined ? { formula: c.value.slice(1), result: c.result } : { formula: c.value.slice(1) };
      else if (c.value !== "") cell.value = isExportNumber(c.value) ? Number(c.value) : c.value;
      const st = c.style;
      if (!st) continue;
      const color = argb(st.color);
      if (st.b || st.i || color)
        cell.font = { ...(st.b ? { bold: true } : {}), ...(st.i ? { italic: true } : {}), ...(color ? { color: { argb: color } } : {}) };
      if (st.align) cell.alignment = { horizontal: st.align };
      const code = writtenCode(st.fmt);
      if (code) cell.numFmt = code;
      const bg = argb(st.bg);
      if (bg) cell.fill = { type: "pattern", pattern: "solid", fgColor: { argb: bg } };
    }
    for (const m of s.merges) {
      try {
        ws.mergeCells(m.r1 + 1, m.c1 + 1, m.r2 + 1, m.c2 + 1);
      } catch {
        // An overlapping or otherwise refused merge is left out.
      }
    }
  });
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

export const MIME = {
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  ods: "application/vnd.oasis.opendocument.spreadsheet",
  csv: "text/csv",
};
