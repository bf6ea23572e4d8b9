// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import ExcelJS from "exceljs";
import * as X from "@e965/xlsx";
import { parseMergeRange, readSpreadsheet } from "./sheet-read";
import { inspectPackage } from "./inspect";
import { scanPackage } from "./package-scan";
import { issueLine } from "./shared";
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import { headedTables } from "./print-headers";

const bytesOf = async (wb: ExcelJS.Workbook) => new Uint8Array(await wb.xlsx.writeBuffer());
const lines = (issues: Parameters<typeof issueLine>[0][]) => issues.map(issueLine);

describe("reading .xlsx", () => {
  it("reads values, formulas, styles, merges and reports what does not come along", async () => {
    const wb = new ExcelJS.Workbook();
    const ws = wb.addWorksheet("Plan");
    ws.getCell("A1").value = "Name";
    ws.getCell("A1").font = { bold: true, italic: true, color: { argb: "ff1a2b3c" } };
    ws.getCell("A1").fill = { type: "pattern", pattern: "solid", fgColor: { argb: "FFFFEE00" } };
    ws.getCell("A1").alignment = { horizontal: "center" };
    ws.getCell("B1").value = 0.25;
    ws.getCell("B1").numFmt = "0.0%";
    ws.getCell("C1").value = { formula: "B1*2", result: 0.5 };
    ws.getCell("D1").value = true;
    ws.getCell("A2").value = 12;
    ws.getCell("A2").numFmt = ';;;"x"';
    ws.getCell("B2").value = "boxed";
    ws.getCell("B2").border = { top: { style: "thin" } };
    ws.getCell("C2").value = { text: "site", hyperlink: "https://example.com" };
    ws.getCell("D2").value = "noted";
    ws.getCell("D2").note = "a note";
    ws.mergeCells("A3:B4");
    ws.getColumn(5).hidden = true;
    ws.getColumn(2).width = 30;
    (ws as unknown as { dataValidations: { add(a: string, v: object): void } }).dataValidations.add("A5", {
      type: "list",
      allowBlank: true,
      formulae: ['"a,b"'],
    });
    ws.views = [{ state: "frozen", ySplit: 1 }];
    wb.definedNames.add("Plan!$A$1", "first");
    const hidden = wb.addWorksheet("Hidden");
    hidden.state = "hidden";
    hidden.getCell("A1").value = "x";
    const read = await readSpreadsheet("plan.xlsx", await bytesOf(wb));
    const [plan] = read.sheets;
    expect(plan!.rows[0]).toEqual(["Name", "0.25", "=B1*2", "TRUE"]);
    expect(plan!.styles.find((s) => s.row === 0 && s.column === 0)!.style).toEqual({ b: true, i: true, color: "#1A2B3C", bg: "#FFEE00", align: "center" });
    expect(plan!.styles.find((s) => s.row === 0 && s.column === 1)!.style).toEqual({ fmt: "percent" });
    expect(plan!.merges).toEqual([{ r1: 2, c1: 0, r2: 3, c2: 1 }]);
    expect(plan!.clipped).toBe(false);
    expect(lines(read.issues)).toEqual([
      "(workbook) — Named ranges (1 name)",
      "Plan — Data validation (1 rule)",
      "Plan — Frozen/split panes (frozen rows/columns)",
      "Plan — Hidden columns (1 column)",
      "Plan — Custom sizes (1 row/column with custom sizes)",
      "Plan — Hyperlinks (1 link)",
      "Plan — Comments (1 cell)",
      "Plan — Number formats (1 format not in the catalogue)",
      "Plan — Advanced formatting (1 cell with borders, fonts or alignment beyond bold/italic/colors)",
      "Hidden — Sheet visibility (sheet is hidden)",
    ]);
  });

  it("reads the first 26 of 27 sheets and clips a sheet beyond the grid", async () => {
    const wb = new ExcelJS.Workbook();
    for (let i = 1; i <= 27; i++) wb.addWorksheet(`S${i}`).getCell("A1").value = i;
    wb.getWorksheet("S1")!.getCell(10_001, 1).value = "far";
    wb.getWorksheet("S2")!.getCell(1, 257).value = "wide";
    const read = await readSpreadsheet("many.xlsx", await bytesOf(wb));
    expect(read.sheets.map((s) => s.name)).toEqual(Array.from({ length: 26 }, (_, i) => `S${i + 1}`));
    expect(read.sheets.slice(0, 3).map((s) => [s.clipped, s.rows.length, s.rows[0]!.length])).toEqual([
      [true, 10_000, 1],
      [true, 1, 256],
      [false, 1, 1],
    ]);
    expect(lines(read.issues)).toEqual(["(workbook) — Sheets (1 additional sheet not imported (limit 26))"]);
  });

  it("parses merge ranges with absolute marks", () => {
    expect(parseMergeRange("$B$2:$C$5")).toEqual({ r1: 1, c1: 1, r2: 4, c2: 2 });
    expect(parseMergeRange("nonsense")).toBeNull();
  });
});

