// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { ySyncPluginKey } from "@tiptap/y-tiptap";
import { cleanCopy, currentChange, listChanges, resolveInEditor, TrackChanges, type TrackedChange } from "./tracking";

const editors: Editor[] = [];
afterEach(() => editors.splice(0).forEach((e) => e.destroy()));

let clock = 41;
function editor(html = "<p>The quick fox</p>", enabled = true) {
  const e = new Editor({ extensions: [StarterKit.configure({ undoRedo: false }), TrackChanges], content: html });
  editors.push(e);
  Object.assign(e.storage.trackChanges, { enabled, author: { name: "Ada Lindqvist", id: "u1" }, now: () => ++clock });
  return e;
}
const range = (e: Editor, word: string) => {
  const from = e.state.doc.textContent.indexOf(word) + 1;
  return { from, to: from + word.length };
};
/** Types text one character at a time at the selection, as the keyboard does. */
const type = (e: Editor, text: string) => {
  for (const ch of text) e.view.dispatch(e.state.tr.insertText(ch));
};
const pieces = (e: Editor) => listChanges(e.state.doc).map((c) => [c.kind, e.state.doc.textBetween(c.from, c.to)]);

describe("tracked changes", () => {
  it("typing over a word keeps the old word as a deletion and the new one as one insertion", () => {
    const e = editor();
    e.commands.setTextSelection(range(e, "quick"));
    type(e, "slow");
    expect(e.state.doc.textContent).toBe("The quickslow fox");
    expect(pieces(e)).toEqual([
      ["deletion", "quick"],
      ["insertion", "slow"],
    ]);
    expect(listChanges(e.state.doc)[0]).toMatchObject({ author: "Ada Lindqvist", authorId: "u1" });
    expect(e.getHTML()).toContain('class="track-deletion" title="Deleted — Ada Lindqvist"');
    expect(e.view.dom.querySelectorAll(".track-insertion")).toHaveLength(1);
  });

  it.each([
    ["reject all restores the text exactly", false, "The quick fox"],
    ["accept all keeps the new text and drops the deleted word", true, "The slow "],
  ])("%s", (_n, accept, text) => {
    const e = editor();
    e.commands.setTextSelection(range(e, "quick"));
    type(e, "slow");
    e.commands.setTextSelection(range(e, "fox"));
    e.commands.deleteSelection();
    resolveInEditor(e, "all", accept);
    expect(e.state.doc.textContent).toBe(text);
    expect(listChanges(e.state.doc)).toEqual([]);
  });

  it("withdrawing one's own pending insertion leaves no deletion behind", () => {
    const e = editor();
    e.commands.setTextSelection(16);
    type(e, "es");
    e.view.dispatch(e.state.tr.delete(e.state.selection.from - 1, e.state.selection.from));
    expect(pieces(e)).toEqual([["insertion", "e"]]);
  });

  it("remote collaboration transactions and a switched-off tracker record nothing", () => {
    const e = editor();
    e.view.dispatch(e.state.tr.insertText("X", 1).setMeta(ySyncPluginKey, { isChangeOrigin: true }));
    const off = editor("<p>abc</p>", false);
    type(off, "d");
    expect([pieces(e), pieces(off)]).toEqual([[], []]);
  });

  it("the current change holds the cursor, else the next, else the last", () => {
    const cs = [
      { from: 2, to: 4 },
      { from: 8, to: 9 },
    ] as TrackedChange[];
    expect([1, 3, 6, 20].map((p) => currentChange(cs, p))).toEqual([0, 0, 1, 1]);
    expect(currentChange([], 3)).toBe(-1);
  });

  it("the clean copy drops deleted text, tracking marks and blocks emptied by that", () => {
    const del = { type: "trackDeletion", attrs: {} };
    const ins = { type: "trackInsertion", attrs: {} };
    const doc = {
      type: "doc",
      content: [
        { type: "paragraph", content: [{ type: "text", text: "gone", marks: [del] }] },
        { type: "heading", attrs: { level: 1 }, content: [{ type: "text", text: "Kept", marks: [ins, { type: "bold" }] }] },
        { type: "paragraph" },
      ],
    };
    expect(cleanCopy(doc)).toEqual({
      type: "doc",
      content: [{ type: "heading", attrs: { level: 1 }, content: [{ type: "text", text: "Kept", marks: [{ type: "bold" }] }] }, { type: "paragraph" }],
    });
  });
});
