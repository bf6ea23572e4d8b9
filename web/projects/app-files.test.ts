import { describe, expect, it } from "vitest";
import { appFiles, kbText } from "./app-files";

describe("app files offered to a task", () => {
  const file = (id: string, o: Record<string, unknown> = {}) => ({ id, originalName: id, size: 1, status: "ready", ...o });
  const cases: Array<[string, ReturnType<typeof file>, boolean]> = [
    ["no resource", file("a"), true],
    ["this project", file("b", { resourceType: "project", resourceId: "p1" }), true],
    ["another area's type", file("c", { resourceType: "hr-document" }), true],
    ["a chat file", file("d", { resourceType: "channel", resourceId: "c" }), false],
    ["another task's file", file("e", { resourceType: "task" }), false],
    ["evidence of a bug", file("f", { resourceType: "qa-bug" }), false],
    ["an avatar", file("g", { resourceType: "avatar" }), false],
    ["still uploading", file("h", { status: "pending" }), false],
    ["failed", file("i", { status: "failed" }), false],
    ["quarantined", file("j", { status: "quarantined" }), false],
    ["already attached", file("k"), false],
  ];
  it.each(cases)("%s", (_name, f, offered) => {
    expect(appFiles([f], "p1", new Set(["k"])).length).toBe(offered ? 1 : 0);
  });
  it.each([
    [0, "1 KB"],
    [400, "1 KB"],
    [1536, "2 KB"],
    [10 * 1024 * 1024, "10240 KB"],
  ])("%d bytes → %s", (n, text) => expect(kbText(n)).toBe(text));
});
