#!/usr/bin/env node
// Builds the AI interviewer's head, web/public/assets/ai-interviewer.glb: a stylised bust of simple
// shapes with vertex colours (no textures). The head, teeth and tongue carry a mouth shape per
// viseme and "jawOpen"; the head, eyelashes and eye occlusion (the lids) carry the two blinks; one
// looping clip sways the bust. Needs the web project's packages: `cd web && npm ci`, then
// `node tools/make-avatar.mjs` from anywhere.
import { createRequire } from "node:module";
import { mkdirSync } from "node:fs";
import { fileURLToPath, pathToFileURL } from "node:url";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const { Document, NodeIO, Accessor } = await import(pathToFileURL(require.resolve("@gltf-transform/core")).href);

const VISEMES = ["sil", "PP", "FF", "TH", "DD", "kk", "CH", "SS", "nn", "RR", "aa", "E", "I", "O", "U"];
const MOUTH_TARGETS = [...VISEMES.map((v) => `viseme_${v}`), "jawOpen"];
const BLINKS = ["eyeBlinkLeft", "eyeBlinkRight"];

// How each shape moves the mouth: jaw opening, widening, rounding, lips forward, lips pressed,
// lower lip up to the teeth, tongue forward and tongue tip up.
const SHAPES = {
  sil: {},
  PP: { press: 1 },
  FF: { open: 0.1, lipUp: 1 },
  TH: { open: 0.25, tongueFwd: 1 },
  DD: { open: 0.3, tongueUp: 1 },
  kk: { open: 0.35 },
  CH: { open: 0.25, round: 0.4, fwd: 0.5 },
  SS: { open: 0.15, wide: 0.6 },
  nn: { open: 0.2, tongueUp: 0.8 },
  RR: { open: 0.25, round: 0.5 },
  aa: { open: 1, wide: 0.2 },
  E: { open: 0.5, wide: 0.8 },
  I: { open: 0.35, wide: 1 },
  O: { open: 0.7, round: 1, fwd: 0.4 },
  U: { open: 0.3, round: 1.2, fwd: 0.8 },
  jawOpen: { open: 1.2, jaw: 1 },
};

const HEAD = [0, 1.62, 0];
const R = [0.115, 0.135, 0.118];
const MOUTH = [0, HEAD[1] - 0.07, 0];
const EYES = [-0.04, 0.04].map((x) => [x, HEAD[1] + 0.012, 0.095]);
const EYE_R = 0.018;

const SKIN = [0.87, 0.68, 0.56];
const HAIR = [0.18, 0.11, 0.07];
const LIP = [0.72, 0.33, 0.33];
const DARK = [0.2, 0.05, 0.06];

/** A UV sphere scaled by `r` around `c`; `colour(point, normal)` paints each vertex. */
function sphere(c, r, rings, segs, colour, keep = () => true) {
  const pos = [];
  const nor = [];
  const col = [];
  const idx = [];
  for (let i = 0; i <= rings; i++) {
    const th = (Math.PI * i) / rings;
    for (let j = 0; j <= segs; j++) {
      const ph = (2 * Math.PI * j) / segs;
      const n = [Math.sin(th) * Math.sin(ph), Math.cos(th), Math.sin(th) * Math.cos(ph)];
      const p = [c[0] + r[0] * n[0], c[1] + r[1] * n[1], c[2] + r[2] * n[2]];
      pos.push(...p);
      nor.push(...n);
      col.push(...colour(p, n));
    }
  }
  for (let i = 0; i < rings; i++) {
    for (let j = 0; j < segs; j++) {
      const a = i * (segs + 1) + j;
      const b = a + segs + 1;
      if (!keep(i, rings)) continue;
      idx.push(a, b, a + 1, a + 1, b, b + 1);
    }
  }
  return { pos, nor, col, idx };
}

/** A closed cylinder along y (neck, shoulders). */
function cylinder(c, rTop, rBottom, h, segs, colour) {
  const pos = [];
  const nor = [];
  const col = [];
  const idx = [];
  for (let k = 0; k <= 1; k++) {
    const y = c[1] + (k ? h / 2 : -h / 2);
    const r = k ? rTop : rBottom;
    for (let j = 0; j <= segs; j++) {
      const ph = (2 * Math.PI * j) / segs;
      const n = [Math.sin(ph), 0, Math.cos(ph)];
      pos.push(c[0] + r * n[0], y, c[2] + r * n[2] * 0.8);
      nor.push(...n);
      col.push(...colour);
    }
  }
  for (let j = 0; j < segs; j++) idx.push(j, j + 1, j + segs + 1, j + 1, j + segs + 2, j + segs + 1);
  return { pos, nor, col, idx };
}

const gauss = (d2) => Math.exp(-d2);

