import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import ExcelJS from "exceljs";
import * as X from "@e965/xlsx";
import { strFromU8, unzipSync } from "fflate";
import { Workbook } from "../sheet/model/workbook";
import { exportedSheets, exportIssues, fileSheetNames, isExportNumber, writeCsv, writeOds, writeXlsx } from "./sheet-export";
import { issueLine } from "./shared";

function book(): Workbook {
  const b = new Workbook(new Y.Doc());
  b.ensureSheets();
  return b;
}

describe("exported sheets", () => {
  it("lists cells with values or styles and a formula's numeric result", () => {
    const b = book();
    b.setCells("main", [
      { r: 0, c: 0, v: "2" },
      { r: 0, c: 1, v: "=A1*3" },
      { r: 0, c: 2, v: '="a"' },
      { r: 3, c: 0, v: "", s: { b: true } },
    ]);
    const [s] = exportedSheets(b);
    expect(s!.cells).toEqual([
      { row: 0, column: 0, value: "2" },
      { row: 0, column: 1, value: "=A1*3", result: 6 },
      { row: 0, column: 2, value: '="a"' },
      { row: 3, column: 0, value: "", style: { b: true } },
    ]);
  });

  it("tells the number test: a digit is needed", () => {
    expect(["12", "12.", "12.5", ".5", "-3", "-.5"].every(isExportNumber)).toBe(true);
    expect(["-", ".", "-.", "1e5", "1.2.3", " 1", ""].some(isExportNumber)).toBe(false);
  });

  it("makes file sheet names clean and unique", () => {
    const long = "Quarterly figures for the region";
    expect(fileSheetNames([long + " A", long + " B", "a/b?", "", "A?B", "ab"])).toEqual([
      "Quarterly figures for the regio",
      "Quarterly figures for the r_2",
      "ab",
      "Sheet4",
      "AB_2",
      "ab_3",
    ]);
  });

  it("reports per format", () => {
    const b = book();
    b.setCells("main", [{ r: 0, c: 0, v: "x", s: { b: true } }]);
    b.setList("merges", "main", [{ r1: 1, c1: 0, r2: 1, c2: 1 }]);
    b.setList("cf", "main", [{ id: "c", r1: 0, c1: 0, r2: 0, c2: 0, kind: "gt", v1: "1" }]);
    b.setView("main", { freezeAt: { r: 1, c: 0 } });
    b.addSheet();
    const sheets = exportedSheets(b);
    expect(exportIssues("csv", sheets).map(issueLine)).toEqual([
      '(workbook) — Multiple sheets (only "Sheet1" was exported)',
      "Sheet1 — Formatting (1 styled cell not included)",
      "Sheet1 — Merged cells (1 range not included)",
      "Sheet1 — Conditional formatting (1 rule)",
      "Sheet1 — View settings (freeze panes, sizes and filters aren't exported)",
    ]);
    expect(exportIssues("ods", sheets).map(issueLine).slice(0, 1)).toEqual([
      "Sheet1 — Cell formatting (1 styled cell — .ods export keeps values and merges only)",
    ]);
    expect(exportIssues("xlsx", sheets)).toHaveLength(2);
  });
});

describe("writers", () => {
  it("CSV: the first sheet from A1, every field quoted, CR LF, formulas as typed, no trailing empty rows", () => {
    const b = book();
    b.setCells("main", [
      { r: 0, c: 1, v: 'say "hi"' },
      { r: 1, c: 0, v: "=1+1" },
      { r: 1, c: 2, v: "a,b" },
      { r: 4, c: 0, v: "", s: { b: true } },
    ]);
    expect(writeCsv(exportedSheets(b)[0]!)).toBe('"","say ""hi""",""\r\n"=1+1","","a,b"\r\n');
  });

  it("XLSX: formulas with results, numbers only with digits, styles, merges, names and full recalculation", async () => {
    const b = book();
    b.setCells("main", [
      { r: 0, c: 0, v: "4", s: { b: true, color: "#ff0000", align: "right", fmt: "percent", bg: "#00ff00" } },
      { r: 0, c: 1, v: "=A1*2" },
      { r: 0, c: 2, v: '=A1&"x"' },
      { r: 1, c: 0, v: "-" },
      { r: 1, c: 1, v: "-." },
      { r: 1, c: 2, v: ".5" },
    ]);
    b.setList("merges", "main", [
      { r1: 2, c1: 0, r2: 2, c2: 1 },
      { r1: 2, c1: 1, r2: 3, c2: 1 },
    ]);
    b.renameSheet("main", "x".repeat(31));
    const second = b.addSheet();
    b.setCells(second.id, [{ r: 0, c: 0, v: "y" }]);
    // A peer's rename that agrees after the cut.
    b.transact(() => {
      b.s.sheets.delete(1, 1);
      b.s.sheets.insert(1, [{ id: second.id, name: "x".repeat(40) }]);
    });
    const bytes = await writeXlsx(exportedSheets(b));
    expect(strFromU8(unzipSync(bytes)["xl/workbook.xml"]!)).toMatch(/<calcPr[^>]*fullCalcOnLoad="1"/);
    const wb = new ExcelJS.Workbook();
    await wb.xlsx.load(bytes.buffer as ArrayBuffer);
    expect(wb.worksheets.map((w) => w.name)).toEqual(["x".repeat(31), "x".repeat(27) + "_2"]);
    const ws = wb.worksheets[0]!;
    expect([ws.getCell("A1").value, ws.getCell("B1").value, ws.getCell("C1").value]).toEqual([4, { formula: "A1*2", result: 8 }, { formula: 'A1&"x"' }]);
    expect([ws.getCell("A2").value, ws.getCell("B2").value, ws.getCell("C2").value]).toEqual(["-", "-.", 0.5]);
    const a1 = ws.getCell("A1");
    expect([a1.font.bold, a1.font.color?.argb, a1.alignment.horizontal, a1.numFmt, (a1.fill as { fgColor?: { argb?: string } }).fgColor?.argb]).toEqual([
      true,
      "FFFF0000",
      "right",
      "0.00%",
      "FF00FF00",
    ]);
    expect((ws.model as { merges: string[] }).merges).toEqual(["A3:B3"]);
  });

  it("ODS: values and merges, names made unique", async () => {
    const b = book();
    b.setCells("main", [
      { r: 0, c: 0, v: "12" },
      { r: 0, c: 1, v: "=A1+1" },
      { r: 1, c: 0, v: "t" },
    ]);
    b.setList("merges", "main", [{ r1: 1, c1: 0, r2: 1, c2: 2 }]);
    const second = b.addSheet();
    b.setCells(second.id, [{ r: 0, c: 0, v: "z" }]);
    b.transact(() => {
      b.s.sheets.delete(0, 2);
      b.s.sheets.push([
        { id: "main", name: "n".repeat(35) },
        { id: second.id, name: "N".repeat(33) },
      ]);
    });
    const wb = X.read(await writeOds(exportedSheets(b)), { type: "array" });
    expect(wb.SheetNames).toEqual(["n".repeat(31), "N".repeat(27) + "_2"]);
    const ws = wb.Sheets[wb.SheetNames[0]!]!;
    expect([ws.A1?.v, ws.B1?.v, ws.A2?.v]).toEqual([12, "=A1+1", "t"]);
    expect(ws["!merges"]).toEqual([{ s: { r: 1, c: 0 }, e: { r: 1, c: 2 } }]);
  });
});
