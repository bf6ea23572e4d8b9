// The mini map's scale: the board's content and the visible area fitted into a small fixed box.
import { boundsOf, type Box, type Point } from "./types";
import type { Viewport } from "./viewport";

export const MINIMAP = { width: 158, height: 80 };
/** Boxes smaller than this on the map would vanish; they are drawn at least this size. */
const MIN_MARK = 2;

export interface MiniMapScale {
  scale: number;
  ox: number;
  oy: number;
}

/** Fits the content and the visible area into the map, centred; null for an empty board. */
export function miniMapScale(boxes: readonly Box[], visible: Box, map = MINIMAP): MiniMapScale | null {
  const content = boundsOf(boxes);
  if (!content) return null;
  const b = boundsOf([content, visible])!;
  const scale = Math.min(map.width / Math.max(b.width, 1), map.height / Math.max(b.height, 1));
  return { scale, ox: (map.width - b.width * scale) / 2 - b.x * scale, oy: (map.height - b.height * scale) / 2 - b.y * scale };
}

/** A world box as drawn on the map. */
export const toMapBox = (m: MiniMapScale, b: Box): Box => ({
  x: b.x * m.scale + m.ox,
  y: b.y * m.scale + m.oy,
  width: Math.max(MIN_MARK, b.width * m.scale),
  height: Math.max(MIN_MARK, b.height * m.scale),
});

/** What the map's drawing needs of a 2D context. */
export interface MapContext {
  fillStyle: string | CanvasGradient | CanvasPattern;
  setTransform(a: number, b: number, c: number, d: number, e: number, f: number): void;
  clearRect(x: number, y: number, w: number, h: number): void;
  fillRect(x: number, y: number, w: number, h: number): void;
}

/**
 * The boxes' marks on a canvas of the map's size at `ratio` device pixels per pixel, in the boxes'
 * order, each at least MIN_MARK px. One drawing of thousands of boxes costs a few milliseconds,
 * where an element per box cost the board's opening a long frame.
 */
export function drawMiniMap(g: MapContext, boxes: readonly (Box & { type: string })[], m: MiniMapScale, ratio: number, map = MINIMAP): void {
  g.setTransform(ratio, 0, 0, ratio, 0, 0);
  g.clearRect(0, 0, map.width, map.height);
  let colour = "";
  for (const o of boxes) {
    const b = toMapBox(m, o);
    if (b.x > map.width || b.y > map.height || b.x + b.width < 0 || b.y + b.height < 0) continue;
    const c = miniMapColor(o.type);
    if (c !== colour) g.fillStyle = colour = c;
    g.fillRect(b.x, b.y, b.width, b.height);
  }
}

export const fromMap = (m: MiniMapScale, p: Point): Point => ({ x: (p.x - m.ox) / m.scale, y: (p.y - m.oy) / m.scale });

/** The view, at its zoom, with the world point in the middle of the board area. */
export const centredOn = (v: Viewport, w: Point, size: { width: number; height: number }): Viewport => ({
  x: size.width / 2 - w.x * v.zoom,
  y: size.height / 2 - w.y * v.zoom,
  zoom: v.zoom,
});

export const miniMapColor = (type: string) => (type === "STICKY" ? "#f5d76e" : type === "FRAME" ? "#c8d9f6" : "#a8b8d0");

/** The map shows only on a wide board area with content and no presentation running. */
export const showsMiniMap = (areaWidth: number, hasContent: boolean, presenting: boolean) => areaWidth > 900 && hasContent && !presenting;