/** Where a vertex of the mouth region goes under a shape; `part` scales it for teeth and tongue. */
function mouthDelta(p, s, part = "lips") {
  const dx = p[0] - MOUTH[0];
  const dy = p[1] - MOUTH[1];
  const front = p[2] > 0.05 ? 1 : 0;
  const lower = dy < 0 ? 1 : 0;
  const open = s.open ?? 0;
  if (part === "teeth") return lower ? [0, -0.02 * open, 0] : [0, 0.002 * open, 0];
  if (part === "tongue") {
    const tip = p[2] > 0.06 ? 1 : 0;
    return [0, -0.018 * open + 0.01 * (s.tongueUp ?? 0) * tip, 0.015 * (s.tongueFwd ?? 0) * tip];
  }
  const w = front * gauss((dx * dx) / 0.03 ** 2 + (dy * dy) / 0.022 ** 2);
  // The jaw: the lower face, wider than the lips.
  const jw = front * lower * (s.jaw ?? 0) * gauss((dx * dx) / 0.06 ** 2 + (dy * dy) / 0.05 ** 2);
  const y = w * (lower ? -0.016 * open + 0.006 * (s.lipUp ?? 0) : 0.004 * open) - Math.sign(dy) * 0.003 * (s.press ?? 0) * w - 0.012 * jw;
  const x = dx * w * (0.35 * (s.wide ?? 0) - 0.3 * (s.round ?? 0));
  const z = w * (0.01 * (s.fwd ?? 0) + 0.004 * (s.round ?? 0) - 0.003 * (s.lipUp ?? 0) * lower);
  return [x, y, z];
}

/** The upper lid of an eye turned down over it. */
function blinkDelta(p, eye, amount) {
  const rel = [p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]];
  const a = -Math.PI * 0.55 * amount;
  const y = rel[1] * Math.cos(a) - rel[2] * Math.sin(a);
  const z = rel[1] * Math.sin(a) + rel[2] * Math.cos(a);
  return [0, y - rel[1], z - rel[2]];
}

const headColour = (p, n) => {
  const dx = p[0] - MOUTH[0];
  const dy = p[1] - MOUTH[1];
  if (n[1] > 0.45 || (n[2] < -0.1 && n[1] > -0.4)) return HAIR;
  if (n[2] > 0.5 && Math.abs(dx) < 0.03 && Math.abs(dy) < 0.002) return DARK;
  if (n[2] > 0.5 && (dx * dx) / 0.028 ** 2 + (dy * dy) / 0.011 ** 2 < 1) return LIP;
  for (const e of EYES) if (n[2] > 0.4 && Math.abs(p[0] - e[0]) < 0.02 && p[1] - e[1] > 0.022 && p[1] - e[1] < 0.028) return HAIR;
  return SKIN;
};

const doc = new Document();
const buffer = doc.createBuffer();
const scene = doc.createScene("Scene");
const root = doc.createNode("AvatarRoot");
scene.addChild(root);
const material = doc.createMaterial("Vertex colour").setBaseColorFactor([1, 1, 1, 1]).setRoughnessFactor(0.7).setMetallicFactor(0);

const acc = (type, array) => doc.createAccessor().setType(type).setArray(array).setBuffer(buffer);

/** A mesh node; `targets` maps a target name to a function giving each vertex's displacement. */
function addMesh(name, g, targets = {}) {
  const prim = doc
    .createPrimitive()
    .setAttribute("POSITION", acc(Accessor.Type.VEC3, new Float32Array(g.pos)))
    .setAttribute("NORMAL", acc(Accessor.Type.VEC3, new Float32Array(g.nor)))
    .setAttribute("COLOR_0", acc(Accessor.Type.VEC3, new Float32Array(g.col)))
    .setIndices(acc(Accessor.Type.SCALAR, new Uint16Array(g.idx)))
    .setMaterial(material);
  const names = Object.keys(targets);
  for (const t of names) {
    const d = new Float32Array(g.pos.length);
    for (let i = 0; i < g.pos.length; i += 3) {
      const v = targets[t]([g.pos[i], g.pos[i + 1], g.pos[i + 2]]);
      // Below a tenth of a millimetre is no movement, so the sparse target stays small.
      for (let k = 0; k < 3; k++) d[i + k] = Math.abs(v[k]) < 1e-4 ? 0 : v[k];
    }
    prim.addTarget(doc.createPrimitiveTarget(t).setAttribute("POSITION", acc(Accessor.Type.VEC3, d).setSparse(true)));
  }
  const mesh = doc.createMesh(name).addPrimitive(prim);
  if (names.length) mesh.setWeights(names.map(() => 0)).setExtras({ targetNames: names });
  root.addChild(doc.createNode(name).setMesh(mesh));
}

