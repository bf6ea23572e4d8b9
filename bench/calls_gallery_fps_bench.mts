// Call room figures in the real app against the double. Prints figures; never fails on time.
// Page frame rate (animation frames per second over a few seconds, median of rounds) in the gallery
// with eight live tiles (the app, a call peer and six synthetic participants re-forwarding the
// peer's media) against a plain page showing the same eight streams in video elements (the tiles'
// own streams in a bare grid of the same size, the app hidden) and the same room with the user
// alone.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/calls_gallery_fps_bench.mts
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { control, startServiceDouble } from "../e2e/lib/double.ts";
import { startCallPeer } from "../e2e/lib/call-peer.ts";
import { until } from "../e2e/lib/until.ts";
import { call, decodes, joinNow, startInstantMeeting } from "../e2e/tests/calls/helpers.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 5);
const SECONDS = Number(process.env.SECONDS ?? 3);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
// A double on a port of its own (another run may hold the default one), the app pointed at it.
const d = await startServiceDouble();

const app = await launchApp();
const page = app.page;
let peer: Awaited<ReturnType<typeof startCallPeer>> | undefined;
try {
  await signIn(page, "ada@corvanta.test");
  const id = await startInstantMeeting(page);
  await joinNow(page);
  const room = call(page);
  await room.getByRole("button", { name: "Gallery view" }).click();

  const fps = async () => {
    const rates: number[] = [];
    for (let r = 0; r < ROUNDS; r++) {
      rates.push(
        (await page.evaluate(`new Promise((ok) => {
          let frames = 0;
          const t0 = performance.now();
          const tick = (t) => {
            frames++;
            if (t - t0 >= ${SECONDS * 1000}) ok((frames * 1000) / (t - t0));
            else requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
        })`)) as number,
      );
    }
    return median(rates);
  };

  await room.getByText("You're the only one here").waitFor();
  const alone = await fps();

  peer = await startCallPeer(id, { name: "Call Peer", userId: "peer-user", silent: true });
  const peerId = (await peer.until("own id", (r) => !!r.id)).id!;
  await control("POST", "/__control/media/synthetic", { room: id, of: peerId, count: 6, namePrefix: "Guest" });
  const gallery = room.getByTestId("gallery");
  await until("eight tiles", async () => (await gallery.getByRole("group").count()) === 8, 60_000);
  await decodes(page, peerId, id);
  // Every remote tile decoding before measuring.
  await until(
    "eight decoding tiles",
    async () =>
      ((await page.evaluate(`[...document.querySelectorAll('[data-testid="gallery"] video')].filter((v) => v.videoWidth > 0).length`)) as number) >= 8,
    60_000,
  );
  const eight = await fps();
  await page.evaluate(`(async () => {
    const gallery = document.querySelector('[data-testid="gallery"]');
    const r = gallery.getBoundingClientRect();
    const host = document.createElement("div");
    host.style.cssText = "position:fixed;display:grid;grid-template-columns:repeat(4,1fr);gap:8px;background:#000;left:" + r.left + "px;top:" + r.top + "px;width:" + r.width + "px;height:" + r.height + "px";
    for (const v of gallery.querySelectorAll("video")) {
      const n = document.createElement("video");
      n.muted = true;
      n.autoplay = true;
      n.playsInline = true;
      n.srcObject = v.srcObject;
      n.style.cssText = "width:100%;height:100%;object-fit:cover;min-height:0";
      host.appendChild(n);
    }
    for (const el of document.body.children) el.style.visibility = "hidden";
    document.body.appendChild(host);
    await Promise.all([...host.querySelectorAll("video")].map((v) => v.play().catch(() => {})));
  })()`);
  const plain = await fps();
  console.log(
    `gallery frame rate: eight live tiles ${eight.toFixed(1)} fps; a plain page of the same eight streams in video elements ${plain.toFixed(1)} fps; ` +
      `ratio ${(eight / plain).toFixed(2)}× (goal ≥ 0.9×); the user alone in the room ${alone.toFixed(1)} fps`,
  );
  console.log(
    `load: ${(await import("node:os"))
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
} finally {
  await peer?.close().catch(() => {});
  await app.close();
  await d.close();
}
process.exit(0);
