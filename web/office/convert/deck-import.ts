// Reading a presentation package by hand from its XML, in memory: the slides come back with their
// pictures still as bytes, so nothing is uploaded before the import is sure to go ahead.
import { FONTS, SLIDE_H, SLIDE_W, type ElementFields } from "../slides/deck/model";
import type { SlideData } from "../slides/deck/ops";
import { loadFflate } from "@/files/format-libs";
import { parsePackageXml } from "./xml-part";

export const MAX_SLIDES = 100;
/** The page size when the package does not give its own. */
const EMU_W = 12192000;
const EMU_H = 6858000;
type Page = { cx: number; cy: number };
const REL_NS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

/** A picture found in the package, uploaded only once the import goes ahead. */
export interface PackagePicture {
  path: string;
  name: string;
  data: Uint8Array;
}

/** An element, or a picture waiting for its stored file id. */
export type ReadElement = { fields: ElementFields; picture?: PackagePicture };
export interface ReadSlide {
  bg: string;
  elements: ReadElement[];
}

/** The slide part names in slide-number order, at most the first hundred. */
export function slidePartNames(paths: string[]): string[] {
  return paths
    .map((p) => ({ p, n: /^ppt\/slides\/slide(\d+)\.xml$/.exec(p)?.[1] }))
    .filter((x): x is { p: string; n: string } => x.n !== undefined)
    .sort((a, b) => Number(a.n) - Number(b.n))
    .slice(0, MAX_SLIDES)
    .map((x) => x.p);
}

const children = (el: Element, local?: string) => Array.from(el.children).filter((c) => !local || c.localName === local);
const descendants = (el: Element | Document, local: string) => Array.from(el.getElementsByTagNameNS("*", local));
const firstDesc = (el: Element | Document, local: string, ok: (e: Element) => boolean = () => true) => descendants(el, local).find(ok);

/** "a/b/../c.png" against a folder, or null when it leaves the package. */
export function resolveInPackage(folder: string, target: string): string | null {
  if (/^[a-z][a-z0-9+.-]*:/i.test(target)) return null;
  const parts = target.startsWith("/") ? [] : folder.split("/").filter(Boolean);
  for (const seg of target.split("/")) {
    if (!seg || seg === ".") continue;
    if (seg === "..") {
      if (!parts.length) return null;
      parts.pop();
    } else parts.push(seg);
  }
  return parts.join("/");
}

/** Image and media relationships of a slide, by id, resolved inside the package only. */
function relationships(files: Record<string, Uint8Array>, part: string, text: (b: Uint8Array) => string): Map<string, string> {
  const folder = part.slice(0, part.lastIndexOf("/"));
  const relsPath = `${folder}/_rels/${part.slice(folder.length + 1)}.rels`;
  const out = new Map<string, string>();
  const raw = files[relsPath];
  const doc = raw && parsePackageXml(text(raw));
  if (!doc) return out;
  for (const rel of descendants(doc, "Relationship")) {
    const type = rel.getAttribute("Type") ?? "";
    if (!/image|media/i.test(type) || rel.getAttribute("TargetMode") === "External") continue;
    const path = resolveInPackage(folder, rel.getAttribute("Target") ?? "");
    if (path && rel.getAttribute("Id")) out.set(rel.getAttribute("Id")!, path);
  }
  return out;
}

const solidRgb = (el: Element | undefined) => {
  const fill = el && firstDesc(el, "solidFill");
  const val = fill && firstDesc(fill, "srgbClr")?.getAttribute("val");
  return val ? `#${val}` : undefined;
};

/** The package's own slide size, so a deck written on a smaller page keeps its layout. */
function pageOf(files: Record<string, Uint8Array>, text: (b: Uint8Array) => string): Page {
  const raw = files["ppt/presentation.xml"];
  const doc = raw && parsePackageXml(text(raw));
  const size = doc ? firstDesc(doc, "sldSz") : undefined;
  const cx = Number(size?.getAttribute("cx"));
  const cy = Number(size?.getAttribute("cy"));
  return cx > 0 && cy > 0 ? { cx, cy } : { cx: EMU_W, cy: EMU_H };
}

function box(child: Element, page: Page): { x: number; y: number; w: number; h: number } | null {
  const off = firstDesc(child, "off", (e) => e.hasAttribute("x") && e.hasAttribute("y"));
  const ext = firstDesc(child, "ext", (e) => e.hasAttribute("cx") && e.hasAttribute("cy"));
  if (!off || !ext) return null;
  const n = (e: Element, a: string) => Number(e.getAttribute(a)) || 0;
  return {
    x: Math.round((n(off, "x") * SLIDE_W) / page.cx),
    y: Math.round((n(off, "y") * SLIDE_H) / page.cy),
    w: Math.max(20, Math.round((n(ext, "cx") * SLIDE_W) / page.cx)),
    h: Math.max(16, Math.round((n(ext, "cy") * SLIDE_H) / page.cy)),
  };
}

const paragraphText = (p: Element) =>
  descendants(p, "t")
    .map((t) => t.textContent ?? "")
    .join("");
const on = (v: string | null) => v === "1" || v === "true";

