// Office import and export on a 10,000 × 26 workbook: the spreadsheet import (read, plan, write
// into the shared cells) against the workbook library's own load of the same file; the export
// (cells gathered with results, package written) against the library writing the same cells
// directly; the safety scan against a plain inflate of the same package. Prints figures; never
// fails on time. Run: node --import tsx bench/office_convert_bench.mts
import * as Y from "../web/node_modules/yjs/dist/yjs.mjs";
import ExcelJS from "../web/node_modules/exceljs/lib/exceljs.nodejs.js";
import { unzipSync } from "../web/node_modules/fflate/esm/index.mjs";
import { Workbook } from "../web/office/sheet/model/workbook.ts";
import { readSpreadsheet } from "../web/office/convert/sheet-read.ts";
import { applyImport, planImport } from "../web/office/convert/sheet-import.ts";
import { exportedSheets, writeXlsx } from "../web/office/convert/sheet-export.ts";
import { scanPackage } from "../web/office/convert/package-scan.ts";

const ROWS = 10_000;
const COLS = 26;
const RUNS = Number(process.env.RUNS ?? 3);

function value(r: number, c: number): string | number {
  return c % 3 === 0 ? `item ${r}-${c}` : (r * 31 + c * 7) % 1000;
}

async function workbookFile(): Promise<Uint8Array> {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("Data");
  for (let r = 1; r <= ROWS; r++) ws.addRow(Array.from({ length: COLS }, (_, c) => value(r, c)));
  return new Uint8Array(await wb.xlsx.writeBuffer());
}

async function best(label: string, fn: () => Promise<unknown>): Promise<number> {
  let min = Infinity;
  for (let i = 0; i < RUNS; i++) {
    const t = performance.now();
    await fn();
    min = Math.min(min, performance.now() - t);
  }
  console.log(`${label}: ${min.toFixed(0)} ms (best of ${RUNS})`);
  return min;
}

const bytes = await workbookFile();
console.log(`workbook: ${ROWS} × ${COLS}, ${bytes.length} bytes`);

const load = await best("exceljs load", async () => {
  const wb = new ExcelJS.Workbook();
  await wb.xlsx.load(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength));
});
let filled: Workbook | null = null;
const imp = await best("import into the sheet", async () => {
  const book = new Workbook(new Y.Doc());
  book.ensureSheets();
  const read = await readSpreadsheet("data.xlsx", bytes);
  const plan = await planImport(book, "main", read, async () => true);
  applyImport(book, plan!);
  filled = book;
});
console.log(`import / load: ${(imp / load).toFixed(2)}× (goal within 2×)`);

const sheets = exportedSheets(filled!);
const direct = await best("exceljs writing the cells", async () => {
  const wb = new ExcelJS.Workbook();
  const ws = wb.addWorksheet("Data");
  for (const s of sheets[0]!.cells) {
    const n = Number(s.value);
    ws.getCell(s.row + 1, s.column + 1).value = s.value !== "" && Number.isFinite(n) ? n : s.value;
  }
  await wb.xlsx.writeBuffer();
});
const exp = await best("export to .xlsx", async () => writeXlsx(exportedSheets(filled!)));
console.log(`export / direct: ${(exp / direct).toFixed(2)}× (goal within 1.5×)`);

const plain = await best("plain inflate", async () => unzipSync(bytes));
const scan = await best("safety scan", async () => scanPackage("data.xlsx", bytes));
console.log(`scan / inflate: ${(scan / plain).toFixed(2)}× (goal within 1.2×)`);
