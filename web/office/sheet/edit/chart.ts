// The column chart's drawing: labels from the range's first column, values from its second.
export const CHART_W = 300;
export const CHART_H = 170;
export const BASELINE = 145;
const LEFT = 24;
const RIGHT = 294;
const TALLEST = 118;

export interface Bar {
  x: number;
  y: number;
  w: number;
  h: number;
  label: string;
  value: number;
}

export function chartBars(labels: string[], values: (number | string | null)[]): Bar[] {
  const count = values.length;
  if (!count) return [];
  const nums = values.map((v) => (typeof v === "number" && Number.isFinite(v) ? v : 0));
  const largest = Math.max(...nums.map(Math.abs));
  const slot = (RIGHT - LEFT) / count;
  const w = Math.max(4, slot * 0.65);
  return nums.map((v, i) => {
    const h = largest ? (Math.abs(v) / largest) * TALLEST : 0;
    return {
      x: LEFT + i * slot + (slot - w) / 2,
      y: v >= 0 ? BASELINE - h : BASELINE,
      w,
      h,
      value: v,
      label: (labels[i] || `Item ${i + 1}`).slice(0, 12),
    };
  });
}
