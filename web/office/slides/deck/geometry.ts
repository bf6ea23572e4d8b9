// Plain geometry of the deck: alignment, distribution, boxes, the drawn scale and presentation steps.
import { SLIDE_H, SLIDE_W } from "./model";

export interface Box {
  id: string;
  x: number;
  y: number;
  w: number;
  h: number;
}
export type AlignKind = "left" | "centerX" | "right" | "top" | "middleY" | "bottom";
export const ALIGNS: AlignKind[] = ["left", "centerX", "right", "top", "middleY", "bottom"];

/** New positions: one box against the slide, several against their common bounding box. */
export function alignBoxes(boxes: Box[], kind: AlignKind): Map<string, { x?: number; y?: number }> {
  const out = new Map<string, { x?: number; y?: number }>();
  if (!boxes.length) return out;
  const one = boxes.length === 1;
  const left = one ? 0 : Math.min(...boxes.map((b) => b.x));
  const top = one ? 0 : Math.min(...boxes.map((b) => b.y));
  const right = one ? SLIDE_W : Math.max(...boxes.map((b) => b.x + b.w));
  const bottom = one ? SLIDE_H : Math.max(...boxes.map((b) => b.y + b.h));
  for (const b of boxes) {
    const at =
      kind === "left"
        ? { x: left }
        : kind === "centerX"
          ? { x: Math.round((left + right - b.w) / 2) }
          : kind === "right"
            ? { x: right - b.w }
            : kind === "top"
              ? { y: top }
              : kind === "middleY"
                ? { y: Math.round((top + bottom - b.h) / 2) }
                : { y: bottom - b.h };
    out.set(b.id, at);
  }
  return out;
}

/** Even gaps between three or more boxes; the outer two stay; the gap is never negative. */
export function distributeBoxes(boxes: Box[], dir: "horizontal" | "vertical"): Map<string, { x?: number; y?: number }> {
  const out = new Map<string, { x?: number; y?: number }>();
  if (boxes.length < 3) return out;
  const pos = (b: Box) => (dir === "horizontal" ? b.x : b.y);
  const size = (b: Box) => (dir === "horizontal" ? b.w : b.h);
  const sorted = [...boxes].sort((a, b) => pos(a) - pos(b));
  const first = sorted[0]!;
  const last = sorted[sorted.length - 1]!;
  const inner = sorted.slice(1, -1);
  const total = inner.reduce((s, b) => s + size(b), 0);
  const gap = Math.max(0, Math.round((pos(last) - (pos(first) + size(first)) - total) / (inner.length + 1)));
  let at = pos(first) + size(first) + gap;
  for (const b of inner) {
    out.set(b.id, dir === "horizontal" ? { x: at } : { y: at });
    at += size(b) + gap;
  }
  return out;
}

/** The box a marquee tests against: a line's two ends may run either way. */
export function boundsOf(b: Box): { l: number; t: number; r: number; b: number } {
  return { l: Math.min(b.x, b.x + b.w), t: Math.min(b.y, b.y + b.h), r: Math.max(b.x, b.x + b.w), b: Math.max(b.y, b.y + b.h) };
}

export function overlaps(b: Box, rect: { l: number; t: number; r: number; b: number }): boolean {
  const o = boundsOf(b);
  return o.l <= rect.r && o.r >= rect.l && o.t <= rect.b && o.b >= rect.t;
}

/** The drawn scale: fit inside the area (never above 1.5) times the zoom, at most 4. */
export function drawnScale(areaW: number, areaH: number, zoom: number): number {
  const fit = Math.max(0, Math.min(areaW / SLIDE_W, areaH / SLIDE_H, 1.5));
  return Math.min(4, (fit * zoom) / 100);
}

export const ZOOM_MIN = 25;
export const ZOOM_MAX = 400;
export const stepZoom = (zoom: number, dir: 1 | -1) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom + dir * 25));

/**
 * The slide a presentation step lands on: from the current slide's place among the visible ones (the
 * first visible when it is hidden), stopping at the ends.
 */
export function presentStep(hidden: boolean[], current: number, dir: 1 | -1): number {
  const visible = hidden.map((h, i) => (h ? -1 : i)).filter((i) => i >= 0);
  if (!visible.length) return current;
  let place = Math.max(0, visible.indexOf(current));
  place = Math.min(visible.length - 1, Math.max(0, place + dir));
  return visible[place]!;
}

/** Rotation as stored: 0–359, with 0 meaning no key. */
export function normaliseRotation(deg: number): number | undefined {
  const r = ((Math.round(deg) % 360) + 360) % 360;
  return r === 0 ? undefined : r;
}
