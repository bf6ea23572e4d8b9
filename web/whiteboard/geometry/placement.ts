// Where new things go: frame membership, sibling placement beside a source, and the S/M/L scale.
import { center, contains, intersects, isLine, type Box, type BoardObject, type Side } from "./types";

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
