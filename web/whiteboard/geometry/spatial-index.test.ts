import { describe, expect, it } from "vitest";
import { cullRuns, GridIndex } from "./spatial-index";
import { intersects, type Box } from "./types";

// A fixed pseudo-random board (no Math.random: the same boxes every run).
function boxes(n: number): Array<Box & { id: number }> {
  let s = 7;
  const r = () => (s = (s * 16807) % 2147483647) / 2147483647;
  return Array.from({ length: n }, (_, id) => ({ id, x: r() * 20000 - 10000, y: r() * 20000 - 10000, width: 10 + r() * 900, height: 10 + r() * 700 }));
}

describe("grid index", () => {
  const items = [...boxes(2000), { id: 2000, x: -50000, y: -50000, width: 100000, height: 100000 }];
  const index = new GridIndex(items);
  it.each<[string, Box]>([
    ["a small view", { x: 100, y: 100, width: 800, height: 600 }],
    ["a view on a cell border", { x: 512, y: -512, width: 512, height: 512 }],
    ["a view beyond every box but the huge one", { x: 80000, y: 0, width: 500, height: 500 }],
    ["a view of the whole board", { x: -12000, y: -12000, width: 24000, height: 24000 }],
  ])("finds what a full scan finds, in drawing order: %s", (_, area) => {
    expect(index.search(area).map((b) => b.id)).toEqual(items.filter((b) => intersects(b, area)).map((b) => b.id));
  });
});

describe("culled runs", () => {
  const items = Array.from({ length: 10 }, (_, i) => ({ i }));
  const first = cullRuns(items, [0, 1, 4, 5, 9], [], 4);
  it.each<[string, number[], boolean[]]>([
    // run 0 holds positions 0–3, run 1 4–7, run 2 8–9
    ["the same view", [0, 1, 4, 5, 9], [true, true, true]],
    ["a box leaving the first run", [1, 4, 5, 9], [false, true, true]],
    ["a box entering the middle run", [0, 1, 4, 5, 6, 9], [true, false, true]],
    ["the last run emptied", [0, 1, 4, 5], [true, true, false]],
  ])("%s keeps the lists of the runs it did not change", (_, positions, kept) => {
    const next = cullRuns(items, positions, first, 4);
    expect(next.map((r, k) => r === first[k])).toEqual(kept);
    expect(next.flat()).toEqual(positions.map((i) => items[i]));
  });
  it("has one list per run, empty ones too", () => {
    expect(cullRuns(items, [9], [], 4).map((r) => r.length)).toEqual([0, 0, 1]);
  });
});
