// Growth dashboard over 2,000 companies in the real app against the double: a range change (a new
// custom start each time, so the cache never answers) to every key figure and chart painted for the
// new range, against the slowest of its two requests (summary, time series) alone through the host's bridge in
// the same page, and both at once.
// Prints medians; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/growth_dashboard_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const COMPANIES = 2000;
const RUNS = 20;
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
await fetch(`${d.url}/__control/growth/seed`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ count: COMPANIES }) });
const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
const fmt = (n: number) => n.toFixed(1);

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Growth", exact: true }).first().click();
  await page.getByRole("navigation", { name: "Growth sections" }).getByRole("button", { name: "Dashboard" }).click();
  const board = page.getByTestId("growth-dashboard");
  await board.and(page.locator('[data-settled="{\\"range\\":\\"30d\\"}"]')).waitFor({ timeout: 60_000 });
  await page.getByRole("group", { name: "Range" }).getByRole("button", { name: "Custom" }).click();
  await board.and(page.locator("[data-settled*=custom]")).waitFor({ timeout: 60_000 });

  const out = (await page.evaluate(
    `(async () => {
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const wait = async (ok) => { while (!ok()) await new Promise((r) => setTimeout(r, 0)); };
      const day = (ms) => new Date(ms).toISOString().slice(0, 10);
      const from = document.querySelector('input[aria-label="From"]');
      const to = document.querySelector('input[aria-label="To"]').value;
      const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const board = document.querySelector('[data-testid="growth-dashboard"]');
      const painted = (q) =>
        board.getAttribute("data-settled") === JSON.stringify(q) &&
        document.querySelectorAll('[data-testid^="kpi-"][data-testid$="-change"]').length === 10 &&
        ["chart-discovered", "chart-qualification", "chart-sent"].every((id) => document.querySelector('[data-testid="' + id + '"] [data-point]'));
      const headers = { authorization: "Bearer " + ${JSON.stringify(token)}, "x-organisation-id": ${JSON.stringify(ORG)} };
      const appMs = [];
      const aloneMs = [];
      const bothMs = [];
      for (let i = 0; i < ${RUNS}; i++) {
        // Starts 40, 41, … days back: each range is new to the app and to the double.
        const start = day(Date.now() - (40 + i) * 86400000);
        const q = { range: "custom", from: start, to };
        const t0 = performance.now();
        setValue.call(from, start);
        from.dispatchEvent(new Event("input", { bubbles: true }));
        await wait(() => painted(q));
        await frame();
        appMs.push(performance.now() - t0);
        const qs = "?range=custom&from=" + start + "&to=" + to;
        const each = [];
        for (const path of ["/growth/analytics/summary", "/growth/analytics/timeseries"]) {
          const t1 = performance.now();
          await (await window.__corvantaTest.hostFetch(${JSON.stringify(d.url)} + path + qs, { headers })).json();
          each.push(performance.now() - t1);
        }
        aloneMs.push(Math.max(...each));
        // Both at once, as the app asks them: the double answers one at a time.
        const t2 = performance.now();
        await Promise.all(["/growth/analytics/summary", "/growth/analytics/timeseries"].map(async (path) => (await window.__corvantaTest.hostFetch(${JSON.stringify(d.url)} + path + qs, { headers })).json()));
        bothMs.push(performance.now() - t2);
      }
      // Ranges already read: the same change to painted figures with the cache answering (the floor of
      // rendering and painting alone).
      const cachedMs = [];
      for (let i = 0; i < ${RUNS}; i++) {
        const start = day(Date.now() - (40 + i) * 86400000);
        const q = { range: "custom", from: start, to };
        const t0 = performance.now();
        setValue.call(from, start);
        from.dispatchEvent(new Event("input", { bubbles: true }));
        await wait(() => painted(q));
        await frame();
        cachedMs.push(performance.now() - t0);
      }
      return { appMs, aloneMs, bothMs, cachedMs };
    })()`,
  )) as { appMs: number[]; aloneMs: number[]; bothMs: number[]; cachedMs: number[] };
  const a = median(out.appMs);
  const r = median(out.aloneMs);
  console.log(
    `growth dashboard range change (${COMPANIES} companies), ${out.appMs.length} changes: app ${fmt(a)} ms, slowest request alone ${fmt(r)} ms, ratio ${(a / r).toFixed(2)} (goal ≤ 1.2)`,
  );
  console.log(
    `growth dashboard: both requests at once through the bridge ${fmt(median(out.bothMs))} ms; a range already read (no request) ${fmt(median(out.cachedMs))} ms`,
  );
} finally {
  await app.close();
  await d.close();
}
