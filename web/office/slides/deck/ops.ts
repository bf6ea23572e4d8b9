// Every change to the deck, each one transaction on the shared document. An index or element id a
// peer has meanwhile removed makes the operation do nothing.
import * as Y from "yjs";
import { alignBoxes, distributeBoxes, normaliseRotation, type AlignKind, type Box } from "./geometry";
import { LAYOUTS, SEED, THEMES, type LayoutKey, type ThemeKey } from "./layouts";
import { LOCAL, newId, readElement, readSlide, slideList, cellsOf, type ElementFields, type Slide } from "./model";

type YMap = Y.Map<unknown>;

const act = <T>(doc: Y.Doc, fn: () => T): T => {
  let out!: T;
  doc.transact(() => void (out = fn()), LOCAL);
  return out;
};
const slideAt = (doc: Y.Doc, i: number): YMap | null => {
  const list = slideList(doc);
  return Number.isInteger(i) && i >= 0 && i < list.length ? (list.get(i) as YMap) : null;
};
function elementsOf(slide: YMap): Y.Array<YMap> {
  let els = slide.get("elements");
  if (!(els instanceof Y.Array)) slide.set("elements", (els = new Y.Array<YMap>()));
  return els as Y.Array<YMap>;
}
const findIndex = (els: Y.Array<YMap>, id: string) => els.toArray().findIndex((m) => readElement(m).id === id);

function elementMap(f: ElementFields, id = newId()): YMap {
  const m = new Y.Map<unknown>();
  for (const [k, v] of Object.entries(f)) if (v !== undefined && v !== null && k !== "id") m.set(k, Array.isArray(v) ? [...v] : v);
  m.set("id", typeof f.id === "string" && f.id ? f.id : id);
  return m;
}

/** A slide as plain data, with or without its ids. */
export interface SlideData {
  id?: string;
  bg?: string;
  notes?: string;
  transition?: string;
  hidden?: boolean;
  master?: string;
  elements?: ElementFields[];
}

function slideMap(s: SlideData, id = newId()): YMap {
  const m = new Y.Map<unknown>();
  m.set("id", s.id || id);
  m.set("bg", s.bg ?? "#ffffff");
  for (const k of ["notes", "transition", "master"] as const) if (typeof s[k] === "string" && s[k]) m.set(k, s[k]);
  if (s.hidden) m.set("hidden", true);
  const els = new Y.Array<YMap>();
  els.push((s.elements ?? []).map((e) => elementMap(e)));
  m.set("elements", els);
  return m;
}
/** A stored slide as plain data, every key as written (ids included). */
export function slideData(m: YMap): SlideData {
  const json = m.toJSON() as SlideData;
  const s = readSlide(m);
  return {
    ...json,
    id: s.id,
    elements: s.elements.length
      ? elementsOf(m)
          .toArray()
          .map((e) => ({ ...(e.toJSON() as ElementFields), id: readElement(e).id }))
      : [],
  };
}

/** Copies with new ids; each old group gets one new group id, so copied groups stay groups of their own. */
export function copyElements(els: ElementFields[], offset: number): ElementFields[] {
  const groups = new Map<string, string>();
  return els.map((e) => {
    const c: ElementFields = { ...e, id: newId() };
    if (typeof e.groupId === "string" && e.groupId) {
      if (!groups.has(e.groupId)) groups.set(e.groupId, newId());
      c.groupId = groups.get(e.groupId);
    }
    if (offset) {
      c.x = (typeof e.x === "number" ? e.x : 0) + offset;
      c.y = (typeof e.y === "number" ? e.y : 0) + offset;
    }
    return c;
  });
}
const freshSlide = (s: SlideData): SlideData => ({ ...s, id: newId(), elements: copyElements(s.elements ?? [], 0) });

// ---- Slides ----

