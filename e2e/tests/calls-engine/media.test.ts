// Real media between the app and a call peer through the double's media server: both decode each
// other, the app publishes three simulcast layers, and its layer choice follows the speaker.
import { afterEach, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { useSignedInApp } from "../../lib/shared.js";
import { startCallPeer, type CallPeer } from "../../lib/call-peer.js";
import { appReport, appUntil, countWhile, join, leave, makeMeeting, newEngine, packetsOf, roomState, ROOM } from "./helpers.js";
import { explained } from "../calls/helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");
let peer: CallPeer | undefined;
let adaId = "";

beforeEach(async () => {
  await makeMeeting();
  adaId = (await double.user("ada@corvanta.test")).id;
});
afterEach(async () => {
  await peer?.close();
  peer = undefined;
});

test("app and call peer exchange live video and audio; the speaking peer is asked for its full layer", async () => {
  const app = await signedIn();
  await newEngine(app.page);
  peer = await startCallPeer(ROOM, { hz: 660, silent: true });
  await join(app.page, adaId);
  try {
    const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
    const r = await appUntil(
      app.page,
      "peer video and audio decoded",
      (x) =>
        x.state.connected &&
        Object.values(x.videos).some((v) => v.participantId === peerId && v.frames > 10) &&
        Object.values(x.audio).some((a) => a.participantId === peerId),
    );
    assert.deepEqual(
      r.state.participants.map((p) => p.id),
      [peerId],
      "the user's own entry is not a remote participant",
    );
    const appId = r.state.myParticipantId!;
    const seen = await peer.until(
      "app video and audio",
      (p) =>
        p.tracks.some((t) => t.kind === "video" && t.streamId === appId && t.frames > 10) &&
        p.tracks.some((t) => t.kind === "audio" && t.streamId === appId && t.level > 0),
    );
    assert.ok(seen.tracks.some((t) => t.id === `${appId}::camera`));

    // The app's camera reaches the server as three layers.
    const published = await until(
      "three rids",
      async () => {
        const st = await roomState();
        const me = st.participants.find((p: any) => p.id === appId);
        return me?.sources.find((s: any) => s.source === "camera" && s.rids.length === 3) ? me : undefined;
      },
      30_000,
    );
    assert.deepEqual(published.sources.find((s: any) => s.source === "camera").rids, ["f", "h", "q"]);

    const layerOf = async () => {
      const st = await roomState();
      return st.participants.find((p: any) => p.id === appId)?.subscriptions.find((s: any) => s.trackId === `${peerId}::camera`)?.layer;
    };
    const layersSent = async () =>
      (await roomState()).messages.filter((m: any) => m.from === appId && m.type === "layer" && m.track_id === `${peerId}::camera`).map((m: any) => m.rid);
    await until("h asked for the silent peer", async () => (await layersSent()).includes("h"));

    // The peer's 660 Hz tone makes it the active speaker: its video goes from "h" to "f".
    await peer.setAudio(true);
    await appUntil(app.page, "peer tone measured", (x) => Object.values(x.audio).some((a) => a.participantId === peerId && Math.abs(a.frequency - 660) < 5));
    await appUntil(app.page, "peer as active speaker", (x) => x.state.activeSpeakerId === peerId);
    await until("layer f for the speaker", async () => (await layerOf()) === "f", 30_000);
    assert.deepEqual((await layersSent()).slice(0, 2), ["h", "f"], "sent once per change");
  } finally {
    await leave(app.page);
  }
});

test("seven synthetic participants make the app ask for the smallest layer", async () => {
  const app = await signedIn();
  await newEngine(app.page);
  // Silent: the synthetic copies repeat the peer's audio, and seven equal tones would pass the
  // active speaker (and its full layer) from one to another while the test reads the layers.
  peer = await startCallPeer(ROOM, { silent: true });
  await join(app.page, adaId);
  try {
    const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
    const r = await appUntil(
      app.page,
      "peer video",
      (x) => x.state.connected && Object.values(x.videos).some((v) => v.participantId === peerId && v.frames > 0),
    );
    const appId = r.state.myParticipantId!;
    await until("peer camera at the server", async () =>
      (await roomState()).participants.find((p: any) => p.id === peerId)?.sources.some((s: any) => s.source === "camera"),
    );
    const made = await control("POST", "/__control/media/synthetic", { room: ROOM, of: peerId, count: 6 });
    assert.equal(made.length, 6);
    await appUntil(app.page, "seven remote participants", (x) => x.state.participants.length === 7);
    await until("q for every remote camera", async () => {
      const subs = (await roomState()).participants.find((p: any) => p.id === appId).subscriptions.filter((s: any) => s.kind === "video");
      return subs.length === 7 && subs.every((s: any) => s.layer === "q");
    });
  } finally {
    await leave(app.page);
  }
});

