// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { getSchema, type JSONContent } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { TableKit } from "@tiptap/extension-table";
import { File as NodeFile } from "node:buffer";
import { strFromU8, unzipSync } from "fflate";
import { OfficeImage, PageBreak, TableOfContents } from "../word/extensions";
import { attachPictures, htmlToDoc, readDocumentFile, textToDoc } from "./word-import";
import { pictureSize, toDocx, toHtml, toText, type Picture } from "./word-export";

const schema = getSchema([StarterKit, TableKit, OfficeImage, PageBreak, TableOfContents]);
const t = (text: string, ...marks: string[]): JSONContent => ({ type: "text", text, ...(marks.length ? { marks: marks.map((type) => ({ type })) } : {}) });
const p = (...content: JSONContent[]): JSONContent => ({ type: "paragraph", content });
const h = (level: number, text: string): JSONContent => ({ type: "heading", attrs: { level }, content: [t(text)] });
const li = (...content: JSONContent[]): JSONContent => ({ type: "listItem", content });

const DOC: JSONContent = {
  type: "doc",
  content: [
    { type: "tableOfContents" },
    h(1, "Top"),
    h(5, "Deep"),
    p(t("plain "), t("bold", "bold"), t(" it", "italic"), t(" gone", "strike"), t(" mono", "code")),
    { type: "orderedList", content: [li(p(t("first"))), li(p(t("second")), { type: "bulletList", content: [li(p(t("inner")))] })] },
    { type: "table", content: [{ type: "tableRow", content: [{ type: "tableCell", content: [p(t("cell"))] }] }] },
    { type: "codeBlock", content: [t("a = 1\nb = 2")] },
    { type: "horizontalRule" },
    { type: "pageBreak" },
    { type: "image", attrs: { src: "https://x/wide.png", fileId: "f1" } },
    { type: "image", attrs: { src: "https://x/gone.png", fileId: "f2" } },
    { type: "image", attrs: { src: "https://x/again.png", fileId: "f1" } },
  ],
};

// The smallest PNG: the package writer reads nothing but its bytes; the size comes with it.
const PNG = Uint8Array.from(atob("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg=="), (c) => c.charCodeAt(0));

describe("Word export", () => {
  it("writes the package block by block, fetching each picture once", async () => {
    const asked: string[] = [];
    const pictures = async (key: string): Promise<Picture | null> => (
      asked.push(key),
      key === "f1" ? { data: PNG, type: "png", width: 1000, height: 400 } : null
    );
    const blob = await toDocx(DOC, pictures);
    const xml = strFromU8(unzipSync(blob)["word/document.xml"]!);
    expect(asked.sort()).toEqual(["f1", "f2"]);
    // Contents lines: four blanks per level below 1.
    expect(xml).toContain('<w:t xml:space="preserve">Top</w:t>');
    expect(xml).toContain(`<w:t xml:space="preserve">${" ".repeat(16)}Deep</w:t>`);
    expect(xml).toMatch(/<w:pStyle w:val="Heading1"\/>.*?Top/);
    expect(xml).toMatch(/<w:pStyle w:val="Heading3"\/><\/w:pPr><w:r><w:t xml:space="preserve">Deep/);
    expect(xml).toMatch(/<w:b\/>.*?<w:t xml:space="preserve">1\. <\/w:t>.*?first/);
    expect(xml).toMatch(/<w:b\/>.*?<w:t xml:space="preserve">2\. <\/w:t>.*?second/);
    expect(xml).toMatch(/<w:numPr><w:ilvl w:val="1"\/>.*?inner/);
    // Fiftieths of a percent: 5000 is the full width.
    expect(xml).toMatch(/<w:tblW w:type="pct" w:w="5000"\/>.*<w:tcW w:type="pct" w:w="5000"\/>/);
    expect(xml).toMatch(/<w:insideV w:val="single" w:color="auto" w:sz="4"\/>/);
    expect(xml).toMatch(/<w:rFonts w:ascii="Courier New"[^>]*\/><w:sz w:val="20"\/>.*?a = 1.*?<w:br\/>.*?b = 2/);
    expect(xml).toMatch(/<w:strike\/>/);
    expect(xml).toContain("<w:pageBreakBefore/>");
    expect(xml).toMatch(/<w:pBdr><w:bottom/);
    // 500 × 200 px in EMU, twice (two images share the file), the missing one left out.
    expect(xml.match(/<wp:extent cx="4762500" cy="1905000"\/>/g)).toHaveLength(2);
  });

  it("sizes pictures: at most 500 px wide, unknown as 500 × 300", () => {
    expect([pictureSize(1000, 400), pictureSize(300, 100), pictureSize(0, 0), pictureSize(1001, 3)]).toEqual([
      { width: 500, height: 200 },
      { width: 300, height: 100 },
      { width: 500, height: 300 },
      { width: 500, height: 1 },
    ]);
  });

  it("writes an empty document as one empty paragraph", async () => {
    const xml = strFromU8(unzipSync(await toDocx({ type: "doc", content: [] }, async () => null))["word/document.xml"]!);
    expect(xml.match(/<w:p>|<w:p\/>/g)).toHaveLength(1);
  });

  it("escapes the title of the HTML page and writes text blocks apart", () => {
    const html = toHtml(schema, { type: "doc", content: [h(1, "Head"), p(t("a < b"))] }, '</title><script>alert("x")</script>');
    expect(html).toContain("<title>&lt;/title&gt;&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;</title>");
    expect(html).toContain('<meta charset="utf-8">');
    expect(html).toContain("<h1>Head</h1><p>a &lt; b</p>");
    expect(
      toText({ type: "doc", content: [h(2, "One"), p(t("two"), { type: "hardBreak" }, t("lines")), { type: "bulletList", content: [li(p(t("three")))] }] }),
    ).toBe("One\n\ntwo\nlines\n\nthree");
  });
});

