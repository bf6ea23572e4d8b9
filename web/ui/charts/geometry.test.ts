import { describe, expect, it } from "vitest";
import { barFractions, ringSegments } from "./geometry";

describe("ring segments", () => {
  const c = 2 * Math.PI * 50;
  it("split the circumference in order", () => {
    const s = ringSegments([1, 3]);
    expect(s[0]!.length).toBeCloseTo(c / 4);
    expect(s[1]!.offset).toBeCloseTo(c / 4);
    expect(s[1]!.length).toBeCloseTo((3 * c) / 4);
  });
  it("an empty chart divides by at least 1", () => expect(ringSegments([0, 0]).map((x) => x.length)).toEqual([0, 0]));
});

describe("bar fractions", () => {
  it.each([
    [
      [2, 4, 1],
      [0.5, 1, 0.25],
    ],
    [
      [0, 0],
      [0, 0],
    ],
    [[], []],
    [
      [-3, 6, Number.NaN],
      [0, 1, 0],
    ],
  ])("%j → %j", (values, want) => expect(barFractions(values)).toEqual(want));
});