describe("reading .xls and .ods", () => {
  const sheet = () => {
    const ws = X.utils.aoa_to_sheet([
      ["a", 1, 2],
      [null, null, null],
      ["b", 3, 4],
    ]);
    ws["C1"] = { t: "n", v: 3, f: "A2+B1" };
    ws["A1"]!.l = { Target: "https://example.com" };
    ws["A3"]!.c = [{ a: "me", t: "note" }] as never;
    ws["!cols"] = [{ hidden: true }, { wch: 30 }];
    ws["!merges"] = [
      { s: { r: 0, c: 0 }, e: { r: 0, c: 1 } },
      { s: { r: 5, c: 300 }, e: { r: 5, c: 301 } },
    ];
    const wb = X.utils.book_new();
    X.utils.book_append_sheet(wb, ws, "Data");
    return wb;
  };

  it.each([
    [
      "xls",
      "biff8",
      [
        ["a", "1", "3"],
        ["b", "3", "4"],
      ],
      [
        "Data — Hyperlinks (1 link)",
        "Data — Comments (1 cell)",
        "Data — Hidden columns (1 column)",
        "Data — Custom sizes (1 row/column with custom sizes)",
        "Data — Merged ranges (1 range outside the grid dropped)",
      ],
    ],
    // The OpenDocument writer drops the cell a merge covers.
    [
      "ods",
      "ods",
      [
        ["a", "", "3"],
        ["b", "3", "4"],
      ],
      ["Data — Formulas (1 formula kept as values)", "Data — Hyperlinks (1 link)", "Data — Comments (1 cell)"],
    ],
  ] as const)(".%s: values without empty rows, merges inside the grid and the issues", async (ext, bookType, rows, issues) => {
    const bytes = new Uint8Array(X.write(sheet(), { bookType, type: "array" }) as ArrayBuffer);
    const read = await readSpreadsheet(`data.${ext}`, bytes);
    expect(read.sheets[0]!.rows).toEqual(rows);
    expect(read.sheets[0]!.merges).toEqual([{ r1: 0, c1: 0, r2: 0, c2: 1 }]);
    expect(lines(read.issues)).toEqual(issues);
  });
});

