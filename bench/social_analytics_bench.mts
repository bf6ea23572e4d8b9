// Analytics over 90 days and 100 published targets: a range change (30 → 90 days) to both charts
// painted with the new points, against the screen's two requests (summary and series) made alone,
// in parallel, through the host's HTTP bridge. Also the floor under that ratio: the same change with
// both answers already kept (render and paint alone), the two requests one after the other, and one
// frame. In the real app against the double; prints medians and the load average, never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/social_analytics_bench.mts
import os from "node:os";
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const RUNS = Number(process.env.RUNS ?? 9);
const TARGETS = 100;
const d = await startDouble({ port: 0 });
setServiceOrigin(`http://localhost:${d.port}`);
const post = (path: string, body: unknown) =>
  fetch(`${d.url}${path}`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) }).then((r) => r.json());
const login = await post("/auth/login", { email: "sofia@corvanta.test", password: d.seed.password });
const token: string = login.tokens.accessToken;
const org = d.seed.ids.orgSecond;
const headers = { authorization: `Bearer ${token}`, "x-organisation-id": org };
const liveTargets = async () => {
  let n = 0;
  for (const status of ["published", "partially_failed"]) {
    const posts = (await (await fetch(`${d.url}/social/posts?take=200&status=${status}`, { headers })).json()) as Array<{ targets: Array<{ status: string }> }>;
    n += posts.reduce((a, p) => a + p.targets.filter((t) => t.status === "published").length, 0);
  }
  return n;
};
// Generated posts in batches until at least 100 targets are live, each with its daily windows.
while ((await liveTargets()) < TARGETS) await post("/__control/social-engage", { generatePosts: 20 });
const targets = await liveTargets();
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;

const changed: number[] = [];
const direct: number[] = [];
const cached: number[] = [];
const serial: number[] = [];
const frames: number[] = [];
const commits: number[] = [];
const cachedCommits: number[] = [];
for (let run = 0; run < RUNS; run++) {
  // A fresh window each run: the 90-day read is kept in memory once made.
  const app = await launchApp();
  try {
    const page = app.page;
    await signIn(page, "sofia@corvanta.test");
    await page.getByRole("button", { name: "Social", exact: true }).click();
    await page.getByRole("navigation", { name: "Social sections" }).getByRole("button", { name: "Analytics", exact: true }).click();
    // 30 days drawn: 30 reach points a network.
    await page.locator('[data-testid="reach-chart"] [data-series]').first().waitFor();
    // Sets the range and waits for both charts to hold its points, then for the paint after them.
    const change = async (to: number, points: number, into: number[] = changed, commitsInto: number[] = commits) => {
      const [painted, seenAt] = await measure(to, points);
      into.push(painted);
      commitsInto.push(seenAt);
    };
    const measure = async (to: number, points: number) =>
      (await page.evaluate(`(async () => {
        const select = document.querySelector('select[aria-label="Range"]');
        const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
        const ready = () => {
          const series = document.querySelector('[data-testid="reach-chart"] [data-series]');
          const bars = document.querySelectorAll('[data-testid="followers-chart"] [data-bar]').length;
          return !!series && series.querySelectorAll("[data-point]").length === ${points} && bars === 14;
        };
        // When React committed the new points, seen without waiting for a frame.
        let committed = 0;
        const seen = new MutationObserver(() => {
          if (!committed && ready()) committed = performance.now();
        });
        seen.observe(document.body, { childList: true, subtree: true });
        const t0 = performance.now();
        setter.call(select, "${to}");
        select.dispatchEvent(new Event("change", { bubbles: true }));
        for (;;) {
          await new Promise((r) => requestAnimationFrame(r));
          if (ready()) {
            await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
            seen.disconnect();
            return [performance.now() - t0, (committed || performance.now()) - t0];
          }
          if (performance.now() - t0 > 30000) throw new Error("the charts never changed");
        }
      })()`)) as [number, number];
    // The same two requests, at once, parsed, nothing drawn.
    const requests = async (together: boolean) =>
      (await page.evaluate(`(async () => {
        const hooks = window.__corvantaTest;
        const from = new Date(Date.now() - 90 * 86400000).toISOString();
        const ask = async (path) => {
          const res = await hooks.hostFetch(${JSON.stringify(`http://localhost:${d.port}`)} + path + "?from=" + encodeURIComponent(from), {
            headers: ${JSON.stringify(headers)},
          });
          return res.json();
        };
        const t0 = performance.now();
        if (${together}) await Promise.all([ask("/social/analytics/summary"), ask("/social/analytics/series")]);
        else {
          await ask("/social/analytics/summary");
          await ask("/social/analytics/series");
        }
        return performance.now() - t0;
      })()`)) as number;
    const alone = () => requests(true);
    // The measuring loop's own floor: the frame it waits for and the paint after it, nothing changed.
    const frame = async () =>
      (await page.evaluate(`(async () => {
        const t0 = performance.now();
        await new Promise((r) => requestAnimationFrame(r));
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        return performance.now() - t0;
      })()`)) as number;
    // Every other run asks the requests first, so neither side always meets a warmer service.
    if (run % 2) {
      direct.push(await alone());
      await change(90, 31);
    } else {
      await change(90, 31);
      direct.push(await alone());
    }
    // The floor: back to 30 days (kept), then 90 days again with both answers kept, so only the
    // render and the paint remain; the two requests one after the other; and one frame.
    await change(30, 30, [], []);
    await change(90, 31, cached, cachedCommits);
    serial.push(await requests(false));
    frames.push(await frame());
  } finally {
    await app.close();
  }
}
const [c, r] = [median(changed), median(direct)];
console.log(
  `social analytics, 90 days over ${targets} published targets: a range change to painted charts ${c.toFixed(1)} ms vs its two requests alone ${r.toFixed(1)} ms; ` +
    `ratio ${(c / r).toFixed(2)}× (goal ≤ 1.3×); medians of ${RUNS}`,
);
const [k, s1, f, cc, kc] = [median(cached), median(serial), median(frames), median(commits), median(cachedCommits)];
console.log(
  `where it goes: the new points committed to the page ${cc.toFixed(1)} ms after the change, painted ${(c - cc).toFixed(1)} ms later; ` +
    `floor: the same change with both answers kept ${k.toFixed(1)} ms (committed at ${kc.toFixed(1)} ms); the two requests one after the other ${s1.toFixed(1)} ms; ` +
    `one frame and its paint ${f.toFixed(1)} ms; requests alone + kept change ${(r + k).toFixed(1)} ms = ${((r + k) / r).toFixed(2)}× of the requests; ` +
    `load average ${os
      .loadavg()
      .map((x) => x.toFixed(2))
      .join(" ")}`,
);
await d.close();
process.exit(0);
