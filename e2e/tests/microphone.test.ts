// The microphone client in the real app: the host captures the test session's PulseAudio source
// (a 440 Hz sine), the page polls the samples and plays them into its microphone track.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../lib/app.js";

// The part of the page's test hooks (window.__corvantaTest) used here.
interface MicrophoneClient {
  subscribe(fn: () => void): () => void;
  readonly isRunning: boolean;
  readonly state: { devices: Array<{ name: string; isDefault: boolean }>; audioStream: MediaStream | null; error: string | null };
}
type Hooks = { __corvantaTest: { microphoneClient(): Promise<MicrophoneClient> } };

let app: RunningApp | undefined;
afterEach(async () => {
  await app?.close();
  app = undefined;
});

test("the microphone track carries the host's 440 Hz source and ends when the last user leaves", async () => {
  app = await launchApp();
  // The page's test hooks come with its code, which a busy machine may still be running.
  await app.page.waitForFunction(() => "__corvantaTest" in window);
  const r = await app.page.evaluate(async () => {
    // No named local functions in here: the test transform wraps them in a helper the page lacks.
    const mic = await (window as unknown as Hooks).__corvantaTest.microphoneClient();
    const unsubscribe = mic.subscribe(() => {});
    for (let i = 0; i < 200 && !mic.state.audioStream; i++) await new Promise((res) => setTimeout(res, 25));
    const stream = mic.state.audioStream;
    if (!stream) return { error: mic.state.error ?? "no stream", devices: mic.state.devices };

    // Listen to the track as a call would for a while and analyse its loudest moment: the test
    // source hands its samples over in bursts, so there is silence in between.
    const ctx = new AudioContext();
    const analyser = ctx.createAnalyser();
    analyser.fftSize = 4096;
    analyser.smoothingTimeConstant = 0;
    ctx.createMediaStreamSource(stream).connect(analyser);
    const wave = new Float32Array(analyser.fftSize);
    const spectrum = new Float32Array(analyser.frequencyBinCount);
    let peak = 0;
    let loudest = 0;
    let frequency = 0;
    for (let i = 0; i < 150; i++) {
      await new Promise((res) => setTimeout(res, 20));
      analyser.getFloatTimeDomainData(wave);
      let sum = 0;
      for (const x of wave) {
        sum += x * x;
        peak = Math.max(peak, Math.abs(x));
      }
      const rms = Math.sqrt(sum / wave.length);
      if (rms > loudest) {
        loudest = rms;
        analyser.getFloatFrequencyData(spectrum);
        let best = 0;
        for (let b = 1; b < spectrum.length; b++) if (spectrum[b] > spectrum[best]) best = b;
        frequency = (best * ctx.sampleRate) / analyser.fftSize;
      }
    }
    await ctx.close();

    unsubscribe();
    const runningRightAfter = mic.isRunning;
    await new Promise((res) => setTimeout(res, 600));
    return {
      error: null,
      devices: mic.state.devices,
      peak,
      frequency,
      binWidth: ctx.sampleRate / analyser.fftSize,
      runningRightAfter,
      runningLater: mic.isRunning,
      streamLater: mic.state.audioStream !== null,
    };
  });

  assert.equal(r.error, null, JSON.stringify(r.devices));
  assert.ok(
    r.devices.some((d) => d.isDefault),
    "the default device is listed",
  );
  assert.ok(r.peak! > 0.01, `non-silent samples arrive (peak ${r.peak})`);
  // Within a couple of analysis bins: the client drops the oldest samples when a burst outruns
  // playback, which raises the pitch slightly; a wrong sample format or channel layout lands far off.
  assert.ok(Math.abs(r.frequency! - 440) <= 2.5 * r.binWidth!, `the tone is 440 Hz (heard ${r.frequency} Hz)`);
  // The 300 ms grace keeps it running through a quick re-subscribe, then it stops.
  assert.equal(r.runningRightAfter, true);
  assert.equal(r.runningLater, false);
  assert.equal(r.streamLater, false);
});
