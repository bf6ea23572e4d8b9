// @vitest-environment jsdom
import { describe, expect, it, vi } from "vitest";
import { Blob as NodeBlob } from "node:buffer";
import { strFromU8, strToU8, unzipSync, zipSync } from "fflate";
import type { SlideData } from "../slides/deck/ops";
import { hexColour, pictureData, writePresentation } from "./deck-export";
import { attachPictures, readPresentation, resolveInPackage, type ReadSlide } from "./deck-import";

const PNG = Uint8Array.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 1, 2, 3, 4]);
const pngData = `data:image/png;base64,${btoa(String.fromCharCode(...PNG))}`;
// The test DOM's blobs have no arrayBuffer(); its FileReader reads them.
const bytesOf = (blob: Blob) =>
  new Promise<Uint8Array>((resolve, reject) => {
    const r = new FileReader();
    r.onload = () => resolve(new Uint8Array(r.result as ArrayBuffer));
    r.onerror = () => reject(r.error);
    r.readAsArrayBuffer(blob);
  });

const NS =
  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"';
const EMU_X = 12192000 / 960;
const EMU_Y = 6858000 / 540;
const xfrm = (x: number, y: number, w: number, h: number) =>
  `<a:xfrm><a:off x="${Math.round(x * EMU_X)}" y="${Math.round(y * EMU_Y)}"/><a:ext cx="${Math.round(w * EMU_X)}" cy="${Math.round(h * EMU_Y)}"/></a:xfrm>`;
const slideXml = (tree: string, bg = "") =>
  `<?xml version="1.0" encoding="UTF-8"?><p:sld ${NS}><p:cSld>${bg}<p:spTree><p:nvGrpSpPr/><p:grpSpPr/>${tree}</p:spTree></p:cSld></p:sld>`;
const textSp = (body: string, at = xfrm(10, 20, 300, 50)) =>
  `<p:sp><p:nvSpPr><p:cNvPr id="2" name="t"><a:extLst><a:ext uri="{X}"/></a:extLst></p:cNvPr></p:nvSpPr><p:spPr>${at}<a:prstGeom prst="rect"/></p:spPr><p:txBody><a:bodyPr/>${body}</p:txBody></p:sp>`;
const pkg = (files: Record<string, string | Uint8Array>) =>
  zipSync(Object.fromEntries(Object.entries(files).map(([k, v]) => [k, typeof v === "string" ? strToU8(v) : v])));
const rels = (...r: string[]) =>
  `<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">${r.join("")}</Relationships>`;

