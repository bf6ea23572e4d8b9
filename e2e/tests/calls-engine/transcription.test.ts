// Live transcription in the app against the speech double: a muted (disabled) microphone track
// sends nothing while the socket stays open, and audio flows again on the same socket once the
// track is enabled.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { makeMeeting, ROOM } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

interface Session {
  open: boolean;
  chunks: number;
  badChunks: number;
}
const sessions = async () => (await control("GET", "/__control/speech")).sessions as Session[];

test("a disabled track sends no chunk; the socket stays open and chunks resume when it is enabled", async () => {
  await makeMeeting();
  const { page } = await signedIn();
  await page.evaluate(`(async () => {
    const stream = await navigator.mediaDevices.getUserMedia({ audio: true });
    const t = await window.__corvantaTest.createTranscription();
    // The test's clock: a node of the transcription's block size on the same track counts the
    // audio blocks the page has processed.
    const ctx = new AudioContext();
    const node = ctx.createScriptProcessor(4096, 1, 1);
    const mute = ctx.createGain();
    mute.gain.value = 0;
    ctx.createMediaStreamSource(stream).connect(node);
    node.connect(mute);
    mute.connect(ctx.destination);
    window.__tx = { t, stream, ctx, node, blocks: 0 };
    node.onaudioprocess = () => window.__tx.blocks++;
    t.update({ meetingId: ${JSON.stringify(ROOM)}, stream, speaker: "Ada Lindqvist", enabled: true, policy: null });
  })()`);
  const blocks = () => page.evaluate("window.__tx.blocks") as Promise<number>;
  const afterBlocks = async (n: number) => {
    const from = await blocks();
    await until(`${n} audio blocks processed`, async () => (await blocks()) >= from + n, 30_000);
  };
  try {
    await until("chunks streaming", async () => ((await sessions())[0]?.chunks ?? 0) >= 5, 30_000);
    await page.evaluate("window.__tx.stream.getAudioTracks()[0].enabled = false");
    // Chunks of blocks taken before the switch may still be on their way.
    await afterBlocks(3);
    const before = (await sessions())[0]!.chunks;
    await afterBlocks(20);
    const during = await sessions();
    assert.deepEqual(
      during.map((s) => ({ open: s.open, chunks: s.chunks })),
      [{ open: true, chunks: before }],
    );

    await page.evaluate("window.__tx.stream.getAudioTracks()[0].enabled = true");
    await until("chunks again", async () => ((await sessions())[0]?.chunks ?? 0) >= before + 5, 30_000);
    const after = await sessions();
    assert.equal(after.length, 1, "the same socket");
    assert.equal(after[0]!.badChunks, 0);
  } finally {
    await page
      .evaluate("window.__tx && (window.__tx.t.stop(), window.__tx.ctx.close(), window.__tx.stream.getTracks().forEach((t) => t.stop()))")
      .catch(() => {});
  }
});