/** Only after the first sync with the room: an empty list then really is a new deck. */
export function seed(doc: Y.Doc, canWrite: boolean): boolean {
  if (!canWrite || slideList(doc).length) return false;
  return act(doc, () => {
    if (slideList(doc).length) return false;
    slideList(doc).push([slideMap({ elements: SEED })]);
    return true;
  });
}

export async function seedWhenSynced(doc: Y.Doc, firstSync: Promise<void>, canWrite: () => boolean): Promise<boolean> {
  await firstSync;
  return seed(doc, canWrite());
}

export function replaceAll(doc: Y.Doc, slides: SlideData[]): void {
  act(doc, () => {
    const list = slideList(doc);
    list.delete(0, list.length);
    list.push(slides.map((s) => slideMap({ ...s, id: undefined })));
  });
}

/**
 * Moves one slide: that slide is deleted and a deep copy with the same slide and element ids is
 * inserted at the target. Other slides are left alone, so peers' edits to them survive.
 */
export function moveSlide(doc: Y.Doc, from: number, to: number): number {
  const list = slideList(doc);
  if (from === to || !slideAt(doc, from) || !slideAt(doc, to)) return from;
  return act(doc, () => {
    const copy = slideMap(slideData(list.get(from) as YMap));
    list.delete(from, 1);
    list.insert(to, [copy]);
    return to;
  });
}

/**
 * Two peers moving the same slide at once each insert a copy with its id. Every peer keeps the first
 * in list order and deletes the later ones, so all converge on the same choice.
 */
export function dropDuplicateSlides(doc: Y.Doc): number {
  const list = slideList(doc);
  const seen = new Set<string>();
  const later: number[] = [];
  list.toArray().forEach((m, i) => {
    const id = m instanceof Y.Map ? m.get("id") : undefined;
    if (typeof id !== "string" || !id) return;
    if (seen.has(id)) later.push(i);
    seen.add(id);
  });
  if (later.length) doc.transact(() => later.reverse().forEach((i) => list.delete(i, 1)), "slides-dedupe");
  return later.length;
}

/** Watches the list and drops duplicates whenever a change shows them. */
export function watchDuplicates(doc: Y.Doc): () => void {
  const list = slideList(doc);
  const check = () => void dropDuplicateSlides(doc);
  list.observe(check);
  check();
  return () => list.unobserve(check);
}

function insertSlide(doc: Y.Doc, after: number | null, s: SlideData): number {
  const list = slideList(doc);
  const at = after === null || after < 0 || after >= list.length ? list.length : after + 1;
  return act(doc, () => {
    list.insert(at, [slideMap(s)]);
    return at;
  });
}

export const addSlide = (doc: Y.Doc, after: number | null) => insertSlide(doc, after, { bg: "#ffffff" });

export function addLayout(doc: Y.Doc, after: number, key: LayoutKey): number {
  const layout = LAYOUTS.find((l) => l.key === key);
  return layout ? insertSlide(doc, after, { bg: "#ffffff", elements: layout.elements }) : after;
}

export function duplicateSlide(doc: Y.Doc, i: number): number {
  const s = slideAt(doc, i);
  return s ? insertSlide(doc, i, freshSlide(slideData(s))) : i;
}

export const pasteSlide = (doc: Y.Doc, after: number, copied: SlideData) => insertSlide(doc, after, freshSlide(copied));

export function deleteSlide(doc: Y.Doc, i: number): number {
  const list = slideList(doc);
  if (list.length <= 1 || !slideAt(doc, i)) return Math.min(Math.max(0, i), Math.max(0, list.length - 1));
  return act(doc, () => {
    list.delete(i, 1);
    return Math.min(i, list.length - 1);
  });
}