describe("presentation export", () => {
  const deck: SlideData[] = [
    {
      bg: "#1e293b",
      elements: [
        { type: "rect", x: 96, y: 54, w: 192, h: 108, fill: "#ff0000", stroke: "#00ff00", radius: 12 },
        { type: "line", x: 500, y: 300, w: -200, h: -100, arrow: "both", stroke: "#0000ff" },
        { type: "line", x: 100, y: 400, w: 300, h: 0, arrow: "start", color: "#abc" },
        { type: "text", x: 10, y: 20, w: 300, h: 60, text: "Hello", color: "#abcdef", fontSize: 32, bold: true, align: "center", fontFamily: "Georgia" },
        { type: "table", x: 100, y: 200, w: 400, h: 100, rows: 2, cols: 2, cells: ["a", "b", "c"] },
        { type: "image", x: 600, y: 100, w: 200, h: 100, fileId: "f1" },
        { type: "image", x: 600, y: 300, w: 200, h: 100, fileId: "missing" },
      ],
    },
    { elements: [] },
  ];

  it("writes colours, flips and arrowheads, and reads back through the importer", async () => {
    const blob = await writePresentation(deck, new Map([["f1", pngData]]));
    const bytes = await bytesOf(blob);
    const files = unzipSync(bytes);
    const xml = strFromU8(files["ppt/slides/slide1.xml"]!);
    const pres = strFromU8(files["ppt/presentation.xml"]!);
    expect(pres).toContain(`<p:sldSz cx="9144000" cy="5143500"`);
    expect(xml).toMatch(/<p:bg>.*srgbClr val="1E293B"/);
    // The reversed line is flipped both ways with arrowheads at both ends; the other only at its start.
    const lines = xml.split("<p:sp>").filter((s) => s.includes('prst="line"'));
    expect(lines).toHaveLength(2);
    expect(lines[0]).toMatch(/flipH="1"/);
    expect(lines[0]).toMatch(/flipV="1"/);
    expect(lines[0]).toMatch(/<a:headEnd type="triangle"\/>/);
    expect(lines[0]).toMatch(/<a:tailEnd type="triangle"\/>/);
    expect(lines[0]).toContain('val="0000FF"');
    expect(lines[1]).not.toMatch(/flip[HV]="1"/);
    expect(lines[1]).toMatch(/<a:headEnd type="triangle"\/>/);
    expect(lines[1]).not.toMatch(/tailEnd type="triangle"/);
    expect(lines[1]).toContain('val="AABBCC"');
    expect(xml).toContain('prst="roundRect"');
    expect(xml).not.toMatch(/srgbClr val="[0-9A-F]*[a-f][0-9a-fA-F]*"/);

    const [first, second] = await readPresentation(bytes);
    expect(second).toEqual({ bg: "#FFFFFF", elements: [] });
    expect(first!.bg).toBe("#1E293B");
    const byType = (t: string) => first!.elements.filter((e) => e.fields.type === t).map((e) => e.fields);
    expect(byType("rect")).toEqual([{ type: "rect", x: 96, y: 54, w: 192, h: 108, fill: "#FF0000", stroke: "#00FF00", radius: 16 }]);
    expect(byType("text")).toEqual([
      { type: "text", x: 10, y: 20, w: 300, h: 60, text: "Hello", color: "#ABCDEF", fontSize: 24, bold: true, align: "center", fontFamily: "Georgia" },
    ]);
    expect(byType("table")).toEqual([{ type: "table", x: 100, y: 200, w: 400, h: 100, rows: 2, cols: 2, cells: ["a", "b", "c", ""] }]);
    // Only the picture that could be read is written, with its bytes.
    const pics = first!.elements.filter((e) => e.picture);
    expect(pics).toHaveLength(1);
    expect(pics[0]!.fields).toMatchObject({ type: "image", x: 600, y: 100, w: 200, h: 100 });
    expect(pics[0]!.picture!.data).toEqual(PNG);
  });

  it("fetches each picture once and leaves out the ones that fail", async () => {
    const fetchBlob = vi.fn(async (id: string) => {
      if (id === "bad") throw new Error("gone");
      return new NodeBlob([PNG], { type: id === "typeless" ? "" : "image/png" }) as unknown as Blob;
    });
    const slides: SlideData[] = [
      {
        elements: [
          { type: "image", fileId: "a" },
          { type: "image", fileId: "bad" },
        ],
      },
      {
        elements: [
          { type: "image", fileId: "a" },
          { type: "image", fileId: "typeless" },
        ],
      },
    ];
    const out = await pictureData(slides, fetchBlob);
    expect(fetchBlob.mock.calls.map((c) => c[0]).sort()).toEqual(["a", "bad", "typeless"]);
    expect([...out.keys()].sort()).toEqual(["a", "typeless"]);
    expect(out.get("a")).toBe(pngData);
    expect(out.get("typeless")).toMatch(/^data:application\/octet-stream;base64,/);
  });

  it.each([
    ["#abcdef", "ABCDEF"],
    ["#ABC", "AABBCC"],
    ["red", "FFFFFF"],
    [undefined, "FFFFFF"],
  ])("colour %s is written as %s", (c, out) => expect(hexColour(c, "FFFFFF")).toBe(out));
});

