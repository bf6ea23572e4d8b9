// The SVG path of a pen stroke: quadratic curves through the midpoints of consecutive points.
import type { Point } from "./types";

export function penPath(pts: readonly Point[]): string {
  if (!pts.length) return "";
  const f = (n: number) => Math.round(n * 100) / 100;
  if (pts.length === 1) return `M${f(pts[0]!.x)} ${f(pts[0]!.y)}l0.01 0`;
  let d = `M${f(pts[0]!.x)} ${f(pts[0]!.y)}`;
  for (let i = 1; i < pts.length - 1; i++) {
    const p = pts[i]!,
      n = pts[i + 1]!;
    d += `Q${f(p.x)} ${f(p.y)} ${f((p.x + n.x) / 2)} ${f((p.y + n.y) / 2)}`;
  }
  const last = pts[pts.length - 1]!;
  return d + `L${f(last.x)} ${f(last.y)}`;
}
