// Analytics over 90 days and 100 published targets: a range change (30 → 90 days) to both charts
// painted with the new points, against the screen's two requests (summary and series) made alone,
// in parallel, through the host's HTTP bridge. In the real app against the double; prints medians,
// never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/social_analytics_bench.mts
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
    const change = async () =>
      (await page.evaluate(`(async () => {
        const select = document.querySelector('select[aria-label="Range"]');
        const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
        const t0 = performance.now();
        setter.call(select, "90");
        select.dispatchEvent(new Event("change", { bubbles: true }));
        for (;;) {
          await new Promise((r) => requestAnimationFrame(r));
          const series = document.querySelector('[data-testid="reach-chart"] [data-series]');
          const bars = document.querySelectorAll('[data-testid="followers-chart"] [data-bar]').length;
          if (series && series.querySelectorAll("[data-point]").length === 31 && bars === 14) {
            await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
            return performance.now() - t0;
          }
          if (performance.now() - t0 > 30000) throw new Error("the charts never changed");
        }
      })()`)) as number;
    // The same two requests, at once, parsed, nothing drawn.
    const alone = async () =>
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
        await Promise.all([ask("/social/analytics/summary"), ask("/social/analytics/series")]);
        return performance.now() - t0;
      })()`)) as number;
    // Every other run asks the requests first, so neither side always meets a warmer service.
    if (run % 2) {
      direct.push(await alone());
      changed.push(await change());
    } else {
      changed.push(await change());
      direct.push(await alone());
    }
  } finally {
    await app.close();
  }
}
const [c, r] = [median(changed), median(direct)];
console.log(
  `social analytics, 90 days over ${targets} published targets: a range change to painted charts ${c.toFixed(1)} ms vs its two requests alone ${r.toFixed(1)} ms; ` +
    `ratio ${(c / r).toFixed(2)}× (goal ≤ 1.3×); medians of ${RUNS}`,
);
await d.close();
process.exit(0);
