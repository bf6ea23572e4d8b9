import { describe, expect, it } from "vitest";
import { calleeLabel, previewFilter } from "./preview";

describe("outgoing call screen", () => {
  it.each([
    [[], "Standup", "Standup"],
    [[], null, "participants"],
    [["Ada"], null, "Ada"],
    [["Ada", "Milo"], null, "Ada and 1 other"],
    [["Ada", "Milo", "Hana"], null, "Ada and 2 others"],
  ])("callee label %j", (names, title, label) => expect(calleeLabel(names as string[], title)).toBe(label));

  it.each([
    ["none", "none", "none"],
    ["blur", "none", "blur(16px)"],
    ["none", "warm", "sepia(0.35) saturate(1.2)"],
    ["none", "cool", "hue-rotate(20deg) saturate(0.95) brightness(1.05)"],
    ["blur", "bw", "blur(16px) grayscale(1)"],
  ] as const)("preview effect %s + %s", (bg, f, css) => expect(previewFilter(bg, f)).toBe(css));
});
