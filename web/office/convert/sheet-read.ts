// Reading workbook files into imported sheets, by extension: separated text through the CSV
// parser, legacy and OpenDocument workbooks through the general spreadsheet library, everything
// else as a spreadsheet package through the workbook library. Every feature that does not come
// along is reported with its counted detail.
import type ExcelJS from "exceljs";
import type { CellStyle } from "../sheet/model/cell";
import type { MergeRange } from "../sheet/model/structures";
import { GRID_COLS, GRID_ROWS, colIndex } from "../sheet/formula/refs";
import { catalogueCode } from "./format-codes";
import { loadExcelJs, loadPapa, loadSheetJs } from "@/files/format-libs";
import { printHeadersBySheet } from "./print-headers";
import { countIssue, counted, extensionOf, WORKBOOK, type Issue } from "./shared";

export interface ImportedSheet {
  name: string;
  rows: string[][];
  styles: { row: number; column: number; style: CellStyle }[];
  merges: MergeRange[];
  clipped: boolean;
}

export interface ReadWorkbook {
  sheets: ImportedSheet[];
  issues: Issue[];
}

export const SHEET_LIMIT = 26;

export async function readSpreadsheet(fileName: string, bytes: Uint8Array): Promise<ReadWorkbook> {
  const ext = extensionOf(fileName);
  if (ext === "csv" || ext === "tsv") return readSeparated(bytes, ext === "tsv" ? "\t" : ",");
  if (ext === "xls" || ext === "ods") return readWithSheetJs(bytes, ext);
  return readXlsx(bytes);
}

const sheetsIssue = (count: number): Issue[] =>
  count > SHEET_LIMIT
    ? [{ sheet: WORKBOOK, feature: "Sheets", detail: `${counted(count - SHEET_LIMIT, "additional sheet")} not imported (limit ${SHEET_LIMIT})` }]
    : [];

const insideGrid = (m: MergeRange) => m.r1 >= 0 && m.c1 >= 0 && m.r2 < GRID_ROWS && m.c2 < GRID_COLS;

// ---- separated text ----

async function readSeparated(bytes: Uint8Array, delimiter: string): Promise<ReadWorkbook> {
  const Papa = await loadPapa();
  // One kind of line end, so a file that mixes them is not read as one long row.
  const text = new TextDecoder("utf-8").decode(bytes).replace(/\r\n?/g, "\n");
  // In this thread: the policy refuses workers made from blob addresses.
  const parsed = Papa.parse<string[]>(text, { delimiter, newline: "\n", skipEmptyLines: true, worker: false });
  const rows = parsed.data.map((row) => row.map((v) => String(v ?? "").trim()));
  while (rows.length && rows[rows.length - 1]!.every((v) => v === "")) rows.pop();
  return { sheets: [{ name: "Sheet1", rows, styles: [], merges: [], clipped: false }], issues: [] };
}

// ---- legacy binary and OpenDocument workbooks ----

async function readWithSheetJs(bytes: Uint8Array, ext: string): Promise<ReadWorkbook> {
  const X = await loadSheetJs();
  const printed = await printHeadersBySheet(ext, bytes);
  // sheetRows bounds what is parsed; "!fullref" still tells the true extent.
  const wb = X.read(bytes, { type: "array", sheetRows: GRID_ROWS, cellStyles: true, cellFormula: true, cellNF: true });
  const issues = sheetsIssue(wb.SheetNames.length);
  const sheets: ImportedSheet[] = [];
  // The file's own sheet list, when it agrees with the library's, position by position.
  const own = printed.length === wb.SheetNames.length ? printed : [];
  for (const [index, sheetName] of wb.SheetNames.slice(0, SHEET_LIMIT).entries()) {
    const ws = wb.Sheets[sheetName]!;
    // The library leaves character references in OpenDocument sheet names ("R&amp;D").
    const name = (ext === "ods" && own[index] ? own[index].name : sheetName) || "Sheet";
    const full = ws["!fullref"] ?? ws["!ref"];
    const extent = full ? X.utils.decode_range(full) : null;
    const clipped = !!extent && (extent.e.r >= GRID_ROWS || extent.e.c >= GRID_COLS);
    const grid = ws["!ref"] ? X.utils.sheet_to_json<unknown[]>(ws, { header: 1, raw: false, blankrows: false, defval: "" }) : [];
    const rows = grid.map((row) => row.slice(0, GRID_COLS).map((v) => (v == null ? "" : String(v))));
    let formulas = 0;
    let links = 0;
    let comments = 0;
    let styled = 0;
    for (const [addr, cell] of Object.entries(ws)) {
      if (addr.startsWith("!") || !cell || typeof cell !== "object") continue;
      const c = cell as { f?: string; l?: unknown; c?: unknown[]; s?: { patternType?: string } };
      if (c.f) formulas++;
      if (c.l) links++;
      if (c.c?.length) comments++;
      if (c.s && c.s.patternType && c.s.patternType !== "none") styled++;
    }
    const cols = ws["!cols"] ?? [];
    const rowInfo = ws["!rows"] ?? [];
    const sized = (x: { hidden?: boolean; wpx?: number; wch?: number; width?: number; hpx?: number; hpt?: number } | undefined) =>
      !!x && !x.hidden && (x.wpx != null || x.wch != null || x.width != null || x.hpx != null || x.hpt != null);
    const merges = (ws["!merges"] ?? []).map((m) => ({ r1: m.s.r, c1: m.s.c, r2: m.e.r, c2: m.e.c }));
    const kept = merges.filter(insideGrid);
    countIssue(issues, name, "Formulas", formulas, "formula", " kept as values");
    countIssue(issues, name, "Hyperlinks", links, "link");
    countIssue(issues, name, "Comments", comments, "cell");
    countIssue(issues, name, "Cell formatting", styled, "styled cell", " — fonts, fills and alignment aren't imported for this format");
    countIssue(issues, name, "Hidden columns", cols.filter((c) => c?.hidden).length, "column");
    countIssue(issues, name, "Hidden rows", rowInfo.filter((r) => r?.hidden).length, "row");
    countIssue(issues, name, "Custom sizes", cols.filter(sized).length + rowInfo.filter(sized).length, "row/column", " with custom sizes");
    if (ws["!autofilter"]) issues.push({ sheet: name, feature: "AutoFilter" });
    if (own[index]?.headed) issues.push({ sheet: name, feature: "Print headers/footers" });
    countIssue(issues, name, "Merged ranges", merges.length - kept.length, "range", " outside the grid dropped");
    sheets.push({ name, rows, styles: [], merges: kept, clipped });
  }
  return { sheets, issues };
}

