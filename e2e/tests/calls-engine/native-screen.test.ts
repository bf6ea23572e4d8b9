// The host's own screen capture when the browser's display capture is refused: a screen share and
// the host's recording both run on it side by side.
import { afterEach, test } from "node:test";
import type { Page } from "playwright-core";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { explained } from "../calls/helpers.js";
import { appReport, appUntil, join, leave, makeMeeting, newEngine, ROOM } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");
let peer: CallPeer | undefined;
afterEach(async () => {
  await peer?.close();
  peer = undefined;
});

// The user turns the browser's picker down every time.
const REFUSE_PICKER = `(() => {
  window.__refusedPickers = 0;
  navigator.mediaDevices.getDisplayMedia = () => { window.__refusedPickers++; return Promise.reject(new DOMException("Permission denied", "NotAllowedError")); };
})()`;

// Starts the meeting's recorder and counts the frames its own capture paints.
const START_RECORDER = `(async () => {
  window.__rec = await window.__corvantaTest.createRecorder(${JSON.stringify(ROOM)});
  await window.__rec.start();
  window.__recFrames = 0;
  const v = document.createElement("video");
  v.muted = true;
  v.srcObject = new MediaStream(window.__rec.screen.getVideoTracks());
  const tick = () => { window.__recFrames++; v.requestVideoFrameCallback(tick); };
  v.requestVideoFrameCallback(tick);
  // Not awaited: play() settles only with a first frame, and the painting is what is watched.
  v.play().catch(() => {});
})()`;

// Counts the frames the shared screen's own capture paints in the page (the share's side of the
// host's capture, whatever the media path to the peer is doing).
const WATCH_SHARE = `(async () => {
  window.__shareFrames = 0;
  const v = document.createElement("video");
  v.muted = true;
  v.srcObject = new MediaStream(window.__call.engine.getSnapshot().screenStream.getVideoTracks());
  const tick = () => { window.__shareFrames++; v.requestVideoFrameCallback(tick); };
  v.requestVideoFrameCallback(tick);
  // Not awaited: play() settles only with a first frame, and the painting is what is watched.
  v.play().catch(() => {});
})()`;

async function shareGoesOn(page: Page, what: string): Promise<void> {
  const painted = () => page.evaluate("window.__shareFrames") as Promise<number>;
  const from = await painted();
  await until(what, async () => (await painted()) > from + 10, 60_000);
}

async function recorderGoesOn(page: Page, what: string): Promise<void> {
  const recorded = () => page.evaluate("window.__recFrames") as Promise<number>;
  const from = await recorded();
  await until(what, async () => (await recorded()) > from + 10, 60_000);
}

const within = <T>(ms: number, p: Promise<T>): Promise<T> =>
  Promise.race([p, new Promise<T>((_, no) => setTimeout(() => no(new Error(`not settled within ${ms} ms`)), ms).unref())]);

test("display capture refused: a share and a recording run side by side on the host's capture", async () => {
  await makeMeeting();
  const { page } = await signedIn();
  await newEngine(page);
  peer = await startCallPeer(ROOM, { silent: true });
  const adaId = (await double.user("ada@corvanta.test")).id;
  await join(page, adaId, { video: false });
  await appUntil(page, "connected", (x) => x.state.connected && !!x.state.myParticipantId, 90_000);
  await page.evaluate(REFUSE_PICKER);
  // By the user: on a loaded machine the engine may rejoin under a new participant id (the share
  // goes on under it).
  const screenFrames = async () => {
    const r = await peer!.report();
    const ids = r.participants.filter((p) => p.user_id === adaId).map((p) => `screen-${p.id}`);
    return r.tracks.filter((t) => t.kind === "video" && ids.includes(t.streamId)).reduce((n, t) => Math.max(n, t.frames), 0);
  };
  const peerDecodesMore = async (what: string) => {
    const from = await screenFrames();
    await explained(
      ROOM,
      until(what, async () => (await screenFrames()) > from + 10, 90_000),
    );
  };
  try {
    assert.equal(await page.evaluate("window.__call.engine.toggleScreenShare()"), true);
    await peerDecodesMore("the peer decoding the shared screen");
    // The host's picture of the whole Xvfb screen, at its own size.
    const big = (await peer.report()).tracks.filter((t) => t.kind === "video" && t.streamId.startsWith("screen-")).map((t) => [t.width, t.height]);
    assert.ok(
      big.some(([w, h]) => w === 1920 && h === 1080),
      JSON.stringify(big),
    );
    await page.evaluate(WATCH_SHARE);
    await shareGoesOn(page, "the share's capture painting");

    // A recording started meanwhile runs on the same capture while the share goes on, and the
    // peer still decodes the share.
    await page.evaluate(START_RECORDER);
    await recorderGoesOn(page, "the recorder's capture painting");
    await shareGoesOn(page, "the share's capture beside the recording");
    await peerDecodesMore("the peer decoding the share beside the recording");
    assert.equal(await page.evaluate("window.__refusedPickers"), 2, "each capture asked the browser first");
    assert.equal((await appReport(page)).state.screenShareError, null);
    // The recording holds what was painted.
    const stopped = (await page.evaluate(`Promise.race([
      window.__rec.stop().then((f) => ({ id: f && f.id }), (e) => ({ error: String(e) })),
      new Promise((r) => setTimeout(() => r({ error: "the recording did not stop within a minute" }), 60000)),
    ])`)) as { id?: string; error?: string };
    assert.ok(stopped.id, JSON.stringify(stopped));
  } finally {
    // Bounded: an earlier failure must not turn into a wait without end here.
    await within(60_000, page.evaluate("window.__rec && window.__rec.stop()")).catch(() => {});
    await within(60_000, leave(page)).catch(() => {});
  }
});
