import { describe, expect, it } from "vitest";
import { callTitle } from "./calls";

describe("call titles by page", () => {
  it.each([
    ["audio", false, "general", "general voice"],
    ["video", false, "general", "general video call"],
    ["audio", true, "Milo Fischer", "Milo Fischer voice call"],
    ["video", true, "Milo Fischer, Rhea Nair", "Milo Fischer, Rhea Nair video call"],
  ] as const)("%s call, conversation %s, named %s", (kind, direct, name, want) => {
    expect(callTitle(kind, direct, name)).toBe(want);
  });
});
