// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import { File as NodeFile } from "node:buffer";
import { strToU8, zipSync } from "fflate";

// What the import does, in the order it does it.
const steps: string[] = [];
vi.mock("@/desktop/upload", () => ({
  uploadFile: vi.fn(async (file: File) => {
    steps.push(`upload ${file.name}`);
    if (file.name === "refused.png") throw new Error("refused");
    return { id: `id-${file.name}` };
  }),
}));
vi.mock("@/api/client", () => ({ apiRequest: vi.fn(async (path: string, init: { method: string }) => void steps.push(`${init.method} ${path}`)) }));
vi.mock("@/store/toasts", () => ({ toast: { success: vi.fn(), info: vi.fn(), error: vi.fn() } }));

const { importDeckFile } = await import("./deck-conversions");

const NS =
  'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships" xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"';
const pic = (rid: string) =>
  `<p:pic><p:blipFill><a:blip r:embed="${rid}"/></p:blipFill><p:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="1270000" cy="1270000"/></a:xfrm></p:spPr></p:pic>`;
const IMG = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image";
const deck = () =>
  zipSync({
    "ppt/presentation.xml": strToU8("<p/>"),
    "ppt/slides/slide1.xml": strToU8(`<p:sld ${NS}><p:cSld><p:spTree>${pic("r1")}${pic("r2")}</p:spTree></p:cSld></p:sld>`),
    "ppt/slides/_rels/slide1.xml.rels": strToU8(
      `<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="r1" Type="${IMG}" Target="../media/kept.png"/><Relationship Id="r2" Type="${IMG}" Target="../media/refused.png"/></Relationships>`,
    ),
    "ppt/media/kept.png": new Uint8Array([1]),
    "ppt/media/refused.png": new Uint8Array([2]),
  });
const target = { id: "doc1", title: () => "Deck", meta: () => ({ page: 1 }) };
const file = (name: string, bytes: Uint8Array) => new NodeFile([bytes as Uint8Array<ArrayBuffer>], name) as unknown as File;

describe("presentation import order", () => {
  beforeEach(() => void (steps.length = 0));

  it("keeps the source, then stores the pictures, then replaces the deck once", async () => {
    const replaceAll = vi.fn((slides: unknown[]) => void steps.push(`replace ${JSON.stringify(slides)}`));
    await importDeckFile(target, file("talk.pptx", deck()), replaceAll);
    const replaced = JSON.stringify([{ bg: "#ffffff", elements: [{ type: "image", x: 0, y: 0, w: 100, h: 100, fileId: "id-kept.png" }] }]);
    expect(steps.slice(0, 2)).toEqual(["upload talk.pptx", "PATCH /office/documents/doc1"]);
    expect(steps.slice(2, 4).sort()).toEqual(["upload kept.png", "upload refused.png"]);
    expect(steps.slice(4)).toEqual([`replace ${replaced}`]);
  });

  it("an unreadable package uploads, records and replaces nothing", async () => {
    const replaceAll = vi.fn();
    await expect(importDeckFile(target, file("broken.pptx", strToU8("not a zip")), replaceAll)).rejects.toThrow("broken.pptx isn't a readable package");
    expect(steps).toEqual([]);
    expect(replaceAll).not.toHaveBeenCalled();
  });
});