describe("presentation import", () => {
  it("reads the first hundred slides in slide-number order", async () => {
    const files: Record<string, string> = { "ppt/presentation.xml": "<p/>" };
    for (let n = 120; n >= 1; n--) files[`ppt/slides/slide${n}.xml`] = slideXml(textSp(`<a:p><a:r><a:t>S${n}</a:t></a:r></a:p>`));
    const slides = await readPresentation(pkg(files));
    const texts = slides.map((s) => s.elements[0]?.fields.text);
    expect(texts).toEqual(Array.from({ length: 100 }, (_, i) => `S${i + 1}`));
  });

  it("reads text shapes, tables, rectangles and backgrounds", async () => {
    const tree = [
      // No size on any run: no font size; bold as "true"; the last paragraph with an alignment wins.
      textSp(
        `<a:p><a:pPr algn="ctr"/><a:r><a:rPr b="true"><a:latin typeface="Comic Sans"/></a:rPr><a:t> one </a:t></a:r></a:p><a:p><a:r><a:t>  </a:t></a:r></a:p>` +
          `<a:p><a:pPr algn="r"/><a:r><a:rPr i="1"><a:solidFill><a:srgbClr val="112233"/></a:solidFill><a:latin typeface="Verdana"/></a:rPr><a:t>two</a:t></a:r></a:p>`,
      ),
      // Too small: grown to the least size.
      textSp(`<a:p><a:r><a:rPr sz="0"/><a:t>tiny</a:t></a:r><a:r><a:rPr sz="1850"/><a:t>!</a:t></a:r></a:p>`, xfrm(0, 0, 5, 5)),
      // No offset and extent: skipped.
      `<p:sp><p:spPr/><p:txBody><a:p><a:r><a:t>nowhere</a:t></a:r></a:p></p:txBody></p:sp>`,
      `<p:graphicFrame><p:xfrm><a:off x="0" y="0"/><a:ext cx="1219200" cy="685800"/></p:xfrm><a:graphic><a:graphicData><a:tbl><a:tblGrid><a:gridCol/><a:gridCol/><a:gridCol/></a:tblGrid>` +
        `<a:tr><a:tc><a:txBody><a:p><a:r><a:t>x</a:t></a:r></a:p><a:p><a:r><a:t>y</a:t></a:r></a:p></a:txBody></a:tc></a:tr>` +
        `<a:tr><a:tc/><a:tc/><a:tc/><a:tc><a:txBody><a:p><a:r><a:t>wide</a:t></a:r></a:p></a:txBody></a:tc></a:tr></a:tbl></a:graphicData></a:graphic></p:graphicFrame>`,
      `<p:graphicFrame><p:xfrm><a:off x="0" y="0"/><a:ext cx="1219200" cy="685800"/></p:xfrm><a:graphic><a:graphicData><a:tbl/></a:graphicData></a:graphic></p:graphicFrame>`,
      `<p:sp><p:spPr>${xfrm(1, 2, 30, 40)}<a:prstGeom prst="roundRect"/><a:ln><a:solidFill><a:srgbClr val="0000AA"/></a:solidFill></a:ln><a:solidFill><a:srgbClr val="00AA00"/></a:solidFill></p:spPr></p:sp>`,
      `<p:sp><p:spPr>${xfrm(1, 2, 30, 40)}<a:prstGeom prst="rect"/><a:ln><a:solidFill><a:srgbClr val="0000AA"/></a:solidFill></a:ln></p:spPr></p:sp>`,
      `<p:sp><p:spPr>${xfrm(1, 2, 30, 40)}<a:prstGeom prst="rect"/></p:spPr></p:sp>`,
      `<p:sp><p:spPr>${xfrm(1, 2, 30, 40)}<a:prstGeom prst="ellipse"/><a:solidFill><a:srgbClr val="00AA00"/></a:solidFill></p:spPr></p:sp>`,
      `<p:cxnSp><p:spPr>${xfrm(1, 2, 30, 40)}</p:spPr></p:cxnSp>`,
    ].join("");
    const [slide] = await readPresentation(
      pkg({ "ppt/slides/slide1.xml": slideXml(tree, `<p:bg><p:bgPr><a:solidFill><a:srgbClr val="FFEE00"/></a:solidFill></p:bgPr></p:bg>`) }),
    );
    expect(slide!.bg).toBe("#FFEE00");
    expect(slide!.elements.map((e) => e.fields)).toEqual([
      { type: "text", text: "one\ntwo", bold: true, italic: true, fontFamily: "Verdana", color: "#112233", align: "right", x: 10, y: 20, w: 300, h: 50 },
      { type: "text", text: "tiny!", fontSize: 19, x: 0, y: 0, w: 20, h: 16 },
      { type: "table", rows: 2, cols: 4, cells: ["x\ny", "", "", "", "", "", "", "wide"], x: 0, y: 0, w: 96, h: 54 },
      { type: "rect", fill: "#00AA00", stroke: "#0000AA", radius: 16, x: 1, y: 2, w: 30, h: 40 },
      { type: "rect", stroke: "#0000AA", x: 1, y: 2, w: 30, h: 40 },
    ]);
  });

  it("skips slides that do not parse and pictures outside the package", async () => {
    const pic = (rid: string, x: number) => `<p:pic><p:blipFill><a:blip r:embed="${rid}"/></p:blipFill><p:spPr>${xfrm(x, 0, 100, 50)}</p:spPr></p:pic>`;
    const slides = await readPresentation(
      pkg({
        "ppt/slides/slide1.xml": slideXml(pic("rIn", 0) + pic("rOut", 100) + pic("rWeb", 200) + pic("rLink", 300) + pic("rGone", 400)),
        "ppt/slides/_rels/slide1.xml.rels": rels(
          `<Relationship Id="rIn" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/image1.png"/>`,
          `<Relationship Id="rOut" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../../../../secret.png"/>`,
          `<Relationship Id="rWeb" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="https://example.com/a.png" TargetMode="External"/>`,
          `<Relationship Id="rLink" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink" Target="../media/image1.png"/>`,
          `<Relationship Id="rGone" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/image" Target="../media/none.png"/>`,
        ),
        "ppt/media/image1.png": PNG,
        "ppt/slides/slide2.xml": "<p:sld><unclosed></p:sld>",
        // A document type declaration is refused before parsing (its entities could expand without bound).
        "ppt/slides/slide4.xml": `<!DOCTYPE p:sld [<!ENTITY a "lol"><!ENTITY b "&a;&a;">]>${slideXml(textSp(`<a:p><a:r><a:t>&b;</a:t></a:r></a:p>`))}`,
        "ppt/slides/slide3.xml": slideXml(textSp(`<a:p><a:r><a:t>last</a:t></a:r></a:p>`)),
      }),
    );
    expect(slides).toHaveLength(2);
    expect(slides[0]!.elements).toEqual([
      { fields: { type: "image", x: 0, y: 0, w: 100, h: 50 }, picture: { path: "ppt/media/image1.png", name: "image1.png", data: PNG } },
    ]);
    expect(slides[1]!.elements[0]!.fields.text).toBe("last");
  });

  it.each([
    ["ppt/slides", "../media/a.png", "ppt/media/a.png"],
    ["ppt/slides", "/ppt/media/a.png", "ppt/media/a.png"],
    ["ppt/slides", "../../../a.png", null],
    ["ppt/slides", "file:///etc/passwd", null],
  ])("from %s, %s resolves to %s", (folder, target, out) => expect(resolveInPackage(folder, target)).toBe(out));

  it("stores each picture once and leaves out the ones that fail to store", async () => {
    const picture = (path: string) => ({ path, name: path.split("/").pop()!, data: PNG });
    const read: ReadSlide[] = [
      { bg: "#ffffff", elements: [{ fields: { type: "image" }, picture: picture("ppt/media/a.png") }, { fields: { type: "text", text: "t" } }] },
      {
        bg: "#000000",
        elements: [
          { fields: { type: "image" }, picture: picture("ppt/media/a.png") },
          { fields: { type: "image" }, picture: picture("ppt/media/b.png") },
        ],
      },
    ];
    const upload = vi.fn(async (p: { path: string }) => (p.path.endsWith("a.png") ? "file-a" : Promise.reject(new Error("refused"))));
    const out = await attachPictures(read, upload);
    expect(upload.mock.calls.map((c) => c[0].path).sort()).toEqual(["ppt/media/a.png", "ppt/media/b.png"]);
    expect(out).toEqual([
      {
        bg: "#ffffff",
        elements: [
          { type: "image", fileId: "file-a" },
          { type: "text", text: "t" },
        ],
      },
      { bg: "#000000", elements: [{ type: "image", fileId: "file-a" }] },
    ]);
  });
});
