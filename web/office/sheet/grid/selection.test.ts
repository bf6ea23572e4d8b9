import { describe, expect, it } from "vitest";
import { collapse, extendTo, moveBy, selectCell, toggleCell } from "./selection";

describe("selection", () => {
  it("extends the last area from the anchor, and arrows move its far corner", () => {
    let s = extendTo(selectCell(2, 2), 0, 4);
    expect(s.areas).toEqual([{ r1: 0, c1: 2, r2: 2, c2: 4 }]);
    s = moveBy(s, 1, 0, true);
    expect(s.areas).toEqual([{ r1: 1, c1: 2, r2: 2, c2: 4 }]);
    expect(s.active).toEqual({ r: 2, c: 2 });
    expect(collapse(s).areas).toEqual([{ r1: 2, c1: 2, r2: 2, c2: 2 }]);
  });

  it("adds and removes single cells, never the last area", () => {
    let s = toggleCell(selectCell(0, 0), 3, 3);
    expect(s.areas.length).toBe(2);
    expect(s.active).toEqual({ r: 3, c: 3 });
    s = toggleCell(s, 0, 0);
    expect(s.areas).toEqual([{ r1: 3, c1: 3, r2: 3, c2: 3 }]);
    expect(toggleCell(s, 3, 3)).toBe(s);
  });

  it("stays on the grid", () => {
    expect(moveBy(selectCell(0, 0), -1, -1, false).active).toEqual({ r: 0, c: 0 });
    expect(moveBy(selectCell(9999, 255), 1, 1, false).active).toEqual({ r: 9999, c: 255 });
  });
});
