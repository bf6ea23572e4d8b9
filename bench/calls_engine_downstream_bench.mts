// Downstream video with eight participants: what the app receives (bytes of inbound video per
// second, from its own peer connection's statistics) with the engine's layer choice against the
// same room with the media server holding every camera the app gets at "h". The room: the app,
// one call peer publishing a 1280 × 720 camera in three layers and six synthetic participants
// re-forwarding it. Prints figures; never fails on a figure.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/calls_engine_downstream_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, closeLaunchedApps } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { control, double } from "../e2e/lib/double.ts";
import { until } from "../e2e/lib/until.ts";
import { startCallPeer } from "../e2e/lib/call-peer.ts";
import { appUntil, join, makeMeeting, newEngine, roomState } from "../e2e/tests/calls-engine/helpers.ts";

const WINDOW_MS = Number(process.env.WINDOW_MS ?? 10_000);
const ROOM = "m-bench-downstream";
const d = await startDouble({ port: 3000 });
const app = await launchApp();
const page = app.page;
const publisher = await startCallPeer(ROOM, { name: "Publisher", userId: "publisher", silent: true, video: [1280, 720] });

const inboundVideoBytes = () =>
  page.evaluate(`(async () => {
    let n = 0;
    (await window.__call.engine.pc.getStats()).forEach((s) => { if (s.type === "inbound-rtp" && s.kind === "video") n += s.bytesReceived; });
    return n;
  })()`) as Promise<number>;

/** Every camera the app receives is wanted and forwarded at `rid`. Answers the layers forwarded. */
async function settled(userId: string, rid: string): Promise<string> {
  let subs: any[] = [];
  try {
    return await until(
      `all cameras at ${rid}`,
      async () => {
        // By the user: on a loaded machine the engine may have rejoined under a new participant id.
        subs =
          (await roomState(ROOM)).participants
            .find((p: any) => p.userId === userId)
            ?.subscriptions.filter((s: any) => s.kind === "video" && !s.streamId.startsWith("screen-")) ?? [];
        const moved = subs.length === 7 && subs.every((s: any) => s.layer === rid && s.current === rid);
        return moved ? subs.map((s: any) => s.current).join("") : undefined;
      },
      120_000,
    );
  } catch (e) {
    (e as Error).message += `; the app's cameras: ${JSON.stringify(subs.map((s) => [s.trackId, s.layer, s.current, s.packets]))}`;
    throw e;
  }
}

// What each received camera is in a window: its picture size and the key frames in it.
const inboundVideo = () =>
  page.evaluate(`(async () => {
    const out = {};
    (await window.__call.engine.pc.getStats()).forEach((s) => { if (s.type === "inbound-rtp" && s.kind === "video") out[s.trackIdentifier ?? s.id] = [s.frameWidth, s.frameHeight, s.keyFramesDecoded ?? 0, s.bytesReceived]; });
    return out;
  })()`) as Promise<Record<string, [number, number, number, number]>>;

async function rate(): Promise<number> {
  const before = await inboundVideo();
  const b0 = await inboundVideoBytes();
  const t0 = Date.now();
  await new Promise((ok) => setTimeout(ok, WINDOW_MS));
  const after = await inboundVideo();
  if (process.env.DETAIL)
    for (const [id, [w, h, k, b]] of Object.entries(after))
      console.log(
        `  ${id.slice(0, 12)} ${w}×${h} key frames +${k - (before[id]?.[2] ?? 0)} ${(((b - (before[id]?.[3] ?? 0)) * 8) / WINDOW_MS).toFixed(0)} kbit/s`,
      );
  return (((await inboundVideoBytes()) - b0) * 8) / ((Date.now() - t0) / 1000);
}

try {
  await makeMeeting(ROOM);
  await signIn(page, "ada@corvanta.test");
  const pubId = (await publisher.until("own id", (r) => !!r.id)).id!;
  await until(
    "three layers from the publisher",
    async () => (await roomState(ROOM)).participants.find((p: any) => p.id === pubId)?.sources.find((s: any) => s.source === "camera")?.rids.length === 3,
    60_000,
  );
  await newEngine(page);
  // The app sends audio only: its own upstream plays no part in what it receives.
  const adaId = (await double.user("ada@corvanta.test")).id;
  await join(page, adaId, { video: false, room: ROOM });
  await appUntil(page, "connected", (x) => x.state.connected && !!x.state.myParticipantId, 60_000);
  await control("POST", "/__control/media/synthetic", { room: ROOM, of: pubId, count: 6 });
  await appUntil(page, "seven remote participants", (x) => x.state.participants.length === 7, 60_000);

  const chosenLayers = await settled(adaId, "q");
  const chosen = await rate();
  const appId = (await roomState(ROOM)).participants.find((p: any) => p.userId === adaId).id;
  await control("POST", "/__control/media/pin-layer", { room: ROOM, participant: appId, rid: "h" });
  const heldLayers = await settled(adaId, "h");
  const held = await rate();
  console.log(
    `downstream video with 8 participants: engine's choice ${(chosen / 1000).toFixed(0)} kbit/s, all held at "h" ${(held / 1000).toFixed(0)} kbit/s; ratio ${(chosen / held).toFixed(2)}× (goal ≤ 0.5×)`,
  );
  console.log(`  layers forwarded: choice ${chosenLayers}, held ${heldLayers}`);
} finally {
  await page.evaluate("window.__call && window.__call.engine.dispose()").catch(() => {});
  await publisher.close();
  await closeLaunchedApps();
  await d.close();
}
