// Reading a file into the document: a Word package is checked, inspected and converted to HTML,
// then read with the editor's schema (what it does not know is dropped); any other file is text,
// one paragraph per line.
import { DOMParser as PMDOMParser, type Node as PMNode, type Schema } from "@tiptap/pm/model";
import { inspectPackage, type InspectionReport } from "./inspect";
import { loadFflate, loadMammoth } from "@/files/format-libs";
import { checkSize, scanPackage } from "./package-scan";
import { extensionOf } from "./shared";

export interface ReadDocument {
  doc: PMNode;
  report: InspectionReport | null;
}

export function textToDoc(schema: Schema, text: string): PMNode {
  const lines = text.split(/\r?\n/);
  return schema.node("doc", null, lines.map((line) => schema.node("paragraph", null, line ? schema.text(line) : undefined)));
}

export function htmlToDoc(schema: Schema, html: string): PMNode {
  // Parsed into an inert document; pictures are not carried over (their bytes would sit in the shared text).
  const dom = new DOMParser().parseFromString(html, "text/html");
  for (const img of Array.from(dom.querySelectorAll("img"))) img.remove();
  return PMDOMParser.fromSchema(schema).parse(dom.body);
}

export async function readDocumentFile(schema: Schema, file: File): Promise<ReadDocument> {
  checkSize(file);
  if (extensionOf(file.name) !== "docx") return { doc: textToDoc(schema, await file.text()), report: null };
  const started = performance.now();
  const bytes = new Uint8Array(await file.arrayBuffer());
  const entries = await scanPackage(file.name, bytes);
  const { unzipSync, strFromU8 } = await loadFflate();
  const body = unzipSync(bytes, { filter: (f) => f.name === "word/document.xml" })["word/document.xml"];
  const report = inspectPackage("docx", file.size, entries.map((e) => e.name), body ? strFromU8(body) : "", started);
  const mammoth = await loadMammoth();
  // The browser build reads `arrayBuffer`; the Node build (tests) reads `buffer`.
  const input = { arrayBuffer: bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength) as ArrayBuffer, buffer: bytes };
  const { value } = await mammoth.convertToHtml(input as { arrayBuffer: ArrayBuffer });
  return { doc: htmlToDoc(schema, value), report };
}
