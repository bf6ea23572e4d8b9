// Geometry of our own SVG charts, kept apart from the drawing so it can be checked without a DOM.
export const RING = { radius: 50, box: 120, stroke: 13 };
/** Each segment's dash length and offset along the circumference, drawn in order. */
export function ringSegments(values: number[]): Array<{ length: number; offset: number }> {
  const c = 2 * Math.PI * RING.radius;
  const total = Math.max(
    1,
    values.reduce((a, b) => a + b, 0),
  );
  let at = 0;
  return values.map((v) => {
    const length = (v / total) * c;
    const seg = { length, offset: at };
    at += length;
    return seg;
  });
}

/** Bar lengths as fractions of the longest, 0 for an empty or all-zero set. */
export function barFractions(values: number[]): number[] {
  const top = Math.max(0, ...values.filter((v) => Number.isFinite(v)));
  return values.map((v) => (top > 0 && Number.isFinite(v) && v > 0 ? v / top : 0));
}
