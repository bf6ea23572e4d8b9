// Connector geometry: where a line leaves and meets its objects, how it is routed (straight,
// curved, elbow), its sampled points, label position, hit distance and bounding box.
import { boxOfPoints, center, type Box, type BoardObject, type Point, type Routing, type Side } from "./types";

export const SIDES: readonly Side[] = ["n", "e", "s", "w"];
const DIR: Record<Side, Point> = { n: { x: 0, y: -1 }, e: { x: 1, y: 0 }, s: { x: 0, y: 1 }, w: { x: -1, y: 0 } };
/** How far a line's end stands off the side it attaches to. */
export const OUTWARD = 20;
/** The first straight run of an elbow before it may turn back. */
export const STUB = 32;

export function sidePoint(b: Box, side: Side | "center"): Point {
  switch (side) {
    case "n":
      return { x: b.x + b.width / 2, y: b.y };
    case "e":
      return { x: b.x + b.width, y: b.y + b.height / 2 };
    case "s":
      return { x: b.x + b.width / 2, y: b.y + b.height };
    case "w":
      return { x: b.x, y: b.y + b.height / 2 };
    default:
      return center(b);
  }
}

const d2 = (a: Point, b: Point) => (a.x - b.x) ** 2 + (a.y - b.y) ** 2;
export const dist = (a: Point, b: Point) => Math.sqrt(d2(a, b));

/** The side whose midpoint is nearest; on a tie the first of n, e, s, w. */
export function nearestSide(b: Box, p: Point): Side {
  let best: Side = "n";
  let bestD = Infinity;
  for (const s of SIDES) {
    const d = d2(sidePoint(b, s), p);
    if (d < bestD) {
      best = s;
      bestD = d;
    }
  }
  return best;
}

const isSide = (a: unknown): a is Side => a === "n" || a === "e" || a === "s" || a === "w";

/** The stored anchor unless the point lies behind it, else the nearest side. */
export function chooseSide(b: Box, toward: Point, anchor?: unknown): Side {
  const side = isSide(anchor) ? anchor : nearestSide(b, toward);
  const sp = sidePoint(b, side);
  const dir = DIR[side];
  if ((toward.x - sp.x) * dir.x + (toward.y - sp.y) * dir.y <= 0) return nearestSide(b, toward);
  return side;
}

export function outwardPoint(b: Box, side: Side): Point {
  const p = sidePoint(b, side);
  return { x: p.x + DIR[side].x * OUTWARD, y: p.y + DIR[side].y * OUTWARD };
}

export interface Ends {
  start: Point;
  end: Point;
  startSide: Side | null;
  endSide: Side | null;
  startObj: Box | null;
  endObj: Box | null;
}

type Lookup = (id: unknown) => BoardObject | undefined;

/** The object a line end refers to, when it exists and is shown. */
export function endObject(lookup: Lookup, id: unknown): BoardObject | null {
  const o = typeof id === "string" ? lookup(id) : undefined;
  return o && !o.hidden ? o : null;
}

export function rawEnds(line: BoardObject, lookup: Lookup): Ends {
  const m = line.metadata ?? {};
  const so = endObject(lookup, m.startObjectId);
  const eo = endObject(lookup, m.endObjectId);
  let start: Point = m.startPoint ?? { x: line.x, y: line.y };
  let end: Point = m.endPoint ?? { x: line.x + line.width, y: line.y + line.height };
  let startSide: Side | null = null;
  let endSide: Side | null = null;
  if (eo) end = center(eo);
  if (so) {
    startSide = chooseSide(so, end, m.startAnchor);
    start = outwardPoint(so, startSide);
  }
  if (eo) {
    endSide = chooseSide(eo, start, m.endAnchor);
    end = outwardPoint(eo, endSide);
  }
  return { start, end, startSide, endSide, startObj: so, endObj: eo };
}

/** A sign with a dead zone, so an end lying on a side's line counts as neither side. */
const sgn = (v: number) => (v > 0.5 ? 1 : v < -0.5 ? -1 : 0);
const horizontal = (s: Side) => s === "e" || s === "w";

