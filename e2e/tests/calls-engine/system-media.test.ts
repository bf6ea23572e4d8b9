// With the system's devices (CORVANTA_TEST_MEDIA=system) the app captures the test session's
// PulseAudio 440 Hz source: the call peer hears it, and live transcription under the app's real
// policy turns it into a committed "tone 440 Hz" line in the meeting's transcript.
import { afterEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { appUntil, join, leave, makeMeeting, newEngine, ROOM } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_MEDIA: "system" } });
let peer: CallPeer | undefined;
afterEach(async () => {
  await peer?.close();
  peer = undefined;
});

test("the peer hears the system's 440 Hz and transcription commits it to the meeting's transcript", async () => {
  await makeMeeting();
  const app = await signedIn();
  await newEngine(app.page);
  peer = await startCallPeer(ROOM);
  await join(app.page, (await double.user("ada@corvanta.test")).id, { video: false });
  try {
    await appUntil(app.page, "connected", (x) => x.state.connected);
    // By the user, not the first participant id: on a loaded machine the engine may rejoin under a new one.
    const adaId = (await double.user("ada@corvanta.test")).id;
    const heard = await peer.until("the app's tone", (p) =>
      p.tracks.some((t) => t.kind === "audio" && p.participants.some((x) => x.id === t.streamId && x.user_id === adaId) && Math.abs(t.frequency - 440) <= 5),
    );
    assert.ok(heard);

    await app.page.evaluate(`(async () => {
      const t = await window.__corvantaTest.createTranscription();
      window.__transcription = t;
      t.update({ meetingId: ${JSON.stringify(ROOM)}, stream: window.__call.engine.getSnapshot().localStream, speaker: "Ada Lindqvist", enabled: true, policy: null });
    })()`);
    const lines = await until(
      "a committed line in the transcript",
      async () => {
        const l = await control("GET", `/__control/speech/transcripts/${ROOM}`);
        return l.length ? l : undefined;
      },
      40_000,
    );
    // Measured from the PCM after sample-picking over a short window: near the source (a busy
    // machine's capture can drop a few frames inside that window).
    const hz = Number(/^tone (\d+) Hz$/.exec(lines[0].text)?.[1]);
    assert.ok(Math.abs(hz - 440) <= 10, JSON.stringify(lines));
    assert.equal(lines[0].speaker, "Ada Lindqvist");
    const speech = await control("GET", "/__control/speech");
    assert.equal(speech.sessions[0].badChunks, 0);
  } finally {
    await app.page.evaluate("window.__transcription && window.__transcription.stop()").catch(() => {});
    await leave(app.page);
  }
});
