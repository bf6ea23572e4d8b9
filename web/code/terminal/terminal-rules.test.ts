import { describe, expect, it } from "vitest";
import { statusText, walkHistory } from "./terminal-rules";

describe("history walk", () => {
  const h = ["ls", "npm test", "pwd"];
  const cases: Array<[string, number | null, -1 | 1, number | null, string]> = [
    ["Up from a fresh line takes the newest", null, -1, 2, "pwd"],
    ["Up again goes older", 2, -1, 1, "npm test"],
    ["Up stops at the oldest", 0, -1, 0, "ls"],
    ["Down from the newest gives an empty line", 2, 1, null, ""],
    ["Down on a fresh line stays empty", null, 1, null, ""],
  ];
  it.each(cases)("%s", (_, cursor, step, want, text) => expect(walkHistory(h, cursor, step)).toEqual({ cursor: want, text }));
  it("an empty history gives nothing", () => expect(walkHistory([], null, -1)).toEqual({ cursor: null, text: "" }));
});

it.each([
  [{ status: "succeeded", exitCode: 0 }, "succeeded"],
  [{ status: "failed", exitCode: 127 }, "failed · 127"],
  [{ status: "cancelled", exitCode: 130 }, "cancelled · 130"],
  [{ status: "timed_out", exitCode: null }, "timed_out"],
  [{ status: "running", exitCode: null }, "running"],
] as const)("status %j reads %s", (x, want) => expect(statusText(x)).toBe(want));
