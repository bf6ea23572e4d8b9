import { describe, expect, it } from "vitest";
import { cutTable, sheetNote } from "./table";

const rows = (n: number, cols = 2) => Array.from({ length: n }, (_, i) => Array.from({ length: cols }, (_, c) => `r${i}c${c}`));

describe("table cuts", () => {
  it.each([
    [2000, 2000, false],
    [2001, 2000, true],
    [5, 5, false],
  ])("%d data rows show %d, cut %s", (n, shown, cut) => {
    const t = cutTable([["a", "b"], ...rows(n)]);
    expect(t.rows.length).toBe(shown);
    expect(t.rowsCut).toBe(cut);
  });

  it("keeps 100 of 101 columns and fills missing cells", () => {
    const t = cutTable([rows(1, 101)[0]!, ["only"]]);
    expect(t.header.length).toBe(100);
    expect(t.rows[0]).toEqual(["only", ...Array(99).fill("")]);
  });

  it("drops blank rows before choosing the header", () => {
    const t = cutTable([["", " "], [], ["h1", "h2"], [null, ""], ["x", 3]]);
    expect(t.header).toEqual(["h1", "h2"]);
    expect(t.rows).toEqual([["x", "3"]]);
  });

  it.each([
    ["Data", 1, false, ""],
    ["Data", 3, false, 'Showing "Data" — 3 sheets total.'],
    ["Data", 1, true, "Showing first 2,000 rows."],
    ["Data", 2, true, 'Showing "Data" — 2 sheets total. Showing first 2,000 rows.'],
  ])("sheet note for %s of %d sheets, cut %s", (name, count, cut, note) => expect(sheetNote(name, count, cut, "en-US")).toBe(note));
});
