import { describe, expect, it } from "vitest";
import { columnOffsets, lineAt, rowOffsets, visibleLines } from "./geometry";

describe("grid geometry", () => {
  const cols = columnOffsets({ 1: 200, 2: 10, 3: 999 });
  it("sums clamped widths", () => {
    expect([...cols.slice(0, 5)]).toEqual([0, 96, 296, 320, 800]);
    expect(cols[256]).toBe(96 * 253 + 200 + 24 + 480);
  });

  it("finds the line under an offset", () => {
    expect([lineAt(cols, 0), lineAt(cols, 95.9), lineAt(cols, 96), lineAt(cols, 1e9)]).toEqual([0, 0, 1, 255]);
  });

  it("draws only the visible rows with their margin, skipping hidden ones", () => {
    const rows = rowOffsets({}, new Set([1, 2]));
    expect(rows[3]).toBe(28);
    const plain = rowOffsets({});
    expect(visibleLines(plain, 0, 2800, 3360, 140)).toEqual([95, 125]);
    expect(visibleLines(plain, 3, 0, 100, 140)).toEqual([3, 8]); // frozen rows are drawn apart
  });
});