function setSlideKey(doc: Y.Doc, i: number, key: string, value: unknown) {
  const s = slideAt(doc, i);
  if (!s) return;
  act(doc, () => (value === undefined || value === null ? s.delete(key) : s.set(key, value)));
}
export const setMaster = (doc: Y.Doc, i: number, master: string) => setSlideKey(doc, i, "master", master);
export const setBackground = (doc: Y.Doc, i: number, bg: string) => setSlideKey(doc, i, "bg", bg);
export const setNotes = (doc: Y.Doc, i: number, notes: string) => setSlideKey(doc, i, "notes", notes);
export const setTransition = (doc: Y.Doc, i: number, t: string) => setSlideKey(doc, i, "transition", t === "none" ? undefined : t);
export function toggleHidden(doc: Y.Doc, i: number) {
  const s = slideAt(doc, i);
  if (s) setSlideKey(doc, i, "hidden", s.get("hidden") === true ? undefined : true);
}

/** Every slide takes the theme's background, text colour and rectangle fill. */
export function applyTheme(doc: Y.Doc, key: ThemeKey) {
  const theme = THEMES.find((t) => t.key === key);
  if (!theme) return;
  act(doc, () => {
    for (const s of slideList(doc).toArray()) {
      s.set("bg", theme.bg);
      for (const e of elementsOf(s).toArray()) {
        const type = readElement(e).type;
        if (type === "text") e.set("color", theme.text);
        else if (type === "rect") e.set("fill", theme.shape);
      }
    }
  });
}

// ---- Elements ----

export function addElements(doc: Y.Doc, i: number, fields: ElementFields[]): string[] {
  const s = slideAt(doc, i);
  if (!s) return [];
  return act(doc, () => {
    const maps = fields.map((f) => elementMap(f));
    elementsOf(s).push(maps);
    return maps.map((m) => m.get("id") as string);
  });
}

function patchMap(m: YMap, patch: ElementFields) {
  for (const [k, v] of Object.entries(patch)) {
    if (k === "id") continue;
    if (v === undefined || v === null) m.delete(k);
    else m.set(k, Array.isArray(v) ? [...v] : v);
  }
}

export function patchElements(doc: Y.Doc, i: number, patches: Map<string, ElementFields> | Record<string, ElementFields>) {
  const s = slideAt(doc, i);
  if (!s) return;
  const byId = patches instanceof Map ? patches : new Map(Object.entries(patches));
  act(doc, () => {
    for (const m of elementsOf(s).toArray()) {
      const p = byId.get(readElement(m).id);
      if (p) patchMap(m, p);
    }
  });
}
export const patchElement = (doc: Y.Doc, i: number, id: string, patch: ElementFields) => patchElements(doc, i, new Map([[id, patch]]));

export function deleteElements(doc: Y.Doc, i: number, ids: string[]) {
  const s = slideAt(doc, i);
  if (!s) return;
  const drop = new Set(ids);
  act(doc, () => {
    const els = elementsOf(s);
    for (let k = els.length - 1; k >= 0; k--) if (drop.has(readElement(els.get(k)).id)) els.delete(k, 1);
  });
}

export type OrderKind = "front" | "back" | "forward" | "backward";
export function orderElement(doc: Y.Doc, i: number, id: string, kind: OrderKind) {
  const s = slideAt(doc, i);
  if (!s) return;
  const els = elementsOf(s);
  const from = findIndex(els, id);
  if (from < 0) return;
  const last = els.length - 1;
  const to = kind === "front" ? last : kind === "back" ? 0 : kind === "forward" ? Math.min(last, from + 1) : Math.max(0, from - 1);
  if (to === from) return;
  act(doc, () => {
    const copy = elementMap({ ...(els.get(from).toJSON() as ElementFields), id });
    els.delete(from, 1);
    els.insert(to, [copy]);
  });
}

export const setAnimation = (doc: Y.Doc, i: number, id: string, a: string) => patchElement(doc, i, id, { animation: a === "none" ? undefined : a });
export const setRotation = (doc: Y.Doc, i: number, id: string, deg: number) => patchElement(doc, i, id, { rot: normaliseRotation(deg) });

function boxesOf(doc: Y.Doc, i: number, ids: string[]): Box[] {
  const s = slideAt(doc, i);
  if (!s) return [];
  const want = new Set(ids);
  return readSlide(s).elements.filter((e) => want.has(e.id));
}

