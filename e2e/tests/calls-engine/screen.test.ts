// Screen sharing through the media server as the call peer sees it: a second share in the same
// call, and a share that outlives a rejoin (the browser's display capture and the host's own).
import { afterEach, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { join as joinPath } from "node:path";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { sqliteRead } from "../../lib/sqlite.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { explained } from "../calls/helpers.js";
import { appReport, appUntil, join, leave, makeMeeting, newEngine, roomState, ROOM } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");
let peer: CallPeer | undefined;
let adaId = "";
let traceDb = "";

beforeEach(async () => {
  await makeMeeting();
  adaId = (await double.user("ada@corvanta.test")).id;
});
afterEach(async () => {
  await peer?.close();
  peer = undefined;
});

// The user turns the browser's picker down: the engine falls back to the host's capture.
const REFUSE_PICKER = `navigator.mediaDevices.getDisplayMedia = () => Promise.reject(new DOMException("Permission denied", "NotAllowedError"))`;

async function signedInApp(): Promise<Page> {
  const app = await signedIn();
  traceDb = joinPath(app.home.env.XDG_CONFIG_HOME!, "com.vorlumex.corvanta", "corvanta.db");
  return app.page;
}

/** `wait`, whose failure also says what the media server forwards and what the engine did. */
async function diagnosed<T>(wait: Promise<T>): Promise<T> {
  try {
    return await explained(ROOM, wait);
  } catch (e) {
    if (e instanceof Error) e.message += `\nengine trace:\n${sqliteRead(traceDb, "SELECT ts, event, detail FROM sfu_debug ORDER BY id")}`;
    throw e;
  }
}

async function connected(page: Page): Promise<string> {
  await newEngine(page);
  peer = await startCallPeer(ROOM, { silent: true });
  await join(page, adaId, { video: false });
  return (await appUntil(page, "connected", (x) => x.state.connected && !!x.state.myParticipantId, 90_000)).state.myParticipantId!;
}

/**
 * Waits until the peer decodes the user's screen on a track that began after `since` (the peer
 * page's clock), under `sharer` or, without one, under any participant id of the user (a loaded
 * machine may make the engine rejoin under a new one).
 */
async function peerDecodesScreen(sharer: string | null, since = 0): Promise<void> {
  await diagnosed(
    peer!.until(
      `${sharer ?? "the user"}'s screen decoded`,
      (r) => {
        const ids = sharer ? [sharer] : r.participants.filter((p) => p.user_id === adaId).map((p) => p.id);
        return r.tracks.some((t) => t.kind === "video" && ids.some((id) => t.streamId === `screen-${id}`) && t.frames > 10 && (t.firstFrameAt ?? 0) > since);
      },
      90_000,
    ),
  );
}

/** The engine's own record of descriptions the browser refused. */
const refusedDescriptions = () =>
  sqliteRead(traceDb, "SELECT event, detail FROM sfu_debug WHERE event LIKE '%applyOffer-failed' OR event LIKE '%applyAnswer-failed'").trim();

const peerClock = () => peer!.page.evaluate("performance.now()") as Promise<number>;
const share = (page: Page) => page.evaluate("window.__call.engine.toggleScreenShare()") as Promise<boolean>;
const screenTrackId = (page: Page) => page.evaluate("window.__call.engine.getSnapshot().screenStream.getVideoTracks()[0].id") as Promise<string>;

/** The sources the server receives from `id`, or from the user's current participant. */
async function serverSources(id: string | null): Promise<string[]> {
  return ((await roomState()).participants.find((p: any) => (id ? p.id === id : p.userId === adaId))?.sources ?? []).map((s: any) => s.source);
}

// A wait inside the page has no bound of its own: a test that stalls fails instead of holding the run.
const BOUND = { timeout: 360_000 };

test("share, stop, share again: the peer decodes the second share, and the browser takes every description", BOUND, async () => {
  const page = await signedInApp();
  await connected(page);
  try {
    assert.equal(await share(page), true);
    await peerDecodesScreen(null);
    assert.equal(await share(page), false);
    await diagnosed(until("the first share gone from the server", async () => !(await serverSources(null)).includes("screen"), 30_000));

    const since = await peerClock();
    assert.equal(await share(page), true);
    await peerDecodesScreen(null, since);
    assert.equal(
      refusedDescriptions(),
      "",
      `the browser refused a description; engine trace:\n${sqliteRead(traceDb, "SELECT ts, event, detail FROM sfu_debug ORDER BY id")}`,
    );
    assert.deepEqual(
      (await serverSources(null)).filter((s) => s === "screen"),
      ["screen"],
    );
  } finally {
    await leave(page);
  }
});

const captures: Array<[string, string | null]> = [
  ["the browser's display capture", null],
  ["the host's capture", REFUSE_PICKER],
];

for (const [capture, setup] of captures) {
  test(`a dropped socket while sharing through ${capture}: the rejoin publishes the same screen track again`, BOUND, async () => {
    const page = await signedInApp();
    const before = await connected(page);
    try {
      if (setup) await page.evaluate(setup);
      assert.equal(await share(page), true);
      await peerDecodesScreen(before);
      const track = await screenTrackId(page);

      const since = await peerClock();
      await control("POST", "/__control/media/drop", { room: ROOM, participant: before });
      const back = await appUntil(page, "rejoined", (x) => x.state.connected && !!x.state.myParticipantId && x.state.myParticipantId !== before, 90_000);
      assert.equal(back.state.screenShareEnabled, true);
      assert.equal(await screenTrackId(page), track, "the same capture goes on");
      const current = async () => (await roomState()).participants.find((p: any) => p.userId === adaId && p.id !== before);
      await diagnosed(until("the screen published again", async () => (await current())?.published[track] === "screen", 30_000));
      await peerDecodesScreen(null, since);
      assert.equal((await appReport(page)).state.screenShareError, null);

      // Stopping it afterwards ends it at the server too.
      assert.equal(await share(page), false);
      await diagnosed(until("the share gone from the server", async () => !(await serverSources(null)).includes("screen"), 30_000));
    } finally {
      await leave(page);
    }
  });
}
