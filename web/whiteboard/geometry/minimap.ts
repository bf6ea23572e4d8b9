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

/**
 * The scale a map's marks are sized for: the largest power of 2^(1/4) not above the map's scale.
 * Marks sized for it stay at least MIN_MARK px at the real scale, and the marks' world boxes stay
 * the same while the scale moves within one step, so a pan redraws only the map's transform.
 */
export function markScale(scale: number): number {
  const q = Math.pow(2, Math.floor(Math.log2(scale) * 4) / 4);
  // Rounding in the logarithm can land a hair above the scale.
  return q > scale ? q / Math.pow(2, 0.25) : q;
}

/** A world box as a mark in world units, at least MIN_MARK px at the mark scale. */
export const worldMark = (b: Box, markScale: number): Box => ({
  x: b.x,
  y: b.y,
  width: Math.max(MIN_MARK / markScale, b.width),
  height: Math.max(MIN_MARK / markScale, b.height),
});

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
