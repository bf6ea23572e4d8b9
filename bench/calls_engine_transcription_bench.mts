// Live transcription's work per second of microphone audio against real time: each 4,096-frame
// block at 48 kHz is picked down to 16 kHz, scaled to 16-bit PCM, Base64-encoded and wrapped in its
// "input_audio_chunk" message, as the app does for every block. Prints figures; never fails on time.
// Run: cd e2e && node --import tsx ../bench/calls_engine_transcription_bench.mts
import { chunkText } from "../web/media/pcm.ts";

const RATE = 48000;
const BLOCK = 4096;
const BLOCKS = Number(process.env.BLOCKS ?? 3000);
const ROUNDS = Number(process.env.ROUNDS ?? 7);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;

// A voice-like block: two tones and some noise, peaks past full scale to exercise the clamp.
const blocks = Array.from({ length: 16 }, (_, b) => {
  const x = new Float32Array(BLOCK);
  for (let i = 0; i < BLOCK; i++) {
    const t = (b * BLOCK + i) / RATE;
    x[i] = 0.7 * Math.sin(2 * Math.PI * 220 * t) + 0.4 * Math.sin(2 * Math.PI * 1330 * t) + 0.1 * (Math.random() - 0.5);
  }
  return x;
});

let sink = 0;
const run = (n: number) => {
  for (let i = 0; i < n; i++) {
    const text = JSON.stringify({
      message_type: "input_audio_chunk",
      audio_base_64: chunkText(blocks[i % blocks.length]!, RATE),
      commit: false,
      sample_rate: 16000,
    });
    sink += text.length;
  }
};
run(500); // warm-up
sink = 0;
const perSecond: number[] = [];
for (let r = 0; r < ROUNDS; r++) {
  const t0 = process.hrtime.bigint();
  run(BLOCKS);
  const ms = Number(process.hrtime.bigint() - t0) / 1e6;
  perSecond.push(ms / ((BLOCKS * BLOCK) / RATE));
}
const ms = median(perSecond);
console.log(
  `transcription pipeline: ${ms.toFixed(3)} ms of work per second of audio = ${(ms / 10).toFixed(3)} % of real time (goal < 1 %); ${(sink / ROUNDS / BLOCKS).toFixed(0)} characters per block message`,
);