// ---- spreadsheet packages ----

const MERGE_RE = /^\$?([A-Za-z]{1,3})\$?(\d+)(?::\$?([A-Za-z]{1,3})\$?(\d+))?$/;

/** "A1:B2" (absolute marks allowed) as a 0-based range. */
export function parseMergeRange(text: string): MergeRange | null {
  const m = MERGE_RE.exec(text.trim());
  if (!m) return null;
  const r1 = Number(m[2]) - 1;
  const c1 = colIndex(m[1]!);
  const r2 = m[4] ? Number(m[4]) - 1 : r1;
  const c2 = m[3] ? colIndex(m[3]) : c1;
  return { r1: Math.min(r1, r2), c1: Math.min(c1, c2), r2: Math.max(r1, r2), c2: Math.max(c1, c2) };
}

const hex6 = (argb: string | undefined) => (argb && /^[0-9a-f]{8}$/i.test(argb) ? `#${argb.slice(2).toUpperCase()}` : undefined);

interface StyleRead {
  style: CellStyle;
  unknownFormat: boolean;
  advanced: boolean;
}

const UNSTYLED: StyleRead = { style: {}, unknownFormat: false, advanced: false };

function readStyle(cell: ExcelJS.Cell): StyleRead {
  const font = cell.font;
  const al = cell.alignment;
  // Most cells of a large sheet carry no style at all.
  if (!font && !al && !cell.fill && !cell.numFmt && !cell.border) return UNSTYLED;
  const style: CellStyle = {};
  if (font?.bold) style.b = true;
  if (font?.italic) style.i = true;
  if (al?.horizontal === "left" || al?.horizontal === "center" || al?.horizontal === "right") style.align = al.horizontal;
  const color = hex6(font?.color?.argb);
  if (color) style.color = color;
  const fill = cell.fill;
  if (fill?.type === "pattern" && fill.pattern === "solid") {
    const bg = hex6(fill.fgColor?.argb);
    if (bg) style.bg = bg;
  }
  const code = cell.numFmt;
  const mapped = catalogueCode(code);
  if (mapped.fmt) style.fmt = mapped.fmt;
  const b = cell.border;
  const border = !!b && (["top", "left", "bottom", "right", "diagonal"] as const).some((k) => b[k]?.style || b[k]?.color);
  // The workbook's default font (Calibri 11) is on every styled cell a spreadsheet program writes.
  const advanced =
    border ||
    (!!font?.size && font.size !== 11) ||
    (!!font?.name && font.name !== "Calibri") ||
    (!!font?.family && font.family !== 2) ||
    !!font?.underline ||
    !!font?.strike ||
    !!font?.vertAlign ||
    !!al?.vertical ||
    !!al?.wrapText ||
    !!al?.indent ||
    !!al?.textRotation ||
    !!al?.shrinkToFit;
  return { style, unknownFormat: !!mapped.unknown, advanced };
}

function cellText(cell: ExcelJS.Cell): string {
  const v = cell.value;
  if (v == null) return "";
  const formula = cell.formula;
  if (formula) return `=${formula}`;
  if (typeof v === "number") return String(v);
  if (typeof v === "boolean") return v ? "TRUE" : "FALSE";
  if (typeof v === "string") return v;
  return cell.text ?? "";
}

