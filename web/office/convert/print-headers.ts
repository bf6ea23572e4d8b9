// Which sheets of a legacy or OpenDocument workbook print a header or footer. The general
// spreadsheet library drops them, so they are read from the file itself: the HEADER and FOOTER
// records of each sheet's substream in a binary workbook, the master page each table uses in an
// OpenDocument package.
import { loadFflate, loadSheetJs } from "@/files/format-libs";
import { parsePackageXml } from "./xml-part";

const BOF = 0x0809;
const EOF = 0x000a;
const BOUNDSHEET = 0x0085;
const HEADER = 0x0014;
const FOOTER = 0x0015;
const BIFF8 = 0x0600;

export interface PrintedSheet {
  name: string;
  /** Prints a header or a footer with something in it. */
  headed: boolean;
}

/** The file's sheets in order; empty when the file cannot be read for them. */
export async function printHeadersBySheet(ext: string, bytes: Uint8Array): Promise<PrintedSheet[]> {
  try {
    if (ext === "xls") return await fromBinaryWorkbook(bytes);
    if (ext === "ods") return await fromOpenDocument(bytes);
  } catch {
    // A file the library could read but this scan cannot simply reports no headers.
  }
  return [];
}

// ---- binary workbooks ----

async function fromBinaryWorkbook(bytes: Uint8Array): Promise<PrintedSheet[]> {
  const X = await loadSheetJs();
  const cfb = X.CFB.read(bytes, { type: "array" });
  const entry = X.CFB.find(cfb, "Workbook") ?? X.CFB.find(cfb, "Book");
  const content = entry?.content as Uint8Array | number[] | undefined;
  return content ? headedSheetsOfStream(content instanceof Uint8Array ? content : Uint8Array.from(content)) : [];
}

/** Walks the workbook stream: the sheet list from the globals, then each sheet's own substream. */
function headedSheetsOfStream(stream: Uint8Array): PrintedSheet[] {
  const view = new DataView(stream.buffer, stream.byteOffset, stream.byteLength);
  const record = (at: number) => (at + 4 <= stream.length ? { type: view.getUint16(at, true), len: view.getUint16(at + 2, true), body: at + 4 } : null);
  const first = record(0);
  if (!first || first.type !== BOF || first.len < 2) return [];
  const biff8 = view.getUint16(4, true) === BIFF8;
  const sheets: { name: string; at: number }[] = [];
  for (let r = record(0); r; r = record(r.body + r.len)) {
    if (r.type === EOF) break;
    if (r.type === BOUNDSHEET && r.len >= 8) sheets.push({ name: sheetName(stream, view, r.body + 6, biff8), at: view.getUint32(r.body, true) });
  }
  return sheets.map((sheet) => ({ name: sheet.name, headed: substreamHasHeader(record, view, sheet.at) }));
}

function substreamHasHeader(record: (at: number) => { type: number; len: number; body: number } | null, view: DataView, start: number): boolean {
  let depth = 0;
  for (let at = start, r = record(at); r; at = r.body + r.len, r = record(at)) {
    if (r.type === BOF) depth++;
    else if (r.type === EOF && --depth <= 0) return false;
    // Only the sheet's own records, not those of a chart embedded in it; an empty record means none.
    else if (depth === 1 && (r.type === HEADER || r.type === FOOTER) && r.len > 0 && view.getUint8(r.body) + (r.len > 1 ? view.getUint8(r.body + 1) : 0) > 0)
      return true;
  }
  return false;
}

/** The sheet name of a BOUNDSHEET record: an 8-bit count, then 8-bit or (BIFF8, when flagged) 16-bit characters. */
function sheetName(stream: Uint8Array, view: DataView, at: number, biff8: boolean): string {
  const count = view.getUint8(at);
  if (!biff8) return latin1(stream.subarray(at + 1, at + 1 + count));
  const wide = (view.getUint8(at + 1) & 1) === 1;
  const from = at + 2;
  if (!wide) return latin1(stream.subarray(from, from + count));
  let s = "";
  for (let i = 0; i < count; i++) s += String.fromCharCode(view.getUint16(from + 2 * i, true));
  return s;
}

