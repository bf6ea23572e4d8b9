// The face drawn when the 3-D model cannot be shown: a head, eyes that blink and a mouth that opens
// and rounds with the same weights that drive the model.
import type { Weights } from "./lipsync";

const OPEN: Record<string, number> = { aa: 1, E: 0.5, I: 0.35, O: 0.7, U: 0.3, CH: 0.25, DD: 0.3, kk: 0.35, TH: 0.25, RR: 0.25, nn: 0.2, SS: 0.15, FF: 0.1 };
const ROUND: Record<string, number> = { O: 1, U: 1, CH: 0.4, RR: 0.5 };

export function mouthShape(w: Weights): { open: number; round: number } {
  let open = w.jawOpen ?? 0;
  let round = 0;
  for (const [k, v] of Object.entries(w)) {
    if (!k.startsWith("viseme_")) continue;
    const name = k.slice(7);
    open += (OPEN[name] ?? 0) * v;
    round += (ROUND[name] ?? 0) * v;
  }
  return { open: Math.min(1, open), round: Math.min(1, round) };
}

export function drawFlatFace(ctx: CanvasRenderingContext2D, width: number, height: number, w: Weights, blink: number): void {
  ctx.fillStyle = "#0b1220";
  ctx.fillRect(0, 0, width, height);
  const cx = width / 2;
  const cy = height / 2;
  const r = Math.min(width, height) * 0.32;
  ctx.fillStyle = "#1e3a5f";
  ctx.beginPath();
  ctx.ellipse(cx, cy + r * 1.25, r * 1.3, r * 0.45, 0, Math.PI, 0);
  ctx.fill();
  ctx.fillStyle = "#deae8f";
  ctx.beginPath();
  ctx.ellipse(cx, cy, r * 0.85, r, 0, 0, Math.PI * 2);
  ctx.fill();
  ctx.fillStyle = "#2e1c12";
  ctx.beginPath();
  ctx.ellipse(cx, cy - r * 0.55, r * 0.88, r * 0.5, 0, Math.PI, 0);
  ctx.fill();
  const eyeH = Math.max(0.06, 1 - blink) * r * 0.1;
  ctx.fillStyle = "#111827";
  for (const dx of [-0.33, 0.33]) {
    ctx.beginPath();
    ctx.ellipse(cx + dx * r, cy - r * 0.1, r * 0.09, eyeH, 0, 0, Math.PI * 2);
    ctx.fill();
  }
  const m = mouthShape(w);
  const mw = r * (0.32 - 0.12 * m.round);
  const mh = r * (0.025 + 0.22 * m.open);
  ctx.fillStyle = "#7a2630";
  ctx.beginPath();
  ctx.ellipse(cx, cy + r * 0.45, mw, mh, 0, 0, Math.PI * 2);
  ctx.fill();
}