describe("print headers and footers of .xls and .ods", () => {
  const book = () => {
    const wb = X.utils.book_new();
    for (const name of ["One", "Two & more", "Three"]) X.utils.book_append_sheet(wb, X.utils.aoa_to_sheet([[name]]), name);
    return wb;
  };
  const record = (type: number, body: number[]) => [type & 0xff, type >> 8, body.length & 0xff, body.length >> 8, ...body];
  const text = (s: string) => [s.length & 0xff, s.length >> 8, 0, ...Array.from(s, (c) => c.charCodeAt(0))];

  /** The library writes no HEADER or FOOTER records: they are put into each sheet's substream, and the sheet offsets moved. */
  function withRecords(bytes: Uint8Array, perSheet: number[][]): Uint8Array {
    const cfb = X.CFB.read(bytes, { type: "array" });
    const entry = X.CFB.find(cfb, "Workbook")!;
    const src = Uint8Array.from(entry.content as ArrayLike<number>);
    const view = new DataView(src.buffer);
    const bound: number[] = [];
    const sheetStarts: number[] = [];
    for (let at = 0; at + 4 <= src.length; at += 4 + view.getUint16(at + 2, true)) {
      const type = view.getUint16(at, true);
      if (type === 0x0085) bound.push(at + 4);
      if (type === 0x0809 && at > 0) sheetStarts.push(at);
    }
    const out: number[] = [];
    let shift = 0;
    const moved: number[] = [];
    sheetStarts.forEach((start, i) => {
      const bofEnd = start + 4 + view.getUint16(start + 2, true);
      const end = sheetStarts[i + 1] ?? src.length;
      out.push(...(i === 0 ? src.subarray(0, bofEnd) : src.subarray(start, bofEnd)));
      moved.push(start + shift);
      out.push(...(perSheet[i] ?? []), ...src.subarray(bofEnd, end));
      shift += perSheet[i]?.length ?? 0;
    });
    const next = new Uint8Array(out);
    bound.forEach((at, i) => new DataView(next.buffer).setUint32(at, moved[i]!, true));
    entry.content = next as never;
    entry.size = next.length;
    return new Uint8Array(X.CFB.write(cfb, { type: "array" }) as ArrayLike<number>);
  }

  it(".xls: a sheet with a header or a footer is reported, an empty one is not", async () => {
    const plain = new Uint8Array(X.write(book(), { bookType: "biff8", type: "array" }) as ArrayBuffer);
    const bytes = withRecords(plain, [record(0x0014, text("&CBudget")), record(0x0015, []).concat(record(0x0014, text(""))), record(0x0015, text("Page &P"))]);
    const read = await readSpreadsheet("book.xls", bytes);
    expect(read.sheets.map((s) => s.rows)).toEqual([[["One"]], [["Two & more"]], [["Three"]]]);
    expect(lines(read.issues)).toEqual(["One — Print headers/footers", "Three — Print headers/footers"]);
  });

  it(".ods: the master page each table prints with decides", async () => {
    const files = unzipSync(new Uint8Array(X.write(book(), { bookType: "ods", type: "array" }) as ArrayBuffer));
    files["styles.xml"] = strToU8(
      strFromU8(files["styles.xml"]!).replace(
        "</office:master-styles>",
        `<style:master-page style:name="mp2"><style:footer><text:p><text:page-number>1</text:page-number></text:p></style:footer></style:master-page></office:master-styles>`,
      ),
    );
    files["content.xml"] = strToU8(
      strFromU8(files["content.xml"]!)
        .replace(/(<style:style style:name="ta1"[^>]*>)/, `$1</style:style><style:style style:name="ta2" style:family="table" style:master-page-name="mp2">`)
        .replace(`table:name="Two &amp; more" table:style-name="ta1"`, `table:name="Two &amp; more" table:style-name="ta2"`),
    );
    const read = await readSpreadsheet("book.ods", zipSync(files));
    expect(read.sheets.map((s) => s.name)).toEqual(["One", "Two & more", "Three"]);
    expect(lines(read.issues)).toEqual(["Two & more — Print headers/footers"]);
  });

  const NS = `xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"`;
  const styles = (pages: string) => `<office:document-styles ${NS}><office:master-styles>${pages}</office:master-styles></office:document-styles>`;
  const content = `<style:style style:name="ta1" style:family="table" style:master-page-name=""/><table:table table:name="Plain"><table:table table:name="R&amp;D" table:style-name="ta1">`;
  it.each([
    ["typed header text", `<style:master-page style:name="Default"><style:header><text:p>Q3</text:p></style:header></style:master-page>`, true],
    [
      "a sheet-name field in a region",
      `<style:master-page style:name="Default"><style:header><style:region-left><text:p><text:sheet-name/></text:p></style:region-left></style:header></style:master-page>`,
      true,
    ],
    [
      "a header switched off",
      `<style:master-page style:name="Default"><style:header style:display="false"><text:p>Q3</text:p></style:header></style:master-page>`,
      false,
    ],
    [
      "empty regions and blanks",
      `<style:master-page style:name="Default"><style:footer><style:region-left><text:p><text:s/></text:p></style:region-left></style:footer></style:master-page>`,
      false,
    ],
    ["another page style with a footer", `<style:master-page style:name="Other"><style:footer><text:p>x</text:p></style:footer></style:master-page>`, false],
  ])("%s", (_, pages, headed) =>
    expect(headedTables(content, styles(pages))).toEqual([
      { name: "Plain", headed },
      { name: "R&D", headed },
    ]),
  );
});