export function align(doc: Y.Doc, i: number, ids: string[], kind: AlignKind) {
  patchElements(doc, i, alignBoxes(boxesOf(doc, i, ids), kind) as Map<string, ElementFields>);
}
export function distribute(doc: Y.Doc, i: number, ids: string[], dir: "horizontal" | "vertical") {
  const moves = distributeBoxes(boxesOf(doc, i, ids), dir);
  if (moves.size) patchElements(doc, i, moves as Map<string, ElementFields>);
}

export function group(doc: Y.Doc, i: number, ids: string[]): string | null {
  const els = boxesOf(doc, i, ids) as Slide["elements"];
  if (els.length < 2) return null;
  const first = els[0]!.groupId;
  if (first && els.every((e) => e.groupId === first)) return null;
  const gid = newId();
  patchElements(doc, i, new Map(els.map((e) => [e.id, { groupId: gid }])));
  return gid;
}

export function ungroup(doc: Y.Doc, i: number, ids: string[]) {
  const s = slideAt(doc, i);
  if (!s) return;
  const all = readSlide(s).elements;
  const want = new Set(ids);
  const groups = new Set(all.filter((e) => want.has(e.id) && e.groupId).map((e) => e.groupId));
  const touched = all.filter((e) => e.groupId && groups.has(e.groupId));
  if (touched.length) patchElements(doc, i, new Map(touched.map((e) => [e.id, { groupId: undefined }])));
}

/** Elements pasted or duplicated onto a slide: new ids and groups, offset right and down. */
export function pasteElements(doc: Y.Doc, i: number, els: ElementFields[], offset: number): string[] {
  return addElements(doc, i, copyElements(els, offset));
}
export function duplicateElements(doc: Y.Doc, i: number, ids: string[]): string[] {
  const s = slideAt(doc, i);
  if (!s) return [];
  const want = new Set(ids);
  const els = elementsOf(s)
    .toArray()
    .filter((m) => want.has(readElement(m).id))
    .map((m) => m.toJSON() as ElementFields);
  return pasteElements(doc, i, els, 16);
}
/** One element's copy 16 px right and down in the same group. */
export function duplicateElement(doc: Y.Doc, i: number, id: string): string | null {
  const el = boxesOf(doc, i, [id])[0] as Slide["elements"][number] | undefined;
  const s = slideAt(doc, i);
  if (!el || !s) return null;
  const raw = elementsOf(s)
    .get(findIndex(elementsOf(s), id))
    .toJSON() as ElementFields;
  return addElements(doc, i, [{ ...raw, id: undefined, x: el.x + 16, y: el.y + 16 }])[0] ?? null;
}

// ---- Tables ----

export function setTableCell(doc: Y.Doc, i: number, id: string, row: number, col: number, text: string) {
  const el = boxesOf(doc, i, [id])[0] as Slide["elements"][number] | undefined;
  if (!el || el.type !== "table" || row < 0 || col < 0 || row >= el.rows || col >= el.cols) return;
  const cells = cellsOf(el);
  cells[row * el.cols + col] = text;
  patchElement(doc, i, id, { cells });
}

export function setTableSize(doc: Y.Doc, i: number, id: string, rows: number, cols: number) {
  const el = boxesOf(doc, i, [id])[0] as Slide["elements"][number] | undefined;
  if (!el || el.type !== "table") return;
  const r = Math.min(12, Math.max(1, Math.round(rows) || 1));
  const c = Math.min(8, Math.max(1, Math.round(cols) || 1));
  if (r === el.rows && c === el.cols) return;
  const old = cellsOf(el);
  const cells = Array.from({ length: r * c }, (_, k) => {
    const row = Math.floor(k / c),
      col = k % c;
    return row < el.rows && col < el.cols ? old[row * el.cols + col]! : "";
  });
  patchElement(doc, i, id, { rows: r, cols: c, cells });
}