test("camera and microphone toggles and hold, as the call peer and the media server see them", async () => {
  const app = await signedIn();
  await newEngine(app.page);
  peer = await startCallPeer(ROOM, { silent: true });
  await join(app.page, adaId);
  const engine = (call: string) => app.page.evaluate(`window.__call.engine.${call}`);
  try {
    const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
    const appId = (await appUntil(app.page, "connected", (x) => x.state.connected && !!x.state.myParticipantId)).state.myParticipantId!;
    const appVideo = () => peer!.report().then((r) => r.tracks.find((t) => t.kind === "video" && t.streamId === appId)?.frames ?? 0);
    const mediaState = (want: object) =>
      explained(
        ROOM,
        peer!.until(`media state ${JSON.stringify(want)}`, (r) => {
          const last = r.events.filter((e) => e.from === appId && (e.data as any)?.kind === "media_state").at(-1);
          return !!last && JSON.stringify(last.data) === JSON.stringify({ kind: "media_state", ...want });
        }),
      );
    const flowsAgain = async (source: string) => {
      const from = await packetsOf(appId, source);
      await explained(
        ROOM,
        until(`${source} flowing again`, async () => (await packetsOf(appId, source)) > from + 50, 30_000),
      );
    };
    await explained(
      ROOM,
      until(
        "the app's camera and microphone at the server",
        async () => (await packetsOf(appId, "camera")) > 0 && (await packetsOf(appId, "microphone")) > 0,
        30_000,
      ),
    );
    await explained(
      ROOM,
      until("the peer decoding the app's video", async () => (await appVideo()) > 10, 30_000),
    );
    const mic = { who: appId, source: "microphone" };
    const cam = { who: appId, source: "camera" };
    const quiet = async (source: string, clock: { who: string; source: string }) => {
      const { before, after } = await countWhile(appId, source, clock);
      assert.ok(after - before <= 3, `${source} went on: ${before} → ${after}`);
    };

    // Camera off: the sender carries nothing; the microphone goes on.
    await engine("toggleVideo()");
    await mediaState({ audioEnabled: true, videoEnabled: false, screenSharing: false });
    let r = await appReport(app.page);
    assert.equal(r.state.localVideoEnabled, false);
    assert.equal(r.state.localTracks.length, 1, "me shows the microphone only");
    await quiet("camera", mic);
    const framesOff = await appVideo();
    await engine("toggleVideo()");
    await mediaState({ audioEnabled: true, videoEnabled: true, screenSharing: false });
    await explained(
      ROOM,
      until("the peer decoding the camera again", async () => (await appVideo()) > framesOff + 10, 30_000),
    );

    // Muted: nothing reaches the server, though the track itself stays live and enabled.
    await engine("toggleAudio()");
    await mediaState({ audioEnabled: false, videoEnabled: true, screenSharing: false });
    assert.deepEqual(
      await app.page.evaluate("(() => { const t = window.__call.engine.getSnapshot().localStream.getAudioTracks()[0]; return [t.enabled, t.readyState]; })()"),
      [true, "live"],
    );
    assert.equal((await appReport(app.page)).state.localAudioEnabled, false);
    await quiet("microphone", cam);
    await engine("toggleAudio()");
    await mediaState({ audioEnabled: true, videoEnabled: true, screenSharing: false });
    await flowsAgain("microphone");

    // Hold: nothing goes out, everything received is disabled; resuming puts it all back.
    await engine("setHeld(true)");
    await mediaState({ audioEnabled: false, videoEnabled: false, screenSharing: false });
    const received = () =>
      app.page.evaluate("window.__call.engine.getSnapshot().remoteStreams.flatMap((r) => r.stream.getTracks().map((t) => t.enabled))") as Promise<boolean[]>;
    r = await appReport(app.page);
    assert.deepEqual([r.state.localAudioEnabled, r.state.localVideoEnabled], [false, false]);
    assert.ok((await received()).length >= 2 && (await received()).every((e) => !e));
    const peerCam = { who: peerId, source: "camera" };
    await quiet("camera", peerCam);
    await quiet("microphone", peerCam);
    const framesHeld = await appVideo();
    await engine("setHeld(false)");
    await mediaState({ audioEnabled: true, videoEnabled: true, screenSharing: false });
    r = await appReport(app.page);
    assert.deepEqual([r.state.localAudioEnabled, r.state.localVideoEnabled], [true, true]);
    assert.ok((await received()).every((e) => e));
    await flowsAgain("microphone");
    await explained(
      ROOM,
      until("the peer decoding the camera after the hold", async () => (await appVideo()) > framesHeld + 10, 30_000),
    );
  } finally {
    await leave(app.page);
  }
});