describe("Word import", () => {
  it("reads text line by line, an empty line as an empty paragraph", () => {
    expect(textToDoc(schema, "# not a heading\r\n\r\nlast").toJSON()).toEqual({
      type: "doc",
      content: [p(t("# not a heading")), { type: "paragraph" }, p(t("last"))],
    });
  });

  it("reads HTML with the editor's schema, dropping what it does not know and leaving embedded pictures as placeholders", async () => {
    const png = "data:image/png;base64,AAAA";
    const { doc, pictures } = htmlToDoc(
      schema,
      `<h2>T</h2><p>x<img src="${png}" alt="one"><blink>y</blink></p><script>bad()</script><img src="https://far.away/x.png"><p><img src="${png}"></p>`,
    );
    const img = (alt: string | null) => ({
      type: "image",
      attrs: { src: "picture:1", alt, title: null, width: 100, height: null, fileId: null, align: "center" },
    });
    expect(doc.toJSON().content).toEqual([h(2, "T"), p(t("x")), img("one"), p(t("y")), { type: "paragraph" }, img(null)]);
    expect(pictures.map((x) => [x.key, x.name, x.type])).toEqual([["picture:1", "image1.png", "image/png"]]);
    expect([...pictures[0]!.bytes]).toEqual([0, 0, 0]);
  });

  it("points images at their stored files and leaves out those that could not be stored", async () => {
    const { doc, pictures } = htmlToDoc(
      schema,
      '<p>a</p><img src="data:image/png;base64,AAAA"><p><img src="data:image/gif;base64,R0lG"></p><img src="data:image/png;base64,AAAA">',
    );
    const asked: string[] = [];
    const upload = async (pic: { name: string }) => {
      asked.push(pic.name);
      if (pic.name.endsWith(".gif")) throw new Error("refused");
      return { id: "f1", src: "https://store/f1" };
    };
    const out = await attachPictures(doc, pictures, upload);
    expect(asked.sort()).toEqual(["image1.png", "image2.gif"]);
    expect(out.failed).toBe(1);
    expect(out.doc.toJSON().content.map((n: JSONContent) => (n.type === "image" ? [n.attrs!.src, n.attrs!.fileId] : n.type))).toEqual([
      "paragraph",
      ["https://store/f1", "f1"],
      "paragraph",
      ["https://store/f1", "f1"],
    ]);
  });

  it("finds the pictures of a Word package", async () => {
    const content = [p(t("before")), { type: "image", attrs: { src: "", fileId: "f1" } }];
    const docx = await toDocx({ type: "doc", content }, async () => ({ data: PNG, type: "png", width: 10, height: 10 }));
    const { doc, pictures } = await readDocumentFile(schema, new NodeFile([docx], "pic.docx") as unknown as File);
    expect(doc.toJSON().content.map((n: JSONContent) => n.type)).toContain("image");
    expect(pictures).toHaveLength(1);
    expect(pictures[0]!.bytes).toEqual(PNG);
  });

  it("converts a Word package and inspects it", async () => {
    const docx = await toDocx({ type: "doc", content: [h(1, "Title"), { type: "bulletList", content: [li(p(t("point")))] }] }, async () => null);
    const file = new NodeFile([docx], "in.docx") as unknown as File;
    const { doc, report } = await readDocumentFile(schema, file);
    expect(doc.toJSON().content).toEqual([h(1, "Title"), { type: "bulletList", content: [li(p(t("point")))] }]);
    expect(report!.preserved).toContain("Document body");
    expect(report!.unsupported).toEqual([]);
  });
});
