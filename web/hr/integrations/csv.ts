// The one CSV reader of the import screens, so what the interface reads agrees with how the service
// parses the same file: papaparse in this thread (the policy refuses workers made from blob
// addresses), a leading BOM dropped, one kind of row end first (papaparse guesses the newline from the
// first one it meets, and a file mixing them would otherwise read as one long row), rows whose cells
// are all blank dropped.
import { loadExcelJs, loadFflate, loadPapa } from "@/files/format-libs";
import { checkZip } from "@/files/zip-guard";

export type Rows = string[][];
type Delimiter = "," | "\t";

const blank = (row: readonly string[]) => row.every((c) => !c.trim());
const normalise = (text: string) => text.replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");

/** Every record of the text; `preview` stops after that many records. */
export async function readCsvText(text: string, delimiter: Delimiter = ",", preview = 0): Promise<Rows> {
  const Papa = await loadPapa();
  // Blank rows are dropped below rather than by the parser, whose own check joins every row into a
  // new string; the parser drops them only after `preview` has counted them anyway.
  const parsed = Papa.parse<string[]>(normalise(text), { delimiter, newline: "\n", quoteChar: '"', worker: false, preview });
  // The parser's own rows, kept rather than copied: a staff file holds thousands.
  const rows: Rows = [];
  for (const row of parsed.data) {
    for (let i = 0; i < row.length; i++) if (typeof row[i] !== "string") row[i] = String(row[i] ?? "");
    if (!blank(row)) rows.push(row);
  }
  return rows;
}

export const fileKind = (name: string): "csv" | "tsv" | "xlsx" => {
  const ext = name.toLowerCase().split(".").pop();
  return ext === "xlsx" ? "xlsx" : ext === "tsv" ? "tsv" : "csv";
};

/** The first bytes read for the header; doubled while they do not hold the records wanted. */
export const HEAD_BYTES = 64 * 1024;

/**
 * The header row and the row after it, read as the service reads the file: quotes honoured (a quoted
 * comma or line break stays inside its cell), the delimiter by the extension, the BOM dropped, and
 * only the start of a large file read; an XLSX file's first sheet.
 */
export async function readHead(file: Blob & { name: string }): Promise<{ header: string[]; second: string[] }> {
  const kind = fileKind(file.name);
  const rows = kind === "xlsx" ? await xlsxHead(file) : await separatedHead(file, kind === "tsv" ? "\t" : ",");
  return { header: (rows[0] ?? []).map((c) => c.trim()), second: (rows[1] ?? []).map((c) => c.trim()) };
}

async function separatedHead(file: Blob, delimiter: Delimiter): Promise<Rows> {
  for (let size = HEAD_BYTES; ; size *= 2) {
    const whole = size >= file.size;
    // A cut can fall inside a character or a record: the decoder drops a broken tail and a third
    // record shows the second one ended before the cut.
    const text = new TextDecoder("utf-8").decode(await file.slice(0, Math.min(size, file.size)).arrayBuffer(), { stream: !whole });
    const rows = await readCsvText(text, delimiter, whole ? 2 : 3);
    if (whole || rows.length >= 3) return rows.slice(0, 2);
  }
}

/** Sheet rows handed to the spreadsheet reader for the header read. */
export const XLSX_HEAD_ROWS = 20;

/**
 * The first sheet's first two non-blank rows, with the cell texts the service's reader gives. Only
 * the sheets' first rows go to that reader: loading the whole of a 5 MB workbook to read its header
 * costs seconds. When those rows hold fewer than two records the whole workbook is read.
 */
async function xlsxHead(file: Blob): Promise<Rows> {
  const whole = await file.arrayBuffer();
  const bytes = new Uint8Array(whole);
  await checkZip(bytes);
  const trimmed = await trimSheets(bytes, XLSX_HEAD_ROWS);
  const rows = await firstRows(trimmed ? trimmed.slice().buffer : whole);
  return rows.length < 2 && trimmed ? firstRows(whole) : rows;
}

async function firstRows(bytes: ArrayBuffer): Promise<Rows> {
  const ExcelJS = await loadExcelJs();
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(bytes);
  const ws = wb.worksheets[0];
  const rows: Rows = [];
  if (!ws) return rows;
  for (let r = 1; r <= ws.rowCount && rows.length < 2; r++) {
    const row = ws.getRow(r);
    const cells: string[] = [];
    row.eachCell({ includeEmpty: true }, (cell, col) => {
      cells[col - 1] = cell.text ?? "";
    });
    const full = Array.from(cells, (c) => c ?? "");
    if (!blank(full)) rows.push(full);
  }
  return rows;
}

const ascii = (s: string) => Uint8Array.from(s, (c) => c.charCodeAt(0));
const ROW = ascii("<row");
const SHEET_DATA_END = ascii("</sheetData>");

function find(hay: Uint8Array, needle: Uint8Array, from: number): number {
  for (let i = hay.indexOf(needle[0]!, from); i >= 0 && i + needle.length <= hay.length; i = hay.indexOf(needle[0]!, i + 1)) {
    let j = 1;
    while (j < needle.length && hay[i + j] === needle[j]) j++;
    if (j === needle.length) return i;
  }
  return -1;
}

/** The sheet's XML without the rows after the first `keep`; null when it has no more than that. */
export function cutRows(xml: Uint8Array, keep: number): Uint8Array<ArrayBuffer> | null {
  let at = -1;
  for (let seen = 0; seen <= keep;) {
    at = find(xml, ROW, at + 1);
    if (at < 0) return null;
    const next = xml[at + ROW.length];
    // "<row " or "<row>", not a longer name that starts the same
    if (next === 0x20 || next === 0x3e || next === 0x09 || next === 0x0a || next === 0x0d || next === 0x2f) seen++;
  }
  // The end of the rows sits near the end of the sheet: looked for from there.
  let end = xml.lastIndexOf(SHEET_DATA_END[0]!);
  while (end > at && find(xml.subarray(end, end + SHEET_DATA_END.length), SHEET_DATA_END, 0) !== 0) end = xml.lastIndexOf(SHEET_DATA_END[0]!, end - 1);
  if (end <= at) return null;
  const out = new Uint8Array(at + xml.length - end);
  out.set(xml.subarray(0, at));
  out.set(xml.subarray(end), at);
  return out;
}

/** The workbook with each sheet cut after its first `keep` rows (stored, not compressed); null when no sheet was longer. */
export async function trimSheets(bytes: Uint8Array, keep: number): Promise<Uint8Array | null> {
  const { unzipSync, zipSync } = await loadFflate();
  const files = unzipSync(bytes);
  let cut = false;
  for (const name of Object.keys(files)) {
    if (!/^xl\/worksheets\/[^/]+\.xml$/i.test(name)) continue;
    const short = cutRows(files[name]!, keep);
    if (short) {
      files[name] = short;
      cut = true;
    }
  }
  return cut ? zipSync(files, { level: 0 }) : null;
}
