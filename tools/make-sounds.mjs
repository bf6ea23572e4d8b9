#!/usr/bin/env node
// Synthesises the interface's three sounds from the tones below and encodes them with Debian's
// `lame` (apt-get install lame) into web/public/sounds/. Run from anywhere: `node tools/make-sounds.mjs`.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const RATE = 44_100;
const out = fileURLToPath(new URL("../web/public/sounds/", import.meta.url));
mkdirSync(out, { recursive: true });

/** A note: start and length in seconds, frequencies in Hz, with a soft attack and an exponential decay. */
function render(seconds, notes) {
  const buf = new Float32Array(Math.round(seconds * RATE));
  for (const { at, len, freqs, gain = 0.3, decay = 4 } of notes) {
    const start = Math.round(at * RATE);
    const n = Math.round(len * RATE);
    for (let i = 0; i < n && start + i < buf.length; i++) {
      const t = i / RATE;
      const env = Math.min(1, t / 0.01) * Math.exp(-decay * t) * Math.min(1, (n - i) / (0.02 * RATE));
      let v = 0;
      for (const f of freqs) v += Math.sin(2 * Math.PI * f * t) + 0.25 * Math.sin(4 * Math.PI * f * t);
      buf[start + i] += (gain * env * v) / freqs.length;
    }
  }
  return buf;
}

function wav(samples) {
  const data = Buffer.alloc(samples.length * 2);
  samples.forEach((s, i) => data.writeInt16LE(Math.round(Math.max(-1, Math.min(1, s)) * 32767), i * 2));
  const h = Buffer.alloc(44);
  h.write("RIFF", 0);
  h.writeUInt32LE(36 + data.length, 4);
  h.write("WAVEfmt ", 8);
  h.writeUInt32LE(16, 16);
  h.writeUInt16LE(1, 20);
  h.writeUInt16LE(1, 22);
  h.writeUInt32LE(RATE, 24);
  h.writeUInt32LE(RATE * 2, 28);
  h.writeUInt16LE(2, 32);
  h.writeUInt16LE(16, 34);
  h.write("data", 36);
  h.writeUInt32LE(data.length, 40);
  return Buffer.concat([h, data]);
}

const SOUNDS = {
  // Two short double-tone bursts and a pause: loops as the ring and the ring-back.
  "incoming-call-sound": render(2.4, [
    { at: 0, len: 0.4, freqs: [440, 480], decay: 1 },
    { at: 0.5, len: 0.4, freqs: [440, 480], decay: 1 },
  ]),
  // A rising two-note chime.
  "notification-sound": render(0.6, [
    { at: 0, len: 0.25, freqs: [880], decay: 8 },
    { at: 0.12, len: 0.45, freqs: [1318.5], decay: 7 },
  ]),
  // Three falling notes, done within 1.75 s.
  "hang-up-sound": render(1.2, [
    { at: 0, len: 0.3, freqs: [660], decay: 5 },
    { at: 0.25, len: 0.3, freqs: [523.25], decay: 5 },
    { at: 0.5, len: 0.6, freqs: [392], decay: 4 },
  ]),
};

const tmp = mkdtempSync(join(tmpdir(), "sounds-"));
try {
  for (const [name, samples] of Object.entries(SOUNDS)) {
    const src = join(tmp, name + ".wav");
    const dst = join(out, name + ".mp3");
    writeFileSync(src, wav(samples));
    execFileSync("lame", ["--quiet", "--noreplaygain", "-m", "m", "-b", "64", src, dst]);
    console.log(`web/public/sounds/${name}.mp3  ${readFileSync(dst).length} bytes`);
  }
} finally {
  rmSync(tmp, { recursive: true, force: true });
}
