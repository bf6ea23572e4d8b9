#!/usr/bin/env node
// Draws Corvanta's own artwork from geometry in this file: the product mark, the word mark, the
// page icons (SVG), the application icons and the splash background (PNG). No image is copied from
// anywhere. Run from anywhere: `node tools/make-artwork.mjs`; it rewrites icons/ and web/public/.
import { writeFileSync, mkdirSync } from "node:fs";
import { deflateSync } from "node:zlib";
import { fileURLToPath } from "node:url";

const root = fileURLToPath(new URL("..", import.meta.url));
const pub = root + "web/public/";
const icons = root + "icons/";
mkdirSync(pub, { recursive: true });
mkdirSync(icons, { recursive: true });

const CYAN = [0x0a, 0xb2, 0xfe];
const VIOLET = [0xa0, 0x63, 0xfc];
const INDIGO = [0x4f, 0x46, 0xe5];
const hex = (c) => "#" + c.map((v) => v.toString(16).padStart(2, "0")).join("");

// ---- geometry -------------------------------------------------------------------------------
// The mark: an open ring (a "C" whose gap faces right) around a dot, in a 100 x 100 box.
const MARK = { cx: 50, cy: 50, r: 34, stroke: 12, dot: 9 };

// The word mark: CORVANTA drawn with round-capped strokes, letters 80 units high, in 845 x 106.5.
const seg = (x1, y1, x2, y2) => ({ t: "seg", x1, y1, x2, y2 });
const arc = (cx, cy, r, a0, a1) => ({ t: "arc", cx, cy, r, a0, a1 }); // angles in degrees, a0 < a1
const LETTERS = {
  C: [arc(40, 53, 34, 40, 320)],
  O: [arc(40, 53, 34, 0, 360)],
  R: [seg(8, 15, 8, 91), seg(8, 15, 38, 15), arc(38, 36, 21, -90, 90), seg(38, 57, 8, 57), seg(38, 57, 70, 91)],
  V: [seg(4, 15, 40, 91), seg(40, 91, 76, 15)],
  A: [seg(4, 91, 40, 15), seg(40, 15, 76, 91), seg(20, 66, 60, 66)],
  N: [seg(8, 91, 8, 15), seg(8, 15, 72, 91), seg(72, 91, 72, 15)],
  T: [seg(2, 15, 78, 15), seg(40, 15, 40, 91)],
};
const WORD = "CORVANTA";
const WORD_W = 845,
  WORD_H = 106.5,
  WORD_STROKE = 11;
function wordPrims() {
  const out = [];
  [...WORD].forEach((ch, i) => {
    const dx = 25 + i * 102;
    for (const p of LETTERS[ch]) out.push(p.t === "seg" ? seg(p.x1 + dx, p.y1, p.x2 + dx, p.y2) : arc(p.cx + dx, p.cy, p.r, p.a0, p.a1));
  });
  return out;
}

// ---- SVG ------------------------------------------------------------------------------------
const pt = (cx, cy, r, deg) => [cx + r * Math.cos((deg * Math.PI) / 180), cy + r * Math.sin((deg * Math.PI) / 180)];
const f = (v) => +v.toFixed(2);
function arcPath(p) {
  if (p.a1 - p.a0 >= 360) return `M${f(p.cx - p.r)} ${f(p.cy)}a${p.r} ${p.r} 0 1 0 ${2 * p.r} 0a${p.r} ${p.r} 0 1 0 ${-2 * p.r} 0`;
  const [x0, y0] = pt(p.cx, p.cy, p.r, p.a0),
    [x1, y1] = pt(p.cx, p.cy, p.r, p.a1);
  return `M${f(x0)} ${f(y0)}A${p.r} ${p.r} 0 ${p.a1 - p.a0 > 180 ? 1 : 0} 1 ${f(x1)} ${f(y1)}`;
}
const primPath = (p) => (p.t === "seg" ? `M${f(p.x1)} ${f(p.y1)}L${f(p.x2)} ${f(p.y2)}` : arcPath(p));
function gradient(id, a, b) {
  return `<linearGradient id="${id}" x1="0" y1="0" x2="1" y2="1"><stop offset="0" stop-color="${hex(a)}"/><stop offset="1" stop-color="${hex(b)}"/></linearGradient>`;
}
function markSvg(a, b) {
  const ring = arcPath({ cx: MARK.cx, cy: MARK.cy, r: MARK.r, a0: 40, a1: 320 });
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100" width="100" height="100">` +
    `<defs>${gradient("g", a, b)}</defs>` +
    `<path d="${ring}" fill="none" stroke="url(#g)" stroke-width="${MARK.stroke}" stroke-linecap="round"/>` +
    `<circle cx="${MARK.cx}" cy="${MARK.cy}" r="${MARK.dot}" fill="url(#g)"/></svg>\n`
  );
}
function wordSvg(color) {
  const d = wordPrims().map(primPath).join("");
  return (
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${WORD_W} ${WORD_H}" width="${WORD_W}" height="${WORD_H}">` +
    `<path d="${d}" fill="none" stroke="${color}" stroke-width="${WORD_STROKE}" stroke-linecap="round" stroke-linejoin="round"/></svg>\n`
  );
}

