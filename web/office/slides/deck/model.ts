// The deck as stored in the shared document: a list of slide maps, each holding a list of element
// maps. Reading fills in defaults so drawing never has to; writing is left to ops.ts.
import * as Y from "yjs";

export const LIST = "slides.list";
export const SLIDE_W = 960;
export const SLIDE_H = 540;
/** Origin of this viewer's own edits: the undo manager tracks only these. */
export const LOCAL = "slides-local";

export type ElementType = "text" | "rect" | "line" | "image" | "table";
export type Master = "blank" | "title" | "section";
export type Transition = "fade" | "slide" | "zoom";
export type Animation = "fade" | "fly-in" | "zoom";
export type Arrow = "none" | "start" | "end" | "both";
export const FONTS = ["Arial", "Georgia", "Times New Roman", "Verdana", "Courier New"] as const;

export interface SlideElement {
  id: string;
  type: ElementType;
  x: number;
  y: number;
  w: number;
  h: number;
  text: string;
  fontSize: number;
  bold: boolean;
  italic: boolean;
  fontFamily: string;
  color: string;
  align: "left" | "center" | "right";
  fill: string;
  stroke?: string;
  radius: number;
  fileId?: string;
  rot?: number;
  opacity: number;
  arrow: Arrow;
  rows: number;
  cols: number;
  cells: string[];
  groupId?: string;
  animation?: Animation;
}

export interface Slide {
  id: string;
  bg: string;
  notes: string;
  transition?: Transition;
  hidden: boolean;
  master: Master;
  elements: SlideElement[];
}

/** Raw element fields as written: any subset, a key given as null or undefined is deleted. */
export type ElementFields = Partial<Record<keyof SlideElement, unknown>>;

export function newId(): string {
  const c = globalThis.crypto as Crypto | undefined;
  if (c && typeof c.randomUUID === "function") return c.randomUUID();
  return `${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

export const slideList = (doc: Y.Doc) => doc.getArray<Y.Map<unknown>>(LIST);

// An entry stored without an id reads with the same made-up one every time it is drawn.
const madeIds = new WeakMap<object, string>();
function idOf(m: Y.Map<unknown>): string {
  const v = m.get("id");
  if (typeof v === "string" && v) return v;
  let made = madeIds.get(m);
  if (!made) madeIds.set(m, (made = newId()));
  return made;
}

const num = (v: unknown, d: number) => (typeof v === "number" && Number.isFinite(v) ? v : d);
const str = (v: unknown, d: string) => (typeof v === "string" ? v : d);
const TYPES: ElementType[] = ["text", "rect", "line", "image", "table"];
const ARROWS: Arrow[] = ["none", "start", "end", "both"];

export function readElementFields(f: Record<string, unknown>, id: string): SlideElement {
  const type = TYPES.includes(f.type as ElementType) ? (f.type as ElementType) : "text";
  const color = str(f.color, "#111827");
  const rows = Math.max(1, Math.round(num(f.rows, 3)));
  const cols = Math.max(1, Math.round(num(f.cols, 3)));
  const cells = Array.isArray(f.cells) ? f.cells.map((c) => (typeof c === "string" ? c : "")) : [];
  const rot = num(f.rot, 0);
  return {
    id,
    type,
    x: num(f.x, 0),
    y: num(f.y, 0),
    w: num(f.w, 100),
    h: num(f.h, 40),
    text: str(f.text, ""),
    fontSize: num(f.fontSize, type === "table" ? 16 : 24),
    bold: f.bold === true,
    italic: f.italic === true,
    fontFamily: (FONTS as readonly string[]).includes(f.fontFamily as string) ? (f.fontFamily as string) : "Arial",
    color,
    align: f.align === "center" || f.align === "right" ? f.align : "left",
    fill: str(f.fill, "#e5e7eb"),
    stroke:
      typeof f.stroke === "string" ? f.stroke : type === "line" ? (typeof f.color === "string" ? color : "#374151") : type === "table" ? "#d1d5db" : undefined,
    radius: num(f.radius, 0),
    fileId: typeof f.fileId === "string" ? f.fileId : undefined,
    rot: rot ? rot : undefined,
    opacity: Math.min(1, Math.max(0, num(f.opacity, 1))),
    arrow: ARROWS.includes(f.arrow as Arrow) ? (f.arrow as Arrow) : "none",
    rows,
    cols,
    cells,
    groupId: typeof f.groupId === "string" && f.groupId ? f.groupId : undefined,
    animation: f.animation === "fade" || f.animation === "fly-in" || f.animation === "zoom" ? f.animation : undefined,
  };
}

export function readElement(m: Y.Map<unknown>): SlideElement {
  return readElementFields(m.toJSON() as Record<string, unknown>, idOf(m));
}

export function readSlide(m: Y.Map<unknown>): Slide {
  const els = m.get("elements");
  const t = m.get("transition");
  const master = m.get("master");
  return {
    id: idOf(m),
    bg: str(m.get("bg"), "#ffffff"),
    notes: str(m.get("notes"), ""),
    transition: t === "fade" || t === "slide" || t === "zoom" ? t : undefined,
    hidden: m.get("hidden") === true,
    master: master === "title" || master === "section" ? master : "blank",
    elements: els instanceof Y.Array ? (els.toArray() as Y.Map<unknown>[]).filter((e) => e instanceof Y.Map).map(readElement) : [],
  };
}

export function readDeck(doc: Y.Doc): Slide[] {
  return slideList(doc)
    .toArray()
    .filter((m) => m instanceof Y.Map)
    .map(readSlide);
}

/**
 * Reads the deck again after changes, re-reading only the slides the changes touched: unchanged
 * slides keep their objects, so their drawings need not be redone.
 */
export class DeckReader {
  private cache = new WeakMap<Y.Map<unknown>, Slide>();
  constructor(private doc: Y.Doc) {}
  /** Forgets the slides under the changed types. */
  touched(events: Y.YEvent<Y.AbstractType<unknown>>[]) {
    const list = slideList(this.doc);
    for (const ev of events) {
      let t: Y.AbstractType<unknown> | null = ev.target;
      while (t && t.parent !== list && t !== list) t = t.parent as Y.AbstractType<unknown> | null;
      if (t && t !== list) this.cache.delete(t as Y.Map<unknown>);
    }
  }
  read(): Slide[] {
    return slideList(this.doc)
      .toArray()
      .filter((m) => m instanceof Y.Map)
      .map((m) => {
        let s = this.cache.get(m);
        if (!s) this.cache.set(m, (s = readSlide(m)));
        return s;
      });
  }
}

/** The cell texts padded (or cut) to rows × cols. */
export function cellsOf(el: Pick<SlideElement, "rows" | "cols" | "cells">): string[] {
  return Array.from({ length: el.rows * el.cols }, (_, i) => el.cells[i] ?? "");
}
