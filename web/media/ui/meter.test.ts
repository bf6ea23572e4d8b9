import { describe, expect, it } from "vitest";
import { litBars, peakLevel } from "./meter";

describe("level meter", () => {
  it.each([
    // samples (unsigned 8-bit around 128), level
    [[128, 128, 128], 0],
    [[128, 192, 128], 0.5],
    [[64, 140], 0.5],
    [[0, 255], 1],
  ])("peak of %j is %f", (samples, level) => expect(peakLevel(Uint8Array.from(samples))).toBeCloseTo(level));

  it("lights one bar per twentieth, so the meter only redraws when the level crosses one", () => {
    expect([0, 0.049, 0.05, 0.51, 0.999, 1].map(litBars)).toEqual([0, 0, 1, 10, 19, 20]);
  });
});