describe("reading separated text", () => {
  it("skips blank lines, trims values and drops trailing empty rows", async () => {
    const text = 'name, qty \r\n\r\n"Smith, J",  4\n\n  x ,"a ""b"""\n , \n\t,\n';
    const read = await readSpreadsheet("list.csv", new TextEncoder().encode(text));
    expect(read.sheets).toEqual([
      {
        name: "Sheet1",
        rows: [
          ["name", "qty"],
          ["Smith, J", "4"],
          ["x", 'a "b"'],
        ],
        styles: [],
        merges: [],
        clipped: false,
      },
    ]);
  });

  it("splits .tsv at tabs", async () => {
    const read = await readSpreadsheet("t.tsv", new TextEncoder().encode("a,b\tc\n1\t2\n"));
    expect(read.sheets[0]!.rows).toEqual([
      ["a,b", "c"],
      ["1", "2"],
    ]);
  });
});

describe("package inspection", () => {
  it.each([
    [
      "xlsx",
      { "xl/workbook.xml": "", "xl/worksheets/sheet1.xml": "", "xl/styles.xml": "", "xl/charts/chart1.xml": "", "xl/pivotTables/p.xml": "" },
      "",
      { preserved: ["Workbook", "Worksheets"], converted: ["Styles"], unsupported: ["Charts", "Pivot tables"] },
    ],
    [
      "docx",
      { "word/document.xml": "", "word/header1.xml": "", "word/media/a.png": "", "word/comments.xml": "" },
      '<w:body><w:ins w:id="1"/><w:bookmarkStart w:id="0"/><w:sdt><w:delText>',
      { preserved: ["Document body", "Headers", "Media"], converted: ["Comments", "Bookmarks"], unsupported: ["Tracked changes", "Content controls"] },
    ],
    [
      "pptx",
      {
        "ppt/presentation.xml": "",
        "ppt/slides/slide1.xml": "",
        "ppt/slides/_rels/slide1.xml.rels": "",
        "ppt/notesSlides/n.xml": "",
        "ppt/animations/x.xml": "",
      },
      "",
      { preserved: ["Presentation", "Slides", "Slide relationships"], converted: ["Speaker notes"], unsupported: ["Animations"] },
    ],
  ] as const)("%s: features by path", (format, files, body, expected) => {
    const r = inspectPackage(format, 1234, Object.keys(files), body);
    expect({ preserved: r.preserved, converted: r.converted, unsupported: r.unsupported }).toEqual(expected);
    expect([r.format, r.fileSize, r.parts, typeof r.durationMs]).toEqual([format, 1234, Object.keys(files).length, "number"]);
    expect(r.issues).toEqual(
      expected.unsupported.map((feature) => ({ sheet: "(package)", feature, detail: "OOXML structure detected but not fully editable in Corvanta" })),
    );
  });

  it("inspects a real workbook package through the scan", async () => {
    const wb = new ExcelJS.Workbook();
    wb.addWorksheet("A").getCell("A1").value = "x";
    const bytes = await bytesOf(wb);
    const r = inspectPackage(
      "xlsx",
      bytes.length,
      (await scanPackage("a.xlsx", bytes)).map((e) => e.name),
    );
    expect(r.preserved).toEqual(["Workbook", "Worksheets"]);
    expect(r.unsupported).toEqual([]);
  });
});
