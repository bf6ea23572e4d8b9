import { expect, it } from "vitest";
import { SHAPE_KINDS, SHAPE_LABELS, SHAPE_PATHS } from "./shapes";

it("the palette holds forty kinds, each with a label and an outline inside the 100 box", () => {
  expect(SHAPE_KINDS).toHaveLength(40);
  for (const k of SHAPE_KINDS) {
    expect(SHAPE_LABELS[k], k).toBeTruthy();
    const nums = (SHAPE_PATHS[k] ?? "").match(/-?\d+(\.\d+)?/g)!.map(Number);
    expect(
      nums.every((n) => n >= -5 && n <= 105),
      k,
    ).toBe(true);
  }
});
