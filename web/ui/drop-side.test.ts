import { describe, expect, it } from "vitest";
import { dropSide } from "./drop-side";

describe("dropSide", () => {
  const clip = { top: 100, bottom: 700 };
  it.each([
    ["fits below", { top: 420, bottom: 520 }, { top: 390, bottom: 418 }, "below"],
    ["cut off below, more room above", { top: 662, bottom: 762 }, { top: 630, bottom: 660 }, "above"],
    ["cut off below, but less room above", { top: 232, bottom: 1000 }, { top: 200, bottom: 230 }, "below"],
  ] as const)("%s", (_, menu, anchor, side) => {
    expect(dropSide(menu, anchor, clip)).toBe(side);
  });
});
