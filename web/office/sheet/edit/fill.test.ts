import { describe, expect, it } from "vitest";
import { cellKey } from "../formula/refs";
import type { CellData } from "../model/cell";
import { continueLine, FILL_CAP, fillCells } from "./fill";

describe("series", () => {
  it.each([
    [["Item 1", "Item 2"], 2, false, ["Item 3", "Item 4"]],
    [["1", "3"], 2, false, ["5", "7"]],
    [["5"], 3, false, ["6", "7", "8"]],
    [["1", "3"], 2, true, ["-1", "-3"]],
    [["0.1", "0.2"], 2, false, ["0.3", "0.4"]], // rounded to 10 decimals
    [["1", "0.5"], 2, false, ["0", "-0.5"]], // −0 shown as 0
    [["Row 9 ", "Row 10 "], 1, false, ["Row 11 "]],
    [["a1", "b2"], 2, false, [null, null]], // different prefixes repeat
    [["1", "x"], 1, false, [null]],
    [["=A1", "2"], 1, false, [null]],
    [["=B5+1"], 2, false, [null, null]], // a formula ending in a number repeats, shifted
  ])("%j continued %i (backward %s) → %j", (values, n, back, want) => {
    expect(continueLine(values, n, back)).toEqual(want);
  });
});

function book(cells: Record<string, CellData>) {
  const m = new Map<number, CellData>();
  for (const [k, v] of Object.entries(cells)) {
    const [r, c] = k.split(",").map(Number);
    m.set(cellKey(r, c), v);
  }
  return (r: number, c: number) => m.get(cellKey(r, c));
}

describe("fill handle", () => {
  it("repeats formulas shifted by their distance, with their styles", () => {
    const read = book({ "0,0": { v: "=B1*2", s: { b: true } }, "1,0": { v: "x" } });
    expect(fillCells({ r1: 0, c1: 0, r2: 1, c2: 0 }, 4, 0, read)).toEqual([
      { r: 2, c: 0, v: "=B3*2", s: { b: true } },
      { r: 3, c: 0, v: "x", s: null },
      { r: 4, c: 0, v: "=B5*2", s: { b: true } },
    ]);
  });

  it("fills upward and along rows", () => {
    const read = book({ "5,0": { v: "=B10" }, "5,1": { v: "2" }, "5,2": { v: "4" } });
    expect(fillCells({ r1: 5, c1: 0, r2: 5, c2: 0 }, 3, 0, read).map((x) => [x.r, x.v])).toEqual([
      [4, "=B9"],
      [3, "=B8"],
    ]);
    expect(fillCells({ r1: 5, c1: 1, r2: 5, c2: 2 }, 5, 4, read).map((x) => [x.c, x.v])).toEqual([
      [3, "6"],
      [4, "8"],
    ]);
  });

  it("goes along the axis of the larger distance", () => {
    const read = book({ "0,0": { v: "1" } });
    expect(fillCells({ r1: 0, c1: 0, r2: 0, c2: 0 }, 5, 1, read).map((x) => [x.r, x.c])).toEqual([
      [1, 0],
      [2, 0],
      [3, 0],
      [4, 0],
      [5, 0],
    ]);
  });

  it("tiles a diagonal drag", () => {
    const read = book({ "0,0": { v: "a" }, "0,1": { v: "=A1" } });
    const cells = fillCells({ r1: 0, c1: 0, r2: 0, c2: 1 }, 1, 3, read);
    expect(cells.map((x) => `${x.r},${x.c}:${x.v}`)).toEqual(["0,2:a", "0,3:=C1", "1,0:a", "1,1:=A2", "1,2:a", "1,3:=C2"]);
  });

  it("caps the filled cells", () => {
    const read = book({ "0,0": { v: "1" }, "0,1": { v: "1" }, "0,2": { v: "1" } });
    expect(fillCells({ r1: 0, c1: 0, r2: 0, c2: 3 }, 9999, 0, read).length).toBe(FILL_CAP); // 8,192 rows of 4
    const diag = fillCells({ r1: 0, c1: 0, r2: 0, c2: 0 }, 9999, 255, read);
    expect(diag.length).toBeLessThanOrEqual(FILL_CAP);
    expect(diag.length).toBeGreaterThan(FILL_CAP / 4);
  });
});
