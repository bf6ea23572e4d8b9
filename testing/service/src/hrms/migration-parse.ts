// Reading a migration file as the service does: CSV and TSV through papaparse (delimiter by the
// file's extension, quotes honoured, a leading BOM dropped), XLSX as the first sheet through exceljs.
import Papa from "papaparse";

export const MAX_ROWS = 20_000;

export interface Table {
  header: string[];
  rows: string[][];
}

const kindOf = (name: string, mime: string) => {
  const ext = name.toLowerCase().split(".").pop() ?? "";
  if (ext === "xlsx" || mime.includes("spreadsheetml")) return "xlsx";
  return ext === "tsv" || mime === "text/tab-separated-values" ? "tsv" : "csv";
};

const blank = (row: string[]) => row.every((c) => !c.trim());

export async function readTable(name: string, mime: string, bytes: Buffer): Promise<Table> {
  const kind = kindOf(name, mime);
  let rows: string[][];
  if (kind === "xlsx") {
    // Loaded on first use: it takes a quarter of a second, and most runs of the double never read a workbook.
    const { default: ExcelJS } = await import("exceljs");
    const wb = new ExcelJS.Workbook();
    await wb.xlsx.load(bytes as unknown as ArrayBuffer);
    const sheet = wb.worksheets[0];
    rows = [];
    sheet?.eachRow({ includeEmpty: false }, (row) => {
      const cells: string[] = [];
      row.eachCell({ includeEmpty: true }, (cell, col) => {
        cells[col - 1] = cell.text ?? "";
      });
      rows.push(Array.from(cells, (c) => c ?? ""));
    });
  } else {
    // One kind of row end first: papaparse guesses the newline from the first it meets.
    const text = bytes
      .toString("utf8")
      .replace(/^\uFEFF/, "")
      .replace(/\r\n?/g, "\n");
    rows = Papa.parse<string[]>(text, { delimiter: kind === "tsv" ? "\t" : ",", skipEmptyLines: false }).data;
  }
  rows = rows.filter((r) => !blank(r));
  const [header = [], ...data] = rows;
  return { header: header.map((h) => h.trim()), rows: data };
}
