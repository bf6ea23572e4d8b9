// Screen ↔ world mapping of the board view, zoom limits, zoom about a point, fit and focus.
import { boundsOf, type Box, type Point } from "./types";

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 4;
export const clampZoom = (z: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, z));

export const toWorld = (v: Viewport, s: Point): Point => ({ x: (s.x - v.x) / v.zoom, y: (s.y - v.y) / v.zoom });
export const toScreen = (v: Viewport, w: Point): Point => ({ x: w.x * v.zoom + v.x, y: w.y * v.zoom + v.y });

/** Zooms by a factor keeping the world point under the screen point where it is. */
export function zoomAbout(v: Viewport, s: Point, factor: number): Viewport {
  const zoom = clampZoom(v.zoom * factor);
  const w = toWorld(v, s);
  return { x: s.x - w.x * zoom, y: s.y - w.y * zoom, zoom };
}

/** The wheel's zoom factor for a Ctrl/Cmd wheel delta. */
export const wheelZoomFactor = (deltaY: number) => Math.exp(-0.0022 * deltaY);

/** The view at this zoom with the box in the middle. */
export function centreOn(b: Box, zoom: number, size: { width: number; height: number }): Viewport {
  return { x: size.width / 2 - (b.x + b.width / 2) * zoom, y: size.height / 2 - (b.y + b.height / 2) * zoom, zoom };
}

/** Frames the boxes with a margin of 160 units; an empty board goes to its home view. */
export function fitView(boxes: readonly Box[], size: { width: number; height: number }): Viewport {
  const b = boundsOf(boxes);
  if (!b) return { x: 80, y: 60, zoom: 1 };
  const zoom = clampZoom(Math.min(size.width / (b.width + 160), size.height / (b.height + 160)));
  return centreOn(b, zoom, size);
}

/** Zooms onto one object, at most 1.5. */
export function focusView(b: Box, size: { width: number; height: number }): Viewport {
  const zoom = clampZoom(Math.min(size.width / (b.width + 320), size.height / (b.height + 320), 1.5));
  return centreOn(b, zoom, size);
}

/** The world area visible in the view. */
export const visibleArea = (v: Viewport, size: { width: number; height: number }): Box => ({
  x: -v.x / v.zoom,
  y: -v.y / v.zoom,
  width: size.width / v.zoom,
  height: size.height / v.zoom,
});

/** Where the dot grid's layer sits within one cell of `cell` px: the pan modulo the cell, in [0, cell). */
export const gridOffset = (pan: number, cell: number) => ((pan % cell) + cell) % cell;