function table(frame: Element): ElementFields | null {
  const tbl = firstDesc(frame, "tbl");
  if (!tbl) return null;
  const rows = children(tbl, "tr").map((tr) => children(tr, "tc").map((tc) => descendants(tc, "p").map(paragraphText).join("\n")));
  if (!rows.length) return null;
  const grid = firstDesc(tbl, "tblGrid");
  const cols = Math.max(grid ? children(grid, "gridCol").length : 0, ...rows.map((r) => r.length), 1);
  const cells = rows.flatMap((r) => Array.from({ length: cols }, (_, i) => r[i] ?? ""));
  return { type: "table", rows: rows.length, cols, cells };
}

function textShape(sp: Element): ElementFields | null {
  const body = firstDesc(sp, "txBody");
  if (!body) return null;
  const paras = children(body, "p");
  const text = paras
    .map((p) => paragraphText(p).trim())
    .filter(Boolean)
    .join("\n");
  if (!text) return null;
  const runs = paras
    .flatMap((p) => descendants(p, "r"))
    .map((r) => children(r, "rPr")[0])
    .filter((r): r is Element => !!r);
  const f: ElementFields = { type: "text", text };
  const size = runs.map((r) => Number(r.getAttribute("sz"))).find((s) => s > 0);
  if (size) f.fontSize = Math.round(size / 100);
  if (runs.some((r) => on(r.getAttribute("b")))) f.bold = true;
  if (runs.some((r) => on(r.getAttribute("i")))) f.italic = true;
  const font = runs.map((r) => children(r, "latin")[0]?.getAttribute("typeface")).find((t) => (FONTS as readonly (string | null | undefined)[]).includes(t));
  if (font) f.fontFamily = font;
  const color = runs.map((r) => solidRgb(r)).find(Boolean);
  if (color) f.color = color;
  for (const p of paras) {
    const algn = children(p, "pPr")[0]?.getAttribute("algn");
    if (algn === "ctr") f.align = "center";
    else if (algn === "r") f.align = "right";
  }
  return f;
}

function shape(sp: Element): ElementFields | null {
  const spPr = children(sp, "spPr")[0];
  const geom = spPr && firstDesc(spPr, "prstGeom")?.getAttribute("prst");
  if (!spPr || (geom !== "rect" && geom !== "roundRect")) return null;
  const fill = children(spPr, "solidFill")[0];
  const fillRgb = fill && firstDesc(fill, "srgbClr")?.getAttribute("val");
  const ln = children(spPr, "ln")[0];
  const strokeRgb = ln && firstDesc(ln, "srgbClr")?.getAttribute("val");
  if (!fillRgb && !strokeRgb) return null;
  const f: ElementFields = { type: "rect" };
  if (fillRgb) f.fill = `#${fillRgb}`;
  if (strokeRgb) f.stroke = `#${strokeRgb}`;
  if (geom === "roundRect") f.radius = 16;
  return f;
}

function readSlide(doc: Document, rels: Map<string, string>, files: Record<string, Uint8Array>, page: Page): ReadSlide {
  const bgEl = firstDesc(doc, "bg");
  const bgRgb = bgEl && firstDesc(bgEl, "srgbClr")?.getAttribute("val");
  const slide: ReadSlide = { bg: bgRgb ? `#${bgRgb}` : "#ffffff", elements: [] };
  const tree = firstDesc(doc, "spTree");
  for (const child of tree ? children(tree) : []) {
    const b = box(child, page);
    if (!b) continue;
    if (child.localName === "pic") {
      const blip = firstDesc(child, "blip");
      const path = blip && rels.get(blip.getAttributeNS(REL_NS, "embed") ?? "");
      const data = path ? files[path] : undefined;
      if (!path || !data) continue;
      const name = path.slice(path.lastIndexOf("/") + 1) || "image";
      slide.elements.push({ fields: { type: "image", ...b }, picture: { path, name, data } });
    } else if (child.localName === "graphicFrame") {
      const t = table(child);
      if (t) slide.elements.push({ fields: { ...t, ...b } });
    } else if (child.localName === "sp") {
      const f = textShape(child) ?? shape(child);
      if (f) slide.elements.push({ fields: { ...f, ...b } });
    }
  }
  return slide;
}

/** Reads the slides of a package already checked by the safety scan. */
export async function readPresentation(bytes: Uint8Array): Promise<ReadSlide[]> {
  const { unzipSync, strFromU8 } = await loadFflate();
  const files = unzipSync(bytes);
  const slides: ReadSlide[] = [];
  const page = pageOf(files, strFromU8);
  for (const part of slidePartNames(Object.keys(files))) {
    const doc = parsePackageXml(strFromU8(files[part]!));
    if (!doc) continue;
    slides.push(readSlide(doc, relationships(files, part, strFromU8), files, page));
  }
  return slides;
}

/** Stores each distinct picture once; a picture that cannot be stored is left out of its slide. */
export async function attachPictures(slides: ReadSlide[], upload: (p: PackagePicture) => Promise<string | undefined>): Promise<SlideData[]> {
  const stored = new Map<string, Promise<string | undefined>>();
  const idOf = (p: PackagePicture) => {
    let id = stored.get(p.path);
    if (!id) stored.set(p.path, (id = upload(p).catch(() => undefined)));
    return id;
  };
  return Promise.all(
    slides.map(async (s) => {
      const els = await Promise.all(
        s.elements.map(async ({ fields, picture }) => {
          if (!picture) return fields;
          const fileId = await idOf(picture);
          return fileId ? { ...fields, fileId } : null;
        }),
      );
      return { bg: s.bg, elements: els.filter((e): e is ElementFields => e !== null) };
    }),
  );
}