type LooseSheet = ExcelJS.Worksheet & {
  dataValidations?: { model?: Record<string, unknown> };
  conditionalFormattings?: { rules?: unknown[] }[];
  sheetProtection?: unknown;
  autoFilter?: unknown;
  rowBreaks?: unknown[];
};

async function readXlsx(bytes: Uint8Array): Promise<ReadWorkbook> {
  const ExcelJs = await loadExcelJs();
  const wb = new ExcelJs.Workbook();
  await wb.xlsx.load(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer);
  const worksheets = wb.worksheets;
  const issues = sheetsIssue(worksheets.length);
  const names = (wb.definedNames as unknown as { model?: unknown[] }).model ?? [];
  countIssue(issues, WORKBOOK, "Named ranges", names.length, "name");
  const sheets = worksheets.slice(0, SHEET_LIMIT).map((ws) => readXlsxSheet(ws as LooseSheet, issues));
  return { sheets, issues };
}

function readXlsxSheet(ws: LooseSheet, issues: Issue[]): ImportedSheet {
  const name = ws.name || "Sheet";
  const rowCount = ws.rowCount;
  const colCount = ws.columnCount;
  const height = Math.min(rowCount, GRID_ROWS);
  const width = Math.min(colCount, GRID_COLS);
  const rows: string[][] = Array.from({ length: height }, () => Array<string>(width).fill(""));
  const styles: ImportedSheet["styles"] = [];
  let links = 0;
  let notes = 0;
  let formats = 0;
  let advanced = 0;
  let hiddenRows = 0;
  let sizes = 0;
  ws.eachRow({ includeEmpty: false }, (row, rowNumber) => {
    if (row.hidden) hiddenRows++;
    if (row.height) sizes++;
    if (rowNumber > height) return;
    row.eachCell({ includeEmpty: false }, (cell, colNumber) => {
      if (cell.hyperlink) links++;
      if (cell.note) notes++;
      if (colNumber > width) return;
      rows[rowNumber - 1]![colNumber - 1] = cellText(cell);
      const read = readStyle(cell);
      if (read.unknownFormat) formats++;
      if (read.advanced) advanced++;
      if (read !== UNSTYLED && Object.keys(read.style).length) styles.push({ row: rowNumber - 1, column: colNumber - 1, style: read.style });
    });
  });
  let hiddenCols = 0;
  for (const col of ws.columns ?? []) {
    if (col.hidden) hiddenCols++;
    else if (col.width != null) sizes++;
  }
  const merges = ((ws.model as { merges?: string[] }).merges ?? []).map(parseMergeRange).filter((m): m is MergeRange => !!m);
  const kept = merges.filter(insideGrid);
  const dv = Object.keys(ws.dataValidations?.model ?? {}).length;
  const cf = (ws.conditionalFormattings ?? []).reduce((n, f) => n + (f.rules?.length ?? 1), 0);
  const views = ws.views ?? [];
  const hf = ws.headerFooter ?? {};
  const printing = Object.values(hf).some((v) => typeof v === "string" && v.trim() !== "") || (ws.rowBreaks?.length ?? 0) > 0;
  countIssue(issues, name, "Data validation", dv, "rule");
  countIssue(issues, name, "Conditional formatting", cf, "rule");
  countIssue(issues, name, "Images", ws.getImages().length, "image");
  countIssue(issues, name, "Tables", ws.getTables().length, "table");
  if (ws.autoFilter) issues.push({ sheet: name, feature: "AutoFilter" });
  if (ws.sheetProtection) issues.push({ sheet: name, feature: "Sheet protection" });
  if (ws.state && ws.state !== "visible") issues.push({ sheet: name, feature: "Sheet visibility", detail: `sheet is ${ws.state}` });
  if (views.some((v) => v.state === "split")) issues.push({ sheet: name, feature: "Frozen/split panes", detail: "split view" });
  else if (views.some((v) => v.state === "frozen")) issues.push({ sheet: name, feature: "Frozen/split panes", detail: "frozen rows/columns" });
  countIssue(issues, name, "Hidden columns", hiddenCols, "column");
  countIssue(issues, name, "Hidden rows", hiddenRows, "row");
  countIssue(issues, name, "Custom sizes", sizes, "row/column", " with custom sizes");
  if (printing) issues.push({ sheet: name, feature: "Print settings", detail: "headers/footers or page breaks" });
  countIssue(issues, name, "Hyperlinks", links, "link");
  countIssue(issues, name, "Comments", notes, "cell");
  countIssue(issues, name, "Number formats", formats, "format", " not in the catalogue");
  countIssue(issues, name, "Advanced formatting", advanced, "cell", " with borders, fonts or alignment beyond bold/italic/colors");
  countIssue(issues, name, "Merged ranges", merges.length - kept.length, "range", " outside the grid dropped");
  return { name, rows, styles, merges: kept, clipped: rowCount > GRID_ROWS || colCount > GRID_COLS };
}
