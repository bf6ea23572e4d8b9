// The seeded workbook ("Budget 2027"): two sheets with formulas across them, styles, a merge, a
// number-range validation, a conditional format and a chart. Keys and values are exactly what the
// shared structures of a spreadsheet room hold.
import * as Y from "yjs";

export const SHEET_ARRAYS = ["sheet.sheets", "sheet.charts"] as const;
export const SHEET_MAPS = ["sheet.cells", "sheet.merges", "sheet.validations", "sheet.cf", "sheet.view"] as const;

const cell = (v: string, s?: Record<string, unknown>) => JSON.stringify(s ? { v, s } : { v });
const HEAD = { b: true, bg: "#e0e7ff" };

export const SAMPLE_WORKBOOK = {
  "sheet.sheets": [
    { id: "main", name: "Sheet1" },
    { id: "rates", name: "Rates" },
  ],
  "sheet.cells": {
    "main:0,0": cell("Region", HEAD),
    "main:0,1": cell("Units", HEAD),
    "main:0,2": cell("Revenue", HEAD),
    "main:1,0": cell("North"),
    "main:1,1": cell("120"),
    "main:1,2": cell("=B2*Rates!B1", { fmt: "currency" }),
    "main:2,0": cell("South"),
    "main:2,1": cell("80"),
    "main:2,2": cell("=B3*Rates!B1", { fmt: "currency" }),
    "main:3,0": cell("West"),
    "main:3,1": cell("45"),
    "main:3,2": cell("=B4*Rates!B1", { fmt: "currency" }),
    "main:4,0": cell("Total", { b: true }),
    "main:4,1": cell("=SUM(B2:B4)", { b: true }),
    "main:4,2": cell("=SUM(C2:C4)", { b: true, fmt: "currency" }),
    "main:6,0": cell("Quarterly report", { i: true, align: "center" }),
    "rates:0,0": cell("Price"),
    "rates:0,1": cell("250"),
    "rates:1,0": cell("Discount"),
    "rates:1,1": cell("0.1", { fmt: "percent" }),
  } as Record<string, string>,
  "sheet.merges": { main: JSON.stringify([{ r1: 6, c1: 0, r2: 6, c2: 2 }]) } as Record<string, string>,
  "sheet.validations": { main: JSON.stringify([{ id: "units", r1: 1, c1: 1, r2: 3, c2: 1, kind: "number", min: 1, max: 1000 }]) } as Record<string, string>,
  "sheet.cf": { main: JSON.stringify([{ id: "big", r1: 1, c1: 1, r2: 3, c2: 1, kind: "gt", v1: "100", color: "#fecaca" }]) } as Record<string, string>,
  // On the second sheet, where the panel covers no cell the first sheet works with.
  "sheet.charts": [{ id: "chart1", sheetId: "rates", r1: 0, r2: 1, c1: 0, c2: 1 }],
  "sheet.view": {} as Record<string, string>,
};

/** Writes the workbook into an empty room in one transaction. */
export function writeWorkbook(doc: Y.Doc, book = SAMPLE_WORKBOOK): void {
  doc.transact(() => {
    doc.getArray("sheet.sheets").push(book["sheet.sheets"].map((r) => ({ ...r })));
    doc.getArray("sheet.charts").push(book["sheet.charts"].map((r) => ({ ...r })));
    for (const name of SHEET_MAPS) for (const [k, v] of Object.entries(book[name])) doc.getMap<string>(name).set(k, v);
  });
}
