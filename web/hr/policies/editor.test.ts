// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { Editor } from "@tiptap/core";
import { editorHtmlToMarkup, pastedHtml, policyExtensions, storedForEditor } from "./editor-schema";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

/** What the stored body becomes once `html` was pasted into the editor. */
function stored(html: string): string {
  editor = new Editor({ extensions: policyExtensions(), content: pastedHtml(html) });
  return editorHtmlToMarkup(editor.getHTML());
}

describe("the editor's content as the stored body", () => {
  it.each([
    ["an rgb() colour becomes hex", '<p><span style="color: rgb(21, 128, 61)">Green</span> text</p>', '<p><font color="#15803d">Green</font> text</p>'],
    ["a font colour is kept", '<p><font color="#B91C1C">Red</font></p>', '<p><font color="#b91c1c">Red</font></p>'],
    ["a centred heading keeps its alignment", '<h2 style="text-align: center">Scope</h2>', '<h2 style="text-align: center">Scope</h2>'],
    ["H1 is a section heading, H4 and H5 subheadings", '<h1>A</h1><h4>B</h4><h5 class="x">C</h5>', "<h2>A</h2><h3>B</h3><h3>C</h3>"],
    [
      "a javascript: link is dropped, its text kept",
      '<p><a href="javascript:alert(1)">bad</a> <a href="https://x.test/">good</a></p>',
      '<p>bad <a href="https://x.test/">good</a></p>',
    ],
    ["bold, italic, underline and strike", "<p><strong>b</strong><em>i</em><u>u</u><s>s</s></p>", "<p><b>b</b><i>i</i><u>u</u><s>s</s></p>"],
    ["code is plain text", "<pre><code>x = 1</code></pre>", "<p>x = 1</p>"],
  ])("%s", (_name, html, want) => {
    expect(stored(html)).toBe(want);
  });

  it("a table keeps its header and body cells without the editor's wrappers", () => {
    const body = stored("<table><tbody><tr><th><p>Column 1</p></th><th><p>Column 2</p></th></tr><tr><td><p>a</p></td><td><p></p></td></tr></tbody></table>");
    expect(body).toMatch(/^<table><tr><th>Column 1<\/th><th>Column 2<\/th><\/tr><tr><td>a<\/td><td><\/td><\/tr><\/table>$/);
  });

  it("the editor shows colours and alignment through data attributes, never style markup", () => {
    editor = new Editor({ extensions: policyExtensions(), content: pastedHtml('<h2 style="text-align: right"><span style="color: #be185d">X</span></h2>') });
    const html = editor.getHTML();
    expect(html).toContain('data-align="right"');
    expect(html).toContain('data-color="#be185d"');
    expect(html).not.toContain("style=");
  });
});

// The window's content policy refuses a style attribute wherever it is written or parsed, and the
// refused declaration reads back as empty: a colour that went that way was lost from the body.
describe("no style attribute is written or parsed on the way to the stored body", () => {
  it("toolbar colour and alignment, a styled paste and a table", () => {
    const setAttribute = vi.spyOn(Element.prototype, "setAttribute");
    const parse = vi.spyOn(DOMParser.prototype, "parseFromString");
    try {
      editor = new Editor({ extensions: policyExtensions(), content: "<p>Hello</p>" });
      editor.chain().selectAll().setMark("policyColor", { color: "#1d4ed8" }).updateAttributes("paragraph", { align: "center" }).run();
      editor.commands.insertContentAt(editor.state.doc.content.size, pastedHtml('<p style="color: rgb(190, 24, 93)">Pink</p>'));
      editor.commands.insertContentAt(editor.state.doc.content.size, {
        type: "table",
        content: [{ type: "tableRow", content: [{ type: "tableHeader", content: [{ type: "paragraph", content: [{ type: "text", text: "Column 1" }] }] }] }],
      });
      const body = editorHtmlToMarkup(editor.getHTML());
      expect(body).toBe(
        '<p style="text-align: center"><font color="#1d4ed8">Hello</font></p><p><font color="#be185d">Pink</font></p><table><tr><th>Column 1</th></tr></table><p></p>',
      );
      expect(setAttribute.mock.calls.filter(([name]) => name.toLowerCase() === "style")).toEqual([]);
      expect(parse.mock.calls.filter(([html]) => /<[^>]*\sstyle\s*=/i.test(html))).toEqual([]);
    } finally {
      setAttribute.mockRestore();
      parse.mockRestore();
    }
  });
});

describe("a stored body opened in the editor for a new version", () => {
  it.each([
    [
      "colours, alignment, a link and a table come back unchanged",
      '<h2 style="text-align: center">Scope</h2><p><font color="#b91c1c">Red</font> and <a href="https://x.test/">a link</a></p><table><tr><th>A</th></tr><tr><td>b</td></tr></table>',
      '<h2 style="text-align: center">Scope</h2><p><font color="#b91c1c">Red</font> and <a href="https://x.test/">a link</a></p><table><tr><th>A</th></tr><tr><td>b</td></tr></table>',
    ],
    ["plain text keeps its lines as paragraphs", "First line\nSecond line", "<p>First line</p><p>Second line</p>"],
    ["what the markup cannot hold is left out", '<p onclick="x()">a<script>b()</script><img src=x></p>', "<p>ab()</p>"],
  ])("%s", (_name, body, want) => {
    editor = new Editor({ extensions: policyExtensions(), content: storedForEditor(body) });
    expect(editorHtmlToMarkup(editor.getHTML())).toBe(want);
  });
});
