// A sample two-sheet workbook as plain data, for seeding a collaboration room: formulas across
// sheets, styles, a merge, a validation rule, a conditional format and a chart. Keys and values are
// exactly what the shared structures hold.
export const SAMPLE_WORKBOOK = {
  "sheet.sheets": [
    { id: "main", name: "Sheet1" },
    { id: "rates", name: "Rates" },
  ],
  "sheet.cells": {
    "main:0,0": JSON.stringify({ v: "Region", s: { b: true, bg: "#e0e7ff" } }),
    "main:0,1": JSON.stringify({ v: "Units", s: { b: true, bg: "#e0e7ff" } }),
    "main:0,2": JSON.stringify({ v: "Revenue", s: { b: true, bg: "#e0e7ff" } }),
    "main:1,0": JSON.stringify({ v: "North" }),
    "main:1,1": JSON.stringify({ v: "120" }),
    "main:1,2": JSON.stringify({ v: "=B2*Rates!B1", s: { fmt: "currency" } }),
    "main:2,0": JSON.stringify({ v: "South" }),
    "main:2,1": JSON.stringify({ v: "80" }),
    "main:2,2": JSON.stringify({ v: "=B3*Rates!B1", s: { fmt: "currency" } }),
    "main:3,0": JSON.stringify({ v: "West" }),
    "main:3,1": JSON.stringify({ v: "45" }),
    "main:3,2": JSON.stringify({ v: "=B4*Rates!B1", s: { fmt: "currency" } }),
    "main:4,0": JSON.stringify({ v: "Total", s: { b: true } }),
    "main:4,1": JSON.stringify({ v: "=SUM(B2:B4)", s: { b: true } }),
    "main:4,2": JSON.stringify({ v: "=SUM(C2:C4)", s: { b: true, fmt: "currency" } }),
    "main:6,0": JSON.stringify({ v: "Quarterly report", s: { i: true, align: "center" } }),
    "rates:0,0": JSON.stringify({ v: "Price" }),
    "rates:0,1": JSON.stringify({ v: "250" }),
    "rates:1,0": JSON.stringify({ v: "Discount" }),
    "rates:1,1": JSON.stringify({ v: "0.1", s: { fmt: "percent" } }),
  },
  "sheet.merges": { main: JSON.stringify([{ r1: 6, c1: 0, r2: 6, c2: 2 }]) },
  "sheet.validations": { main: JSON.stringify([{ id: "units", r1: 1, c1: 1, r2: 3, c2: 1, kind: "number", min: 1, max: 1000 }]) },
  "sheet.cf": { main: JSON.stringify([{ id: "big", r1: 1, c1: 1, r2: 3, c2: 1, kind: "gt", v1: "100", color: "#fecaca" }]) },
  "sheet.charts": [{ id: "chart1", sheetId: "main", r1: 1, r2: 3, c1: 0, c2: 1 }],
  "sheet.view": {},
} as const;
