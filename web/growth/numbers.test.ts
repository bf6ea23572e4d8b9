import { describe, expect, it } from "vitest";
import { changeText } from "./figures";

describe("a key figure's change", () => {
  it.each([
    [12.345, "+12.3%"],
    [-3, "-3%"],
    [0, "0%"],
    [null, "—"],
    [undefined, "—"],
    [Number.POSITIVE_INFINITY, "—"],
  ])("%s reads %s", (delta, text) => expect(changeText(delta)).toBe(text));
});