// ---- raster ---------------------------------------------------------------------------------
function distSeg(px, py, s) {
  const dx = s.x2 - s.x1,
    dy = s.y2 - s.y1;
  const l = dx * dx + dy * dy;
  const t = l ? Math.max(0, Math.min(1, ((px - s.x1) * dx + (py - s.y1) * dy) / l)) : 0;
  return Math.hypot(px - s.x1 - t * dx, py - s.y1 - t * dy);
}
function distArc(px, py, a) {
  if (a.a1 - a.a0 >= 360) return Math.abs(Math.hypot(px - a.cx, py - a.cy) - a.r);
  let deg = (Math.atan2(py - a.cy, px - a.cx) * 180) / Math.PI;
  while (deg < a.a0) deg += 360;
  if (deg <= a.a1) return Math.abs(Math.hypot(px - a.cx, py - a.cy) - a.r);
  const [x0, y0] = pt(a.cx, a.cy, a.r, a.a0),
    [x1, y1] = pt(a.cx, a.cy, a.r, a.a1);
  return Math.min(Math.hypot(px - x0, py - y0), Math.hypot(px - x1, py - y1));
}
const dist = (px, py, p) => (p.t === "seg" ? distSeg(px, py, p) : distArc(px, py, p));
// Coverage of a stroke of width w at distance d, antialiased over one pixel of `unit` size.
const cover = (d, w, unit) => Math.max(0, Math.min(1, (w / 2 - d) / unit + 0.5));
const mix = (a, b, t) => a.map((v, i) => v + (b[i] - v) * t);
// Source-over of an RGBA float pixel.
function over(px, rgb, alpha) {
  const a = alpha + px[3] * (1 - alpha);
  if (a <= 0) return [0, 0, 0, 0];
  return [0, 1, 2].map((i) => (rgb[i] * alpha + px[i] * px[3] * (1 - alpha)) / a).concat(a);
}

function rasterMark(size, a, b, withTile) {
  const px = new Uint8Array(size * size * 4);
  const s = 100 / size; // units per pixel
  const ring = { t: "arc", cx: MARK.cx, cy: MARK.cy, r: MARK.r, a0: 40, a1: 320 };
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      const ux = (x + 0.5) * s,
        uy = (y + 0.5) * s;
      let p = [0, 0, 0, 0];
      if (withTile) {
        // Rounded square tile, dark, slightly lighter at the top.
        const m = 4,
          rr = 22,
          qx = Math.max(Math.abs(ux - 50) - (50 - m - rr), 0),
          qy = Math.max(Math.abs(uy - 50) - (50 - m - rr), 0);
        const dTile = Math.hypot(qx, qy) - rr;
        const tileA = Math.max(0, Math.min(1, -dTile / s + 0.5));
        p = over(p, mix([0x22, 0x2a, 0x3a], [0x0f, 0x13, 0x1c], uy / 100), tileA);
      }
      const g = mix(a, b, Math.max(0, Math.min(1, (ux + uy) / 200)));
      const scale = withTile ? 0.74 : 1; // the mark sits inside the tile's margin
      const mx = 50 + (ux - 50) / scale,
        my = 50 + (uy - 50) / scale;
      const cov = Math.max(
        cover(dist(mx, my, ring), MARK.stroke, s / scale),
        Math.max(0, Math.min(1, (MARK.dot - Math.hypot(mx - 50, my - 50)) / (s / scale) + 0.5)),
      );
      p = over(p, g, cov);
      const o = (y * size + x) * 4;
      px[o] = Math.round(p[0]);
      px[o + 1] = Math.round(p[1]);
      px[o + 2] = Math.round(p[2]);
      px[o + 3] = Math.round(p[3] * 255);
    }
  return { w: size, h: size, channels: 4, px };
}