/** Drops repeated points and points lying on a straight run between their neighbours. */
export function simplify(pts: Point[]): Point[] {
  const out: Point[] = [];
  for (const p of pts) {
    const last = out[out.length - 1];
    if (last && Math.abs(last.x - p.x) < 1e-9 && Math.abs(last.y - p.y) < 1e-9) continue;
    out.push(p);
    while (out.length >= 3) {
      const [a, b, c] = out.slice(-3) as [Point, Point, Point];
      const cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
      if (Math.abs(cross) > 1e-9) break;
      out.splice(out.length - 2, 1);
    }
  }
  return out;
}

/** The orthogonal path of an elbow connector between its two (outward) ends. */
export function elbowPath(e: Pick<Ends, "start" | "end" | "startSide" | "endSide">): Point[] {
  const { start: s, end: t, startSide: ss, endSide: es } = e;
  const mx = (s.x + t.x) / 2;
  const my = (s.y + t.y) / 2;
  let pts: Point[];
  if (ss && es) {
    const ds = DIR[ss];
    const de = DIR[es];
    if (horizontal(ss) && horizontal(es)) {
      if (sgn((mx - s.x) * ds.x) > 0 && sgn((mx - t.x) * de.x) > 0) pts = [s, { x: mx, y: s.y }, { x: mx, y: t.y }, t];
      else {
        const a = s.x + STUB * ds.x;
        const b = t.x + STUB * de.x;
        pts = [s, { x: a, y: s.y }, { x: a, y: my }, { x: b, y: my }, { x: b, y: t.y }, t];
      }
    } else if (!horizontal(ss) && !horizontal(es)) {
      if (sgn((my - s.y) * ds.y) > 0 && sgn((my - t.y) * de.y) > 0) pts = [s, { x: s.x, y: my }, { x: t.x, y: my }, t];
      else {
        const a = s.y + STUB * ds.y;
        const b = t.y + STUB * de.y;
        pts = [s, { x: s.x, y: a }, { x: mx, y: a }, { x: mx, y: b }, { x: t.x, y: b }, t];
      }
    } else if (horizontal(ss)) {
      if (sgn((t.x - s.x) * ds.x) > 0 && sgn((s.y - t.y) * de.y) > 0) pts = [s, { x: t.x, y: s.y }, t];
      else {
        const a = s.x + STUB * ds.x;
        const b = t.y + STUB * de.y;
        pts = [s, { x: a, y: s.y }, { x: a, y: b }, { x: t.x, y: b }, t];
      }
    } else {
      if (sgn((t.y - s.y) * ds.y) > 0 && sgn((s.x - t.x) * de.x) > 0) pts = [s, { x: s.x, y: t.y }, t];
      else {
        const a = s.y + STUB * ds.y;
        const b = t.x + STUB * de.x;
        pts = [s, { x: s.x, y: a }, { x: b, y: a }, { x: b, y: t.y }, t];
      }
    }
  } else if (ss) {
    const ds = DIR[ss];
    if (horizontal(ss)) {
      if (sgn((t.x - s.x) * ds.x) > 0) pts = [s, { x: t.x, y: s.y }, t];
      else {
        const a = s.x + STUB * ds.x;
        pts = [s, { x: a, y: s.y }, { x: a, y: t.y }, t];
      }
    } else if (sgn((t.y - s.y) * ds.y) > 0) pts = [s, { x: s.x, y: t.y }, t];
    else {
      const a = s.y + STUB * ds.y;
      pts = [s, { x: s.x, y: a }, { x: t.x, y: a }, t];
    }
  } else if (es) {
    const de = DIR[es];
    if (horizontal(es)) {
      if (sgn((s.x - t.x) * de.x) > 0) pts = [s, { x: s.x, y: t.y }, t];
      else {
        const b = t.x + STUB * de.x;
        pts = [s, { x: b, y: s.y }, { x: b, y: t.y }, t];
      }
    } else if (sgn((s.y - t.y) * de.y) > 0) pts = [s, { x: t.x, y: s.y }, t];
    else {
      const b = t.y + STUB * de.y;
      pts = [s, { x: s.x, y: b }, { x: t.x, y: b }, t];
    }
  } else if (Math.abs(t.x - s.x) >= Math.abs(t.y - s.y)) pts = [s, { x: mx, y: s.y }, { x: mx, y: t.y }, t];
  else pts = [s, { x: s.x, y: my }, { x: t.x, y: my }, t];
  return simplify(pts);
}

