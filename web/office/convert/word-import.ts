// Reading a file into the document: a Word package is checked, inspected and converted to HTML,
// then read with the editor's schema (what it does not know is dropped); any other file is text,
// one paragraph per line.
import type { JSONContent } from "@tiptap/core";
import { DOMParser as PMDOMParser, type Node as PMNode, type Schema } from "@tiptap/pm/model";
import { inspectPackage, type InspectionReport } from "./inspect";
import { loadFflate, loadMammoth } from "@/files/format-libs";
import { checkSize, scanPackage } from "./package-scan";
import { extensionOf } from "./shared";
import { decodeDataUrl } from "./word-pictures";

export interface ReadDocument extends ReadHtml {
  report: InspectionReport | null;
}

export function textToDoc(schema: Schema, text: string): PMNode {
  const lines = text.split(/\r?\n/);
  return schema.node(
    "doc",
    null,
    lines.map((line) => schema.node("paragraph", null, line ? schema.text(line) : undefined)),
  );
}

/** A picture found in the package, stored only once the import goes ahead. */
export interface WordPicture {
  /** The image node's `src` until the picture has a stored file. */
  key: string;
  name: string;
  bytes: Uint8Array<ArrayBuffer>;
  type: string;
}

const PICTURE_KEY = "picture:";
const PICTURE_EXT: Record<string, string> = {
  "image/png": "png",
  "image/jpeg": "jpg",
  "image/gif": "gif",
  "image/bmp": "bmp",
  "image/svg+xml": "svg",
  "image/webp": "webp",
};

export interface ReadHtml {
  doc: PMNode;
  pictures: WordPicture[];
}

export function htmlToDoc(schema: Schema, html: string): ReadHtml {
  // Parsed into an inert document. Embedded pictures leave the text as placeholders (their bytes
  // must not sit in the shared text); the same picture twice is one file.
  const dom = new DOMParser().parseFromString(html, "text/html");
  const byUrl = new Map<string, WordPicture>();
  for (const img of Array.from(dom.querySelectorAll("img"))) {
    const url = img.getAttribute("src") ?? "";
    let pic = byUrl.get(url);
    if (!pic) {
      const data = url.startsWith("data:") ? decodeDataUrl(url) : null;
      if (!data) {
        img.remove();
        continue;
      }
      const n = byUrl.size + 1;
      pic = { key: `${PICTURE_KEY}${n}`, name: `image${n}.${PICTURE_EXT[data.type] ?? "bin"}`, ...data };
      byUrl.set(url, pic);
    }
    img.setAttribute("src", pic.key);
  }
  return { doc: PMDOMParser.fromSchema(schema).parse(dom.body), pictures: [...byUrl.values()] };
}

/** Stores each picture once and points its images at the file; a picture that cannot be stored is left out. */
export async function attachPictures(
  doc: PMNode,
  pictures: WordPicture[],
  upload: (p: WordPicture) => Promise<{ id: string; src: string }>,
): Promise<{ doc: PMNode; failed: number }> {
  const stored = new Map(await Promise.all(pictures.map(async (p) => [p.key, await upload(p).catch(() => null)] as const)));
  const failed = [...stored.values()].filter((s) => s === null).length;
  if (!pictures.length) return { doc, failed };
  const json = doc.toJSON() as JSONContent;
  const walk = (node: JSONContent): JSONContent | null => {
    if (node.type === "image" && typeof node.attrs?.src === "string" && stored.has(node.attrs.src)) {
      const file = stored.get(node.attrs.src);
      return file ? { ...node, attrs: { ...node.attrs, src: file.src, fileId: file.id } } : null;
    }
    if (!node.content) return node;
    return { ...node, content: node.content.map(walk).filter((n): n is JSONContent => n !== null) };
  };
  return { doc: doc.type.schema.nodeFromJSON(walk(json)), failed };
}

export async function readDocumentFile(schema: Schema, file: File): Promise<ReadDocument> {
  checkSize(file);
  if (extensionOf(file.name) !== "docx") return { doc: textToDoc(schema, await file.text()), pictures: [], report: null };
  const started = performance.now();
  const bytes = new Uint8Array(await file.arrayBuffer());
  const entries = await scanPackage(file.name, bytes);
  const { unzipSync, strFromU8 } = await loadFflate();
  const body = unzipSync(bytes, { filter: (f) => f.name === "word/document.xml" })["word/document.xml"];
  const report = inspectPackage(
    "docx",
    file.size,
    entries.map((e) => e.name),
    body ? strFromU8(body) : "",
    started,
  );
  const mammoth = await loadMammoth();
  // The browser build reads `arrayBuffer`; the Node build (tests) reads `buffer`.
  const input = { arrayBuffer: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer, buffer: bytes };
  const { value } = await mammoth.convertToHtml(input as { arrayBuffer: ArrayBuffer });
  return { ...htmlToDoc(schema, value), report };
}
