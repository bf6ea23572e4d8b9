// @vitest-environment node
import { readFileSync } from "node:fs";
import { describe, expect, it } from "vitest";
import { firstLicense, hostModules } from "./licenses-plugin";

describe("host libraries for the Licenses page", () => {
  it("reads the modules from the host's own build file", () => {
    const mods = hostModules(readFileSync(new URL("../../CMakeLists.txt", import.meta.url), "utf8"));
    expect(mods).toEqual(expect.arrayContaining(["gtk+-3.0", "sqlite3", "libcurl", "libcrypto", "nlohmann_json"]));
    expect(mods.every((m) => /^[\w.+-]+$/.test(m))).toBe(true);
  });
  it.each([
    ["Format: https://x\nUpstream-Name: gtk\n\nFiles: *\nCopyright: 1997 Someone\nLicense: LGPL-2+ and Expat\n\nLicense: GPL-3+\n", "LGPL-2+ and Expat"],
    ["This package was debianized by someone.\nIt is in the public domain.\n", null],
  ])("the first licence of a copyright file", (text, want) => expect(firstLicense(text)).toBe(want));
});
