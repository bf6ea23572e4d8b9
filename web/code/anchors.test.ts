import { describe, expect, it } from "vitest";
import * as Y from "yjs";
import { lineSpan, makeAnchors, resolveLines } from "./anchors";

const TEXT = "one\ntwo\nthree\nfour\nfive\n";
function doc(text = TEXT) {
  const d = new Y.Doc();
  const t = d.getText("t");
  t.insert(0, text);
  return { d, t };
}

describe("comment anchors", () => {
  it.each([
    [1, 1, 0, 4],
    [3, 4, 8, 19],
    [6, 6, 24, 24],
    [2, 9, 4, 24],
  ])("lines %i–%i span %i..%i", (s, e, from, to) => expect(lineSpan(TEXT, s, e)).toEqual({ from, to }));

  it("follow the text when lines are inserted above, and when text is typed inside", () => {
    const { d, t } = doc();
    const c = { startLine: 3, endLine: 4, ...makeAnchors(t, 3, 4) };
    t.insert(0, "new a\nnew b\n");
    expect(resolveLines(c, d, t)).toEqual({ startLine: 5, endLine: 6 });
    t.insert(lineSpan(t.toString(), 6, 6).from, "x\n");
    expect(resolveLines(c, d, t)).toEqual({ startLine: 5, endLine: 7 });
  });

  it("the last line has no newline to include", () => {
    const { d, t } = doc("a\nb");
    const c = { startLine: 2, endLine: 2, ...makeAnchors(t, 2, 2) };
    t.insert(0, "z\n");
    expect(resolveLines(c, d, t)).toEqual({ startLine: 3, endLine: 3 });
  });

  it.each([
    ["broken Base64", { anchorStart: "%%%", anchorEnd: "%%%" }],
    ["no anchors", { anchorStart: null, anchorEnd: null }],
  ])("%s falls back to the stored lines", (_w, a) => {
    const { d, t } = doc();
    expect(resolveLines({ startLine: 2, endLine: 3, ...a }, d, t)).toEqual({ startLine: 2, endLine: 3 });
  });

  it("an anchor from another document falls back to the stored lines", () => {
    const other = doc();
    const c = { startLine: 2, endLine: 2, ...makeAnchors(other.t, 2, 2) };
    const { d, t } = doc();
    expect(resolveLines(c, d, t)).toEqual({ startLine: 2, endLine: 2 });
  });
});
