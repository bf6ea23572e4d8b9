import { describe, expect, it } from "vitest";
import { boardCountLine, collaboratorChips, cursorColor, timerText } from "./wording";

describe("wording", () => {
  it("object counts agree in number", () => {
    expect(boardCountLine(1, "bad")).toBe("1 object · ");
    expect(boardCountLine(3, "bad")).toBe("3 objects · ");
  });
  it("at most four initials and the rest as a count", () => {
    expect(collaboratorChips(["abc", "de", "fg", "hi", "jk", "lm"])).toEqual({ shown: ["AB", "DE", "FG", "HI"], more: 2 });
  });
  it.each([
    // h = 97 → 97 % 7 = 6; "ab": 97·31 + 98 = 3105 → 3105 % 7 = 4; a long id overflows 32 bits and still picks a colour.
    ["a", "#db2777"],
    ["ab", "#d97706"],
  ])("cursor colour of %s", (id, colour) => expect(cursorColor(id)).toBe(colour));
  it("a long id wraps as a signed 32-bit value", () => expect(cursorColor("z".repeat(40))).toMatch(/^#[0-9a-f]{6}$/));
  it.each([
    [0, "0:00"],
    [59_001, "1:00"],
    [125_000, "2:05"],
  ])("timer %i ms", (ms, text) => expect(timerText(ms)).toBe(text));
});