/** The two control points of a curved connector. */
export function curveControls(e: Ends): [Point, Point] {
  const k = Math.min(360, Math.max(40, dist(e.start, e.end) / 2));
  const away = (p: Point, obj: Box | null, other: Point): Point => {
    if (obj) {
      const c = center(obj);
      const len = dist(p, c) || 1;
      return { x: (p.x - c.x) / len, y: (p.y - c.y) / len };
    }
    return { x: other.x < p.x ? -1 : 1, y: 0 };
  };
  const a = away(e.start, e.startObj, e.end);
  const b = away(e.end, e.endObj, e.start);
  return [
    { x: e.start.x + a.x * k, y: e.start.y + a.y * k },
    { x: e.end.x + b.x * k, y: e.end.y + b.y * k },
  ];
}

export const CURVE_SAMPLES = 17;

function cubic(p0: Point, p1: Point, p2: Point, p3: Point, t: number): Point {
  const u = 1 - t;
  const a = u * u * u,
    b = 3 * u * u * t,
    c = 3 * u * t * t,
    d = t * t * t;
  return { x: a * p0.x + b * p1.x + c * p2.x + d * p3.x, y: a * p0.y + b * p1.y + c * p2.y + d * p3.y };
}

export interface Route {
  routing: Routing;
  ends: Ends;
  /** Points of the drawn path: ends (straight), corners (elbow) or 17 samples (curved). */
  points: Point[];
  /** Control points for a curve. */
  controls?: [Point, Point];
}

export function routeLine(line: BoardObject, lookup: Lookup): Route {
  const ends = rawEnds(line, lookup);
  const routing: Routing = line.style?.routing === "elbow" || line.style?.routing === "curved" ? line.style.routing : "straight";
  if (routing === "elbow") return { routing, ends, points: elbowPath(ends) };
  if (routing === "curved") {
    const controls = curveControls(ends);
    const points = Array.from({ length: CURVE_SAMPLES }, (_, i) => cubic(ends.start, controls[0], controls[1], ends.end, i / (CURVE_SAMPLES - 1)));
    return { routing, ends, points, controls };
  }
  return { routing, ends, points: [ends.start, ends.end] };
}

/** The point at half the path's length. */
export function labelPosition(pts: readonly Point[]): Point {
  if (pts.length < 2) return pts[0] ?? { x: 0, y: 0 };
  const lens = pts.slice(1).map((p, i) => dist(pts[i]!, p));
  let half = lens.reduce((a, b) => a + b, 0) / 2;
  for (let i = 0; i < lens.length; i++) {
    const l = lens[i]!;
    if (half <= l || i === lens.length - 1) {
      const t = l ? Math.min(1, half / l) : 0;
      const a = pts[i]!,
        b = pts[i + 1]!;
      return { x: a.x + (b.x - a.x) * t, y: a.y + (b.y - a.y) * t };
    }
    half -= l;
  }
  return pts[0]!;
}

export function segmentDistance(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x,
    dy = b.y - a.y;
  const l2 = dx * dx + dy * dy;
  const t = l2 ? Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2)) : 0;
  return dist(p, { x: a.x + t * dx, y: a.y + t * dy });
}

export function pathDistance(p: Point, pts: readonly Point[]): number {
  if (pts.length === 1) return dist(p, pts[0]!);
  let best = Infinity;
  for (let i = 1; i < pts.length; i++) best = Math.min(best, segmentDistance(p, pts[i - 1]!, pts[i]!));
  return best;
}

/** A line is hit within 6 units plus the tolerance. */
export const LINE_HIT = 6;

/** The box of a line: its sampled points, or a pen stroke's points. */
export function lineBox(line: BoardObject, lookup: Lookup): Box {
  if (line.type === "PEN") {
    const pts: Point[] = Array.isArray(line.metadata?.points) ? line.metadata.points : [];
    return pts.length ? boxOfPoints(pts) : { x: line.x, y: line.y, width: line.width, height: line.height };
  }
  return boxOfPoints(routeLine(line, lookup).points);
}

/** Whether a recomputed box moved by more than half a unit on any side. */
export function boxMoved(a: Box, b: Box): boolean {
  return (
    Math.abs(a.x - b.x) > 0.5 || Math.abs(a.y - b.y) > 0.5 || Math.abs(a.x + a.width - b.x - b.width) > 0.5 || Math.abs(a.y + a.height - b.y - b.height) > 0.5
  );
}
