// Which object lies under the pointer: front to back, lines by distance, frames only on their
// title band and edges so what lies inside them stays reachable.
import { LINE_HIT, pathDistance, routeLine, endObject } from "./connector";
import { contains, isConnector, isLine, type BoardObject, type Point } from "./types";

export const FRAME_BAND = 34;
export const FRAME_EDGE = 8;
/** The reach (in screen px) within which a connector end finds its target. */
export const TARGET_REACH = 58;

export function frameHit(f: BoardObject, p: Point, tol: number): boolean {
  if (!contains(f, p, tol)) return false;
  return p.y <= f.y + FRAME_BAND || p.x <= f.x + FRAME_EDGE || p.x >= f.x + f.width - FRAME_EDGE || p.y >= f.y + f.height - FRAME_EDGE;
}

/** A connector whose start or end object is missing or hidden is neither drawn nor hit. */
export function lineDrawable(line: BoardObject, lookup: (id: unknown) => BoardObject | undefined): boolean {
  if (!isConnector(line)) return true;
  const m = line.metadata ?? {};
  return (!m.startObjectId || !!endObject(lookup, m.startObjectId)) && (!m.endObjectId || !!endObject(lookup, m.endObjectId));
}

export interface HitOptions {
  tolerance?: number;
  ignoreLines?: boolean;
  exclude?: (o: BoardObject) => boolean;
}

export function hitTest(objects: readonly BoardObject[], p: Point, opts: HitOptions = {}): BoardObject | null {
  const tol = opts.tolerance ?? 0;
  const byId = new Map(objects.map((o) => [o.id, o]));
  const lookup = (id: unknown) => (typeof id === "string" ? byId.get(id) : undefined);
  const sorted = [...objects].sort((a, b) => b.zIndex - a.zIndex);
  for (const o of sorted) {
    if (o.hidden || opts.exclude?.(o)) continue;
    if (isLine(o)) {
      if (opts.ignoreLines || !lineDrawable(o, lookup)) continue;
      const pts = o.type === "PEN" ? (o.metadata?.points ?? []) : routeLine(o, lookup).points;
      if (pts.length && pathDistance(p, pts) <= LINE_HIT + tol) return o;
      continue;
    }
    if (o.type === "FRAME" ? frameHit(o, p, tol) : contains(o, p, tol)) return o;
  }
  return null;
}
