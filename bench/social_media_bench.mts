// A media library of 300 assets: opening it to the first screen of painted thumbnails, against
// the same thumbnail requests made directly, in parallel, through the host's HTTP bridge. In the
// real app against the double; prints medians, never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/social_media_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const RUNS = Number(process.env.RUNS ?? 9);
const d = await startDouble({ port: 0 });
setServiceOrigin(`http://localhost:${d.port}`);
const post = (path: string, body: unknown) =>
  fetch(`${d.url}${path}`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) }).then((r) => r.json());
// 295 more beside the seeded five.
await post("/__control/social", { bulkMedia: 295 });
const login = await post("/auth/login", { email: "sofia@corvanta.test", password: d.seed.password });
const token: string = login.tokens.accessToken;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

const app = await launchApp();
try {
  const page = app.page;
  await signIn(page, "sofia@corvanta.test");
  await page.getByRole("button", { name: "Social", exact: true }).click();
  const nav = page.getByRole("navigation", { name: "Social sections" });
  const opened: number[] = [];
  const direct: number[] = [];
  let shown = 0;
  for (let run = 0; run < RUNS; run++) {
    await nav.getByRole("button", { name: "Workspace" }).click();
    await page.getByRole("heading", { name: "Social Engine Workspace" }).waitFor();
    // From the click to the frame where every tile on screen shows its thumbnail.
    const t = (await page.evaluate(`(async () => {
      const button = [...document.querySelectorAll('nav[aria-label="Social sections"] button')].find((b) => b.textContent.trim() === "Media Library");
      const t0 = performance.now();
      button.click();
      const onScreen = (el) => { const r = el.getBoundingClientRect(); return r.bottom > 0 && r.top < innerHeight && r.width > 0; };
      for (;;) {
        await new Promise((r) => requestAnimationFrame(r));
        const tiles = [...document.querySelectorAll('ul[aria-label="Media"] > li')].filter(onScreen);
        const imgs = tiles.map((li) => li.querySelector('img[data-testid="media-thumbnail"]'));
        if (tiles.length && imgs.every((i) => i && i.complete && i.naturalWidth > 0)) {
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          return { ms: performance.now() - t0, ids: tiles.length };
        }
        if (performance.now() - t0 > 30000) throw new Error("thumbnails never showed");
      }
    })()`)) as { ms: number; ids: number };
    opened.push(t.ms);
    shown = t.ids;
    // The same first screen's requests, made at once through the same bridge.
    const ids = (
      await (await fetch(`${d.url}/social/media`, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": d.seed.ids.orgSecond } })).json()
    )
      .slice(0, shown)
      .map((a: { fileId: string }) => a.fileId);
    direct.push(
      (await page.evaluate(
        `(async () => {
          const hooks = window.__corvantaTest;
          const t0 = performance.now();
          await Promise.all(${JSON.stringify(ids)}.map(async (id) => {
            const res = await hooks.hostFetch(${JSON.stringify(`http://localhost:${d.port}`)} + "/files/" + id + "/preview?type=thumbnail", {
              headers: { authorization: "Bearer ${token}", "x-organisation-id": "${d.seed.ids.orgSecond}" },
            });
            await createImageBitmap(await res.blob());
          }));
          return performance.now() - t0;
        })()`,
      )) as number,
    );
  }
  const a = median(opened);
  const b = median(direct);
  console.log(
    `social media library, 300 assets, first screen of ${shown} thumbnails: opening ${a.toFixed(1)} ms (median of ${RUNS}), ` +
      `the same thumbnails fetched directly in parallel ${b.toFixed(1)} ms; ratio ${(a / b).toFixed(2)}× (goal ≤ 1.3×)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