function rasterLogo(height, a, b, textColor) {
  // Mark at the left, word mark to its right, on transparent.
  const s = 100 / height;
  const wordScale = 0.5; // word mark height relative to the mark box
  const wordW = WORD_W * wordScale,
    gapU = 18;
  const w = Math.ceil((100 + gapU + wordW) / s);
  const px = new Uint8Array(w * height * 4);
  const ring = { t: "arc", cx: MARK.cx, cy: MARK.cy, r: MARK.r, a0: 40, a1: 320 };
  const prims = wordPrims();
  const wy0 = 50 - (WORD_H * wordScale) / 2;
  for (let y = 0; y < height; y++)
    for (let x = 0; x < w; x++) {
      const ux = (x + 0.5) * s,
        uy = (y + 0.5) * s;
      let p = [0, 0, 0, 0];
      if (ux < 100) {
        const g = mix(a, b, Math.max(0, Math.min(1, (ux + uy) / 200)));
        const cov = Math.max(cover(dist(ux, uy, ring), MARK.stroke, s), Math.max(0, Math.min(1, (MARK.dot - Math.hypot(ux - 50, uy - 50)) / s + 0.5)));
        p = over(p, g, cov);
      } else {
        const wx = (ux - 100 - gapU) / wordScale,
          wy = (uy - wy0) / wordScale;
        let d = Infinity;
        for (const q of prims) d = Math.min(d, dist(wx, wy, q));
        p = over(p, textColor, cover(d, WORD_STROKE, s / wordScale));
      }
      const o = (y * w + x) * 4;
      px[o] = Math.round(p[0]);
      px[o + 1] = Math.round(p[1]);
      px[o + 2] = Math.round(p[2]);
      px[o + 3] = Math.round(p[3] * 255);
    }
  return { w, h: height, channels: 4, px };
}

// Dark backdrop with a soft glow rising from the bottom centre; ordered dithering keeps the
// gradient free of bands while it still compresses well.
function rasterSplash(w, h) {
  const px = new Uint8Array(w * h * 3);
  const base = [0x02, 0x04, 0x0a];
  const bayer = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5];
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const nx = (x / w - 0.5) / 0.62,
        ny = (y / h - 1.04) / 0.62;
      const glow = Math.exp(-(nx * nx + ny * ny) * 2.2);
      const nx2 = (x / w - 0.72) / 0.35,
        ny2 = (y / h - 0.92) / 0.3;
      const glow2 = Math.exp(-(nx2 * nx2 + ny2 * ny2) * 2.5);
      const c = base.map((v, i) => v + glow * [0x1a, 0x3a, 0x8c][i] * 0.85 + glow2 * [0x4a, 0x22, 0x8a][i] * 0.35);
      const d = bayer[(y & 3) * 4 + (x & 3)] / 16 - 0.5;
      const o = (y * w + x) * 3;
      for (let i = 0; i < 3; i++) px[o + i] = Math.max(0, Math.min(255, Math.round(c[i] + d)));
    }
  return { w, h, channels: 3, px };
}

// The call screens' backdrop: the splash's dark field with violet and cyan glows from the sides.
function rasterCallBackdrop(w, h) {
  const px = new Uint8Array(w * h * 3);
  const base = [0x04, 0x05, 0x12];
  const bayer = [0, 8, 2, 10, 12, 4, 14, 6, 3, 11, 1, 9, 15, 7, 13, 5];
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const ax = (x / w - 0.1) / 0.45,
        ay = (y / h - 0.2) / 0.55;
      const bx = (x / w - 0.95) / 0.5,
        by = (y / h - 0.9) / 0.5;
      const ga = Math.exp(-(ax * ax + ay * ay) * 2),
        gb = Math.exp(-(bx * bx + by * by) * 2);
      const c = base.map((v, i) => v + ga * VIOLET[i] * 0.32 + gb * CYAN[i] * 0.22);
      const d = bayer[(y & 3) * 4 + (x & 3)] / 16 - 0.5;
      const o = (y * w + x) * 3;
      for (let i = 0; i < 3; i++) px[o + i] = Math.max(0, Math.min(255, Math.round(c[i] + d)));
    }
  return { w, h, channels: 3, px };
}

