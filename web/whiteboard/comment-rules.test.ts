import { describe, expect, it } from "vitest";
import { commentLink, threadOf, withPinColor, withUser } from "./comment-rules";
import type { Comment } from "./store/board-store";

const c = (id: string, parentId: string | null = null) => ({ id, parentId }) as Comment;

describe("comment threads", () => {
  it.each([
    [true, "corvanta://canvas/b%201/comment/k1"],
    [false, "http://localhost:5173/?view=canvas-board&canvas=b%201&comment=k1"],
  ])("links in the host %s", (host, link) => {
    expect(commentLink("b 1", "k1", host, "http://localhost:5173")).toBe(link);
  });

  it.each([
    [{}, true, ["u1"]],
    [{ followers: ["u1", "u2"] }, true, ["u2", "u1"]],
    [{ followers: ["u1", "u2"] }, false, ["u2"]],
    [{ followers: "junk" }, false, []],
  ])("user lists: %j on=%s", (m, on, want) => {
    expect(withUser(m, "followers", "u1", on).followers).toEqual(want);
  });

  it.each([
    [{}, "#22c55e", { color: "#22c55e" }],
    [{ color: "#22c55e", pinned: true }, "#22c55e", { pinned: true }],
    [{ color: "#22c55e" }, "#ef4444", { color: "#ef4444" }],
  ])("pin colour %j + %s", (m, color, want) => {
    expect(withPinColor(m, color)).toEqual(want);
  });

  it("a reply opens its parent's thread; an unknown id none", () => {
    const all = [c("t"), c("r", "t")];
    expect([threadOf(all, "r")?.id, threadOf(all, "t")?.id, threadOf(all, "x")]).toEqual(["t", "t", null]);
  });
});
