// Where new things go: frame membership, sibling placement beside a source, and the S/M/L scale.
import { center, contains, grow, intersects, isLine, type Box, type BoardObject, type Side } from "./types";

/** The topmost visible frame containing the point (the object itself excluded). */
export function frameAt(objects: Iterable<BoardObject>, p: { x: number; y: number }, except?: string): BoardObject | null {
  let best: BoardObject | null = null;
  for (const o of objects) {
    if (o.type !== "FRAME" || o.hidden || o.id === except || !contains(o, p)) continue;
    if (!best || o.zIndex > best.zIndex) best = o;
  }
  return best;
}

export const frameOf = (objects: Iterable<BoardObject>, o: Box & { id?: string }) => frameAt(objects, center(o), o.id);

/** Members of a frame: objects parented to it or whose centre lies inside it (lines excluded). */
export function frameMembers(objects: Iterable<BoardObject>, frame: BoardObject): BoardObject[] {
  const out: BoardObject[] = [];
  for (const o of objects) {
    if (o.id === frame.id || isLine(o)) continue;
    if (o.parentId === frame.id || contains(frame, center(o))) out.push(o);
  }
  return out;
}

export const SIBLING_GAP = 80;
export const SIBLING_TRIES = 24;

/** A free place for a sibling of `src` on one side, trying 0, +s, −s, +2s, −2s … along that side. */
export function siblingPlace(src: Box, side: Side, size: { width: number; height: number }, obstacles: readonly Box[]): Box {
  const across = side === "e" || side === "w";
  const step = (across ? size.height : size.width) + SIBLING_GAP;
  const base: Box = {
    x: side === "e" ? src.x + src.width + SIBLING_GAP : side === "w" ? src.x - SIBLING_GAP - size.width : src.x + src.width / 2 - size.width / 2,
    y: side === "s" ? src.y + src.height + SIBLING_GAP : side === "n" ? src.y - SIBLING_GAP - size.height : src.y + src.height / 2 - size.height / 2,
    ...size,
  };
  for (let i = 0; i < SIBLING_TRIES; i++) {
    const k = i === 0 ? 0 : (i % 2 ? 1 : -1) * Math.ceil(i / 2);
    const b = across ? { ...base, y: base.y + k * step } : { ...base, x: base.x + k * step };
    if (!obstacles.some((o) => intersects(b, o))) return b;
  }
  return base;
}

export const FREE_GAP = 40;

/**
 * Where a new group of objects of `size` goes: the free place in the view nearest its centre,
 * kept `gap` clear of every visible object; below everything when the view has no such place.
 * `inView` tells which of the two it is.
 */
export function freeSpot(objects: Iterable<BoardObject>, view: Box, size: { width: number; height: number }, gap = FREE_GAP): Box & { inView: boolean } {
  const boxes = [...objects].filter((o) => !o.hidden).map((o) => grow(o, gap));
  const step = Math.max(10, Math.min(size.width, size.height) / 4);
  const cx = view.x + view.width / 2;
  const cy = view.y + view.height / 2;
  let best: Box | null = null;
  let bestD = Infinity;
  for (let y = view.y + gap; y + size.height + gap <= view.y + view.height; y += step) {
    for (let x = view.x + gap; x + size.width + gap <= view.x + view.width; x += step) {
      const d = Math.hypot(x + size.width / 2 - cx, y + size.height / 2 - cy);
      if (d >= bestD) continue;
      const b = { x, y, ...size };
      if (!boxes.some((o) => intersects(b, o))) {
        best = b;
        bestD = d;
      }
    }
  }
  if (best) return { ...best, inView: true };
  const bottom = Math.max(view.y + gap, ...boxes.map((o) => o.y + o.height));
  return { x: view.x + gap, y: bottom, ...size, inView: false };
}

/** The room a generated diagram takes: one 160 × 80 shape per named part in a row, 80 apart. */
export function diagramSize(prompt: string): { width: number; height: number } {
  const parts = (prompt.includes(":") ? prompt.slice(prompt.indexOf(":") + 1) : prompt).split(",").filter((s) => s.trim()).length;
  return { width: Math.max(1, parts) * 240 - 80, height: 80 };
}

export const SCALES = { s: 0.7, m: 1, l: 1.5 } as const;
export type Scale = keyof typeof SCALES;

export function baseFont(o: BoardObject): number {
  if (o.type === "STICKY") return 12;
  if (o.type === "MINDMAP" && o.metadata?.role === "root") return 15;
  return 13;
}

/** The new box and font size for a scale change, about the centre. */
export function rescale(o: BoardObject, to: Scale): { x: number; y: number; width: number; height: number; fontSize: number } {
  const from: Scale = (o.style?.scale as Scale) in SCALES ? (o.style.scale as Scale) : "m";
  const r = SCALES[to] / SCALES[from];
  const width = Math.max(24, Math.round(o.width * r));
  const height = Math.max(24, Math.round(o.height * r));
  const c = center(o);
  const fontSize = Math.max(8, Math.round((typeof o.style?.fontSize === "number" ? o.style.fontSize : baseFont(o)) * r));
  return { x: c.x - width / 2, y: c.y - height / 2, width, height, fontSize };
}
