// Turns a downloaded document into what the preview shows: sanitised nodes (DOCX, HTML) or a cut
// table (CSV, sheets). The converters load only here, when a document is actually previewed.
import { isReadableSheet, renderKind, TABLE_MAX_ROWS, type FileLike } from "./kinds";
import { loadExcelJs, loadMammoth, loadPapa } from "./format-libs";
import { sanitizeToFragment } from "./sanitize";
import { cutTable, sheetNote, type PreviewTable } from "./table";
import { checkZip, ZipRefused } from "./zip-guard";

export type Rendered = { kind: "html"; fragment: DocumentFragment } | { kind: "table"; table: PreviewTable; note: string } | { kind: "empty" };

export class RenderRefused extends Error {}

/** The archive's bytes once the guard has counted what they inflate to (it throws otherwise). */
async function zipBytes(blob: Blob, signal?: AbortSignal): Promise<ArrayBuffer> {
  const buf = await blob.arrayBuffer();
  try {
    await checkZip(new Uint8Array(buf), { signal });
  } catch (err) {
    throw err instanceof ZipRefused ? new RenderRefused(`archive refused: ${err.reason}`) : err;
  }
  return buf;
}

const hasContent = (f: DocumentFragment) => (f.textContent ?? "").trim() !== "" || !!f.querySelector("img,table");

async function renderDocx(blob: Blob, signal?: AbortSignal): Promise<Rendered> {
  const buf = await zipBytes(blob, signal);
  const mammoth = await loadMammoth();
  const { value } = await mammoth.convertToHtml({ arrayBuffer: buf });
  const fragment = sanitizeToFragment(value);
  return hasContent(fragment) ? { kind: "html", fragment } : { kind: "empty" };
}

async function renderHtml(blob: Blob): Promise<Rendered> {
  const fragment = sanitizeToFragment(await blob.text());
  return hasContent(fragment) ? { kind: "html", fragment } : { kind: "empty" };
}

/** CSV over UTF-8 text, in this thread (a blob worker would be refused), stopping after the rows shown. */
export async function parseCsv(text: string): Promise<string[][]> {
  const Papa = await loadPapa();
  const rows: string[][] = [];
  // Header plus the rows shown plus one, so a cut can be told from an exact fit.
  const wanted = TABLE_MAX_ROWS + 2;
  Papa.parse<string[]>(text, {
    skipEmptyLines: true,
    worker: false,
    step: (result, parser) => {
      const row = result.data as unknown as string[];
      if (row.some((c) => String(c ?? "").trim() !== "")) rows.push(row);
      if (rows.length >= wanted) parser.abort();
    },
  });
  return rows;
}

async function renderCsv(blob: Blob): Promise<Rendered> {
  const text = new TextDecoder("utf-8").decode(await blob.arrayBuffer());
  const table = cutTable(await parseCsv(text));
  return table.header.length ? { kind: "table", table, note: "" } : { kind: "empty" };
}

async function renderSheet(file: FileLike, blob: Blob, signal?: AbortSignal): Promise<Rendered> {
  if (!isReadableSheet(file)) throw new RenderRefused("sheet format not readable");
  const buf = await zipBytes(blob, signal);
  const ExcelJS = await loadExcelJs();
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(buf);
  const ws = wb.worksheets[0];
  if (!ws) return { kind: "empty" };
  const rows: string[][] = [];
  const wanted = TABLE_MAX_ROWS + 2;
  // Row by row up to what is shown (the sheet's own column count walks every row each time it is read).
  for (let r = 1; r <= ws.rowCount && rows.length < wanted; r++) {
    const row = ws.getRow(r);
    const cells: string[] = [];
    for (let c = 1; c <= row.cellCount; c++) cells.push(row.getCell(c).text ?? "");
    if (cells.some((t) => t.trim() !== "")) rows.push(cells);
  }
  const table = cutTable(rows);
  if (!table.header.length) return { kind: "empty" };
  return { kind: "table", table, note: sheetNote(ws.name, wb.worksheets.length, table.rowsCut) };
}

export async function renderDocument(file: FileLike, blob: Blob, signal?: AbortSignal): Promise<Rendered> {
  switch (renderKind(file)) {
    case "docx":
      return renderDocx(blob, signal);
    case "html":
      return renderHtml(blob);
    case "csv":
      return renderCsv(blob);
    case "sheet":
      return renderSheet(file, blob, signal);
    default:
      return { kind: "empty" };
  }
}