// An isometric cube: top, left and right faces in the brand colours, each a flat parallelogram.
function rasterCube(size) {
  const px = new Uint8Array(size * size * 4);
  const c = size / 2,
    r = size * 0.42;
  const P = (a) => [c + r * Math.cos((a * Math.PI) / 180), c + r * Math.sin((a * Math.PI) / 180)];
  const [top, ul, ll, bot, lr, ur] = [P(-90), P(-150), P(150), P(90), P(30), P(-30)];
  const mid = [c, c];
  const faces = [
    [[top, ur, mid, ul], mix(CYAN, VIOLET, 0.2)],
    [[ul, mid, bot, ll], mix(INDIGO, VIOLET, 0.4)],
    [[mid, ur, lr, bot], mix(VIOLET, INDIGO, 0.5)],
  ];
  const inside = (poly, x, y) => {
    let inn = false;
    for (let i = 0, j = poly.length - 1; i < poly.length; j = i++) {
      const [xi, yi] = poly[i],
        [xj, yj] = poly[j];
      if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) inn = !inn;
    }
    return inn;
  };
  for (let y = 0; y < size; y++)
    for (let x = 0; x < size; x++) {
      // 4 x 4 samples per pixel for smooth edges.
      let acc = [0, 0, 0, 0];
      for (let sy = 0; sy < 4; sy++)
        for (let sx = 0; sx < 4; sx++) {
          const X = x + (sx + 0.5) / 4,
            Y = y + (sy + 0.5) / 4;
          for (const [poly, col] of faces)
            if (inside(poly, X, Y)) {
              acc = [acc[0] + col[0], acc[1] + col[1], acc[2] + col[2], acc[3] + 1];
              break;
            }
        }
      const o = (y * size + x) * 4;
      if (acc[3]) for (let i = 0; i < 3; i++) px[o + i] = Math.round(acc[i] / acc[3]);
      px[o + 3] = Math.round((acc[3] / 16) * 255);
    }
  return { w: size, h: size, channels: 4, px };
}

// ---- PNG --------------------------------------------------------------------------------------
const CRC = new Int32Array(256).map((_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});
function crc32(buf) {
  let c = -1;
  for (const b of buf) c = CRC[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ -1) >>> 0;
}
function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "ascii");
  data.copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}
function png({ w, h, channels, px }) {
  const stride = w * channels;
  const raw = Buffer.alloc((stride + 1) * h);
  for (let y = 0; y < h; y++) {
    // Filter "Sub" on every row: gradients become runs of small numbers.
    raw[y * (stride + 1)] = 1;
    for (let i = 0; i < stride; i++) {
      const cur = px[y * stride + i],
        left = i >= channels ? px[y * stride + i - channels] : 0;
      raw[y * (stride + 1) + 1 + i] = (cur - left) & 255;
    }
  }
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(w, 0);
  ihdr.writeUInt32BE(h, 4);
  ihdr[8] = 8;
  ihdr[9] = channels === 4 ? 6 : 2;
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk("IHDR", ihdr),
    chunk("IDAT", deflateSync(raw, { level: 9 })),
    chunk("IEND", Buffer.alloc(0)),
  ]);
}

// ---- output -------------------------------------------------------------------------------------
const out = (path, data) => {
  writeFileSync(path, data);
  console.log(`${path.replace(root, "")}  ${data.length} bytes`);
};
out(pub + "corvanta-mark.svg", markSvg(CYAN, VIOLET));
out(pub + "corvanta-logo-light.svg", markSvg(INDIGO, [0x7c, 0x3a, 0xed]));
out(pub + "corvanta-logo-dark.svg", markSvg(CYAN, VIOLET));
out(pub + "corvanta-wordmark.svg", wordSvg("#f1f5f9"));
out(pub + "corvanta-mark.png", png(rasterMark(256, CYAN, VIOLET, false)));
out(pub + "corvanta-logo-dark.png", png(rasterLogo(160, CYAN, VIOLET, [0xf1, 0xf5, 0xf9])));
out(pub + "Splash-background.png", png(rasterSplash(1920, 1080)));
out(pub + "incoming-outgoing-bg.png", png(rasterCallBackdrop(1600, 1000)));
out(pub + "Corvanta-cube.png", png(rasterCube(256)));
for (const [name, size] of [
  ["32x32.png", 32],
  ["64x64.png", 64],
  ["128x128.png", 128],
  ["128x128@2x.png", 256],
  ["icon.png", 512],
])
  out(icons + name, png(rasterMark(size, CYAN, VIOLET, true)));
