import { describe, expect, it } from "vitest";
import { Blob as NodeBlob } from "node:buffer";
import { parseCsv, renderDocument, RenderRefused } from "./render";

describe("CSV reading", () => {
  it("skips empty lines and stops once the shown rows and one more are read", async () => {
    const text = "a,b\n\n" + Array.from({ length: 5000 }, (_, i) => `${i},x`).join("\n");
    const rows = await parseCsv(text);
    expect(rows.length).toBe(2002);
    expect(rows[0]).toEqual(["a", "b"]);
  });

  it("renders a CSV as a table, with quoted cells and UTF-8 text", async () => {
    // jsdom's Blob cannot read its bytes; the browser's and Node's can.
    const blob = new NodeBlob(['name,note\n"Zoë","says ""hi"", twice"\n,\n'], { type: "text/csv" }) as unknown as Blob;
    const r = await renderDocument({ originalName: "a.csv", mimeType: "text/csv" }, blob);
    expect(r).toEqual({ kind: "table", table: { header: ["name", "note"], rows: [["Zoë", 'says "hi", twice']], rowsCut: false }, note: "" });
  });

  it.each([
    ["old.xls", "application/vnd.ms-excel"],
    ["bin.xlsb", "application/vnd.ms-excel.sheet.binary.macroEnabled.12"],
  ])("%s takes the rendering-failure path", async (name, type) => {
    await expect(renderDocument({ originalName: name, mimeType: type }, new NodeBlob(["x"]) as unknown as Blob)).rejects.toBeInstanceOf(RenderRefused);
  });

  it("refuses a Word file that is not a readable archive before converting it", async () => {
    await expect(renderDocument({ originalName: "a.docx", mimeType: "" }, new NodeBlob(["not a zip"]) as unknown as Blob)).rejects.toBeInstanceOf(
      RenderRefused,
    );
  });
});

describe("sheet reading", () => {
  it.each([
    [2001, 2000, 'Showing "Data" — 2 sheets total. Showing first 2,000 rows.'],
    [2000, 2000, 'Showing "Data" — 2 sheets total.'],
  ])(
    "%d data rows show %d with the note %s",
    async (n, shown, note) => {
      const ExcelJS = (await import("exceljs")).default;
      const wb = new ExcelJS.Workbook();
      const ws = wb.addWorksheet("Data");
      ws.addRow(["Id", "Name"]);
      ws.addRow([]);
      for (let i = 1; i <= n; i++) ws.addRow([i, `Row ${i}`]);
      wb.addWorksheet("Other").addRow(["x"]);
      const bytes = Buffer.from(await wb.xlsx.writeBuffer());
      const r = await renderDocument({ originalName: "a.xlsx", mimeType: "" }, new NodeBlob([bytes]) as unknown as Blob);
      expect(r.kind).toBe("table");
      if (r.kind !== "table") return;
      expect(r.table.header).toEqual(["Id", "Name"]);
      expect(r.table.rows.length).toBe(shown);
      expect(r.note.replace(/\u00a0|\u202f/g, ",")).toBe(note);
    },
    30_000,
  );
});
