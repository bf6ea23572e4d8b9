// Join to the first decoded remote frame: the real app's call engine against the call peer (a
// plain Chromium page with its own small signalling client) joining the same room in the same
// run, both timed in their own pages from the start of the join (local media, token, signalling,
// ICE, DTLS, first key frame) to the first frame of the publisher's video. Prints figures; never
// fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/calls_engine_join_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, closeLaunchedApps } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { double } from "../e2e/lib/double.ts";
import { until } from "../e2e/lib/until.ts";
import { startCallPeer } from "../e2e/lib/call-peer.ts";
import { makeMeeting, newEngine, roomState } from "../e2e/tests/calls-engine/helpers.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const ROOM = "m-bench-join";
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
const d = await startDouble({ port: 3000 });
const app = await launchApp();
const publisher = await startCallPeer(ROOM, { name: "Publisher", userId: "publisher", silent: true });
try {
  await makeMeeting(ROOM);
  await signIn(app.page, "ada@corvanta.test");
  const adaId = (await double.user("ada@corvanta.test")).id;
  const pubId = (await publisher.until("own id", (r) => !!r.id)).id!;
  await until(
    "the publisher's camera at the server",
    async () => (await roomState(ROOM)).participants.find((p: any) => p.id === pubId)?.sources.some((s: any) => s.source === "camera"),
    60_000,
  );

  const appTimes: number[] = [];
  const peerTimes: number[] = [];
  for (let r = 0; r < ROUNDS; r++) {
    await newEngine(app.page);
    appTimes.push(
      (await app.page.evaluate(`(async () => {
        const t0 = performance.now();
        await window.__call.engine.join(${JSON.stringify(ROOM)}, "Ada", { audioEnabled: true, videoEnabled: true }, ${JSON.stringify(adaId)});
        for (;;) {
          const v = Object.values(window.__call.videos).find((x) => x.participantId === ${JSON.stringify(pubId)} && x.firstFrameAt);
          if (v) return v.firstFrameAt - t0;
          await new Promise((ok) => setTimeout(ok, 5));
        }
      })()`)) as number,
    );
    await app.page.evaluate("window.__call.engine.dispose()");

    const before = peerTimes.length;
    const peer = await startCallPeer(ROOM, { name: `Joiner ${r}`, userId: `joiner-${r}`, silent: true });
    try {
      const rep = await peer.until(
        "the publisher's first frame",
        (x) => x.tracks.some((t) => t.kind === "video" && t.streamId === pubId && t.firstFrameAt !== undefined),
        120_000,
      );
      peerTimes.push(rep.tracks.find((t) => t.kind === "video" && t.streamId === pubId)!.firstFrameAt! - rep.startedAt);
    } catch (e) {
      // A round the machine could not finish is left out and said, not counted.
      console.log(`  peer round ${r} left out: ${(e as Error).message.split(";")[0]}`);
    } finally {
      await peer.close();
    }
    console.log(`  round ${r}: app ${appTimes.at(-1)!.toFixed(0)} ms, peer ${peerTimes.length > before ? peerTimes.at(-1)!.toFixed(0) + " ms" : "-"}`);
  }
  const a = median(appTimes);
  const p = median(peerTimes);
  console.log(
    `call join to first remote frame: app ${a.toFixed(0)} ms, call peer ${p.toFixed(0)} ms (medians of ${ROUNDS}); ratio ${(a / p).toFixed(2)}× (goal ≤ 1.5×)`,
  );
  console.log(`  app rounds: ${appTimes.map((x) => x.toFixed(0)).join(", ")}; peer rounds: ${peerTimes.map((x) => x.toFixed(0)).join(", ")}`);
} finally {
  await publisher.close();
  await closeLaunchedApps();
  await d.close();
}
