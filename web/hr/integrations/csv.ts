// The one CSV reader of the import screens, so what the interface reads agrees with how the service
// parses the same file: papaparse in this thread (the policy refuses workers made from blob
// addresses), a leading BOM dropped, one kind of row end first (papaparse guesses the newline from the
// first one it meets, and a file mixing them would otherwise read as one long row), rows whose cells
// are all blank dropped.
import { loadExcelJs, loadPapa } from "@/files/format-libs";
import { checkZip } from "@/files/zip-guard";

export type Rows = string[][];
type Delimiter = "," | "\t";

const blank = (row: readonly string[]) => row.every((c) => !c.trim());
const normalise = (text: string) => text.replace(/^\uFEFF/, "").replace(/\r\n?/g, "\n");

/** Every record of the text; `preview` stops after that many records. */
export async function readCsvText(text: string, delimiter: Delimiter = ",", preview = 0): Promise<Rows> {
  const Papa = await loadPapa();
  const parsed = Papa.parse<string[]>(normalise(text), { delimiter, newline: "\n", quoteChar: '"', worker: false, preview, skipEmptyLines: "greedy" });
  return parsed.data.map((row) => row.map((c) => String(c ?? ""))).filter((row) => !blank(row));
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

async function xlsxHead(file: Blob): Promise<Rows> {
  const bytes = await file.arrayBuffer();
  await checkZip(new Uint8Array(bytes));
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
