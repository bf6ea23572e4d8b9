import { describe, expect, it } from "vitest";
import { indexAt, prefixSums, rangeOf } from "./windowing";

const ids = ["a", "b", "c", "d", "e"];
const measured: Record<string, number> = { b: 100, d: 10 };
const offsets = prefixSums(ids, (id) => measured[id], 50); // 0 50 150 200 210 260

describe("windowed list arithmetic", () => {
  it("adds measured heights and the estimate for rows never drawn", () => {
    expect([...offsets]).toEqual([0, 50, 150, 200, 210, 260]);
  });

  it.each([
    [-5, 0],
    [0, 0],
    [49.9, 0],
    [50, 1],
    [205, 3],
    [210, 4],
    [10_000, 4],
  ])("position %d is in row %d", (y, row) => expect(indexAt(offsets, y)).toBe(row));

  it.each([
    // top, height, overscan → start, end
    [0, 40, 0, 0, 1],
    [60, 100, 0, 1, 3],
    [60, 100, 20, 0, 3],
    [60, 150, 20, 0, 5],
    [200, 1000, 0, 3, 5],
    [240, 20, 500, 0, 5],
  ])("view at %d of %d with %d overscan draws rows %d to %d", (top, height, overscan, start, end) => {
    expect(rangeOf(offsets, top, height, overscan)).toEqual({ start, end });
  });

  it("has nothing to draw without rows", () => {
    expect(
      rangeOf(
        prefixSums([], () => undefined),
        0,
        500,
        100,
      ),
    ).toEqual({ start: 0, end: 0 });
    expect(
      indexAt(
        prefixSums([], () => undefined),
        10,
      ),
    ).toBe(-1);
  });
});
