// Keeping the minimised window inside the main window.
export const EDGE = 8;

/** Clamps a window of w × h at (x, y) to at least 8 px inside a W × H area. */
export function keepInside(x: number, y: number, w: number, h: number, W: number, H: number): { x: number; y: number } {
  const clamp = (v: number, max: number) => Math.max(EDGE, Math.min(Math.max(EDGE, max - EDGE), v));
  return { x: clamp(x, W - w), y: clamp(y, H - h) };
}