const mouthTargets = (part) => Object.fromEntries(MOUTH_TARGETS.map((t) => [t, (p) => mouthDelta(p, SHAPES[t.replace("viseme_", "")], part)]));
const brow = (eye) => (p) => {
  const d2 = ((p[0] - eye[0]) ** 2 + (p[1] - eye[1] - 0.025) ** 2) / 0.02 ** 2;
  return p[2] > 0.05 ? [0, -0.004 * gauss(d2), 0] : [0, 0, 0];
};

addMesh("Body", cylinder([0, 1.22, -0.01], 0.16, 0.24, 0.3, 24, [0.16, 0.3, 0.5]));
addMesh("Neck", cylinder([0, 1.43, -0.01], 0.05, 0.055, 0.16, 16, SKIN));
addMesh("Head", sphere(HEAD, R, 34, 44, headColour), { ...mouthTargets("lips"), eyeBlinkLeft: brow(EYES[1]), eyeBlinkRight: brow(EYES[0]) });
addMesh(
  "Teeth",
  sphere([0, MOUTH[1] + 0.001, 0.085], [0.022, 0.006, 0.01], 6, 12, () => [0.96, 0.95, 0.9]),
  mouthTargets("teeth"),
);
addMesh(
  "Tongue",
  sphere([0, MOUTH[1] - 0.006, 0.07], [0.016, 0.004, 0.014], 6, 12, () => [0.75, 0.3, 0.32]),
  mouthTargets("tongue"),
);
const eyeColour = (e) => (p) => {
  const d = Math.hypot(p[0] - e[0], p[1] - e[1]);
  return p[2] > e[2] + EYE_R * 0.8 ? (d < EYE_R * 0.35 ? [0.05, 0.05, 0.06] : [0.25, 0.4, 0.55]) : [0.97, 0.97, 0.97];
};
for (const [i, e] of EYES.entries()) addMesh(i ? "EyeLeft" : "EyeRight", sphere(e, [EYE_R, EYE_R, EYE_R], 10, 16, eyeColour(e)));
// The lids: upper shells of the eyes that turn down to close them; the lashes sit on their rims.
const blinkOf = (p) => (p[0] > 0 ? "eyeBlinkLeft" : "eyeBlinkRight");
const lidTargets = Object.fromEntries(BLINKS.map((b) => [b, (p) => (blinkOf(p) === b ? blinkDelta(p, EYES[b === "eyeBlinkLeft" ? 1 : 0], 1) : [0, 0, 0])]));
const merge = (parts) => {
  const out = { pos: [], nor: [], col: [], idx: [] };
  for (const g of parts) {
    const base = out.pos.length / 3;
    out.pos.push(...g.pos);
    out.nor.push(...g.nor);
    out.col.push(...g.col);
    out.idx.push(...g.idx.map((i) => i + base));
  }
  return out;
};
const upper = (i, rings) => i < rings * 0.45;
addMesh("EyeOcclusion", merge(EYES.map((e) => sphere(e, [EYE_R * 1.12, EYE_R * 1.12, EYE_R * 1.12], 10, 16, () => SKIN, upper))), lidTargets);
addMesh(
  "Eyelashes",
  merge(EYES.map((e) => sphere([e[0], e[1] + EYE_R * 0.5, e[2] + EYE_R * 0.9], [EYE_R * 0.95, EYE_R * 0.12, EYE_R * 0.35], 4, 12, () => HAIR))),
  lidTargets,
);

// Idle sway: a slow turn and tilt of the whole bust, looping.
const times = [0, 1, 2, 3, 4];
const quat = (yaw, roll) => {
  const cy = Math.cos(yaw / 2),
    sy = Math.sin(yaw / 2),
    cr = Math.cos(roll / 2),
    sr = Math.sin(roll / 2);
  return [sy * sr, sy * cr, cy * sr, cy * cr];
};
const sway = [quat(0, 0), quat(0.04, 0.015), quat(0, 0), quat(-0.04, -0.015), quat(0, 0)].flat();
const sampler = doc
  .createAnimationSampler()
  .setInput(acc(Accessor.Type.SCALAR, new Float32Array(times)))
  .setOutput(acc(Accessor.Type.VEC4, new Float32Array(sway)))
  .setInterpolation("LINEAR");
const channel = doc.createAnimationChannel().setTargetNode(root).setTargetPath("rotation").setSampler(sampler);
doc.createAnimation("avaturn_animation").addSampler(sampler).addChannel(channel);

const out = fileURLToPath(new URL("../web/public/assets/", import.meta.url));
mkdirSync(out, { recursive: true });
await new NodeIO().write(`${out}ai-interviewer.glb`, doc);
console.log(`wrote ${out}ai-interviewer.glb`);
