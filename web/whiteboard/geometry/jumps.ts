// Line jumps: a half-circle hop on this line wherever another drawn line crosses it.
import type { Point } from "./types";
import { dist } from "./connector";

export interface Hop {
  segment: number;
  at: Point;
  radius: number;
  t: number;
}
const MIN_SEGMENT = 15;
const MIN_GAP = 15;

function cross(a: Point, b: Point, c: Point, d: Point): { t: number; u: number } | null {
  const r = { x: b.x - a.x, y: b.y - a.y };
  const s = { x: d.x - c.x, y: d.y - c.y };
  const den = r.x * s.y - r.y * s.x;
  if (Math.abs(den) < 1e-12) return null;
  const t = ((c.x - a.x) * s.y - (c.y - a.y) * s.x) / den;
  const u = ((c.x - a.x) * r.y - (c.y - a.y) * r.x) / den;
  return { t, u };
}

export function lineJumps(path: readonly Point[], others: ReadonlyArray<readonly Point[]>): Hop[] {
  const hops: Hop[] = [];
  for (let i = 1; i < path.length; i++) {
    const a = path[i - 1]!,
      b = path[i]!;
    const len = dist(a, b);
    if (len < MIN_SEGMENT) continue;
    const found: Array<{ t: number; at: Point }> = [];
    for (const o of others) {
      for (let j = 1; j < o.length; j++) {
        const x = cross(a, b, o[j - 1]!, o[j]!);
        if (!x || !(x.t > 0.03 && x.t < 0.97 && x.u > 0.03 && x.u < 0.97)) continue;
        found.push({ t: x.t, at: { x: a.x + (b.x - a.x) * x.t, y: a.y + (b.y - a.y) * x.t } });
      }
    }
    found.sort((p, q) => p.t - q.t);
    let last: Point | null = null;
    for (const f of found) {
      if (last && dist(last, f.at) < MIN_GAP - 1e-9) continue;
      const radius = Math.max(1.5, Math.min(6, dist(a, f.at) - 1, dist(f.at, b) - 1));
      hops.push({ segment: i - 1, at: f.at, radius, t: f.t });
      last = f.at;
    }
  }
  return hops;
}