const latin1 = (b: Uint8Array) => String.fromCharCode(...b);

// ---- OpenDocument packages ----

const MASTER_DEFAULT = "Default";

async function fromOpenDocument(bytes: Uint8Array): Promise<PrintedSheet[]> {
  const { unzipSync, strFromU8 } = await loadFflate();
  const files = unzipSync(bytes, { filter: (f) => f.name === "content.xml" || f.name === "styles.xml" });
  if (!files["content.xml"]) return [];
  return headedTables(strFromU8(files["content.xml"]), files["styles.xml"] ? strFromU8(files["styles.xml"]) : "");
}

/** Tables whose master page shows a header or footer with something in it. */
export function headedTables(content: string, styles: string): PrintedSheet[] {
  const headed = headedMasterPages(styles);
  // The content can be large: its start tags are read with patterns instead of a parsed tree.
  const masterOfStyle = new Map<string, string>();
  for (const tag of content.matchAll(/<style:style\b[^>]*>/g)) {
    const a = attributes(tag[0]);
    if (a["style:family"] === "table" && a["style:name"] && a["style:master-page-name"] !== undefined)
      masterOfStyle.set(a["style:name"], a["style:master-page-name"]);
  }
  return Array.from(content.matchAll(/<table:table\s[^>]*>/g), (tag) => {
    const a = attributes(tag[0]);
    const style = a["table:style-name"];
    // An empty master page name, or none, means the default page style.
    const master = (style !== undefined && masterOfStyle.get(style)) || MASTER_DEFAULT;
    return { name: a["table:name"] ?? "", headed: headed.has(master) };
  });
}

const STYLE_NS = "urn:oasis:names:tc:opendocument:xmlns:style:1.0";
const HEADER_PARTS = new Set(["header", "footer", "header-left", "footer-left", "header-first", "footer-first"]);

function headedMasterPages(styles: string): Set<string> {
  const out = new Set<string>();
  if (!styles) return out;
  const doc = parsePackageXml(styles);
  if (!doc) return out;
  for (const page of Array.from(doc.getElementsByTagNameNS(STYLE_NS, "master-page"))) {
    const shown = Array.from(page.children).some(
      (part) => part.namespaceURI === STYLE_NS && HEADER_PARTS.has(part.localName) && part.getAttributeNS(STYLE_NS, "display") !== "false" && hasContent(part),
    );
    if (shown) out.add(page.getAttributeNS(STYLE_NS, "name") ?? "");
  }
  return out;
}

// A field (sheet name, page number, date) counts as content as much as typed text does; paragraphs,
// spans, regions and blanks alone do not.
const EMPTY_PARTS = new Set(["p", "span", "s", "tab", "line-break", "region-left", "region-center", "region-right"]);
const hasContent = (part: Element): boolean =>
  (part.textContent ?? "").trim() !== "" || Array.from(part.getElementsByTagName("*")).some((e) => !EMPTY_PARTS.has(e.localName));

const ENTITIES: Record<string, string> = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };

function attributes(tag: string): Record<string, string> {
  const out: Record<string, string> = {};
  for (const m of tag.matchAll(/([\w:.-]+)\s*=\s*(?:"([^"]*)"|'([^']*)')/g)) {
    out[m[1]!] = (m[2] ?? m[3] ?? "").replace(/&(#x[0-9a-f]+|#\d+|\w+);/gi, (all, e: string) =>
      e[0] === "#" ? String.fromCodePoint(e[1] === "x" || e[1] === "X" ? parseInt(e.slice(2), 16) : Number(e.slice(1))) : (ENTITIES[e] ?? all),
    );
  }
  return out;
}
