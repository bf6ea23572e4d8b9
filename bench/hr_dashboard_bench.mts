// The HR dashboard settled (every list answered and drawn) in the real app against the double, from
// the moment it is mounted after a reload (nothing cached; its requests start there) to every panel
// drawn, against the slowest of the same requests timed alone from Node. That request takes a few ms
// at the double, so the figure is mostly the page's floor; the fair reference is also printed: the same
// requests sent together from the page through the host's HTTP bridge, their answers read, then a
// frame (what any page showing these lists must do), taken in turns with the dashboard's openings from
// another view; those are also timed from the moment the view is asked for, since the page's reads
// leave before its element appears. Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/hr_dashboard_bench.mts
import { loadavg } from "node:os";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";
import { startDouble } from "../testing/service/src/server.ts";

const RUNS = Number(process.env.RUNS ?? 9);
const load = () =>
  loadavg()
    .map((x) => x.toFixed(1))
    .join(" ");
console.log(`load average at the start: ${load()}`);
const ORG = "000000a1-0000-4000-8000-000000000001";
const HANA = "hana@corvanta.test";
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;

const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
const app = await launchApp({ normalPriority: true });
try {
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: HANA, password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const today = new Date().toISOString().slice(0, 10);
  const weekAgo = new Date(Date.now() - 6 * 86_400_000).toISOString().slice(0, 10);
  const paths = [
    "/hrms/employees",
    "/hrms/overview",
    "/hrms/analytics",
    "/hrms/leave/requests",
    "/hrms/attendance/corrections?status=pending",
    `/hrms/attendance?from=${weekAgo}&to=${today}`,
    `/organisations/${ORG}/tickets`,
    "/hrms/performance/cycles",
    "/hrms/performance/reviews",
    "/todos",
    "/hrms/payroll/periods",
  ];
  const alone: Record<string, number> = {};
  for (const p of paths) {
    const times: number[] = [];
    for (let i = 0; i < RUNS; i++) {
      const t0 = performance.now();
      const r = await fetch(d.url + p, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } });
      await r.arrayBuffer();
      times.push(performance.now() - t0);
    }
    alone[p] = median(times);
  }
  const [slowPath, slowest] = Object.entries(alone).sort((a, b) => b[1] - a[1])[0]!;

  const { page } = app;
  // Marks when the dashboard appears and when it has settled, whatever the page does in between.
  await page.addInitScript(() => {
    const w = window as unknown as { __dash: { mounted?: number; settled?: number } };
    w.__dash = {};
    new MutationObserver(() => {
      const el = document.querySelector('[data-view="hr-dashboard"]');
      if (el && w.__dash.mounted === undefined) w.__dash.mounted = performance.now();
      if (el?.getAttribute("data-settled") === "true" && w.__dash.settled === undefined)
        requestAnimationFrame(() => setTimeout(() => (w.__dash.settled ??= performance.now()), 0));
    }).observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ["data-settled"] });
  });
  await signIn(page, HANA);
  const settledAt = () =>
    page.waitForFunction(
      () => {
        const d = (window as unknown as { __dash: { mounted?: number; settled?: number } }).__dash;
        return d.settled !== undefined && d.mounted !== undefined ? d.settled - d.mounted : false;
      },
      undefined,
      { timeout: 60_000 },
    );
  // The marks are installed on the next document: a first reload warms up and is not counted.
  await page.reload();
  await settledAt();
  const times: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await page.reload();
    times.push((await (await settledAt()).jsonValue()) as number);
  }
  const a = median(times);
  // Opened again from another view with its lists forgotten: the same reads and drawing, without the
  // app's own start-up (its chunks, realtime connection and update check) running beside them.
  type Hooks = { openView(v: string): Promise<void>; forgetQueries(p: unknown[]): Promise<void> };
  const together: number[] = [];
  const reopened: number[] = [];
  // From the view asked for: the page's reads may leave before its element appears.
  const asked: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    await page.evaluate(() => (window as unknown as { __corvantaTest: Hooks }).__corvantaTest.openView("email"));
    await page.locator('[data-view="hr-dashboard"]').waitFor({ state: "detached" });
    await page.evaluate(async () => {
      (window as unknown as { __dash: object }).__dash = {};
      const hooks = (window as unknown as { __corvantaTest: Hooks }).__corvantaTest;
      await hooks.forgetQueries(["hrms"]);
      (window as unknown as { __asked: number }).__asked = performance.now();
      await hooks.openView("home");
    });
    reopened.push((await (await settledAt()).jsonValue()) as number);
    asked.push(
      await page.evaluate(() => {
        const w = window as unknown as { __asked: number; __dash: { settled: number } };
        return w.__dash.settled - w.__asked;
      }),
    );
    // The fair reference in turn with it, so both meet the same load.
    together.push(
      await page.evaluate(
        async ({ base, token, org, paths }) => {
          const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i: RequestInit): Promise<Response> } }).__corvantaTest;
          const headers = { authorization: `Bearer ${token}`, "x-organisation-id": org, accept: "application/json" };
          const t0 = performance.now();
          await Promise.all(paths.map(async (p) => (await hooks.hostFetch(base + p, { headers })).json()));
          await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
          return performance.now() - t0;
        },
        { base: d.url, token, org: ORG, paths },
      ),
    );
  }
  const b = median(reopened);
  const c = median(asked);
  const t = median(together);
  console.log(`HR dashboard mounted to settled after a reload, median of ${RUNS}: ${a.toFixed(0)} ms`);
  console.log(`HR dashboard opened from another view, its lists forgotten, mounted to settled: median ${b.toFixed(0)} ms`);
  console.log(`slowest request alone (${slowPath}): median ${slowest.toFixed(1)} ms`);
  console.log(`the ${paths.length} requests together through the host's bridge, read, then a frame: median ${t.toFixed(1)} ms`);
  console.log(`after a reload: ratio ${(a / slowest).toFixed(2)}x against the slowest alone, ${(a / t).toFixed(2)}x against the requests together`);
  console.log(
    `opened from another view: ratio ${(b / slowest).toFixed(2)}x against the slowest alone, ${(b / t).toFixed(2)}x against the requests together (goal within 1.5x)`,
  );
  console.log(
    `opened from another view, asked for to settled (its render included): median ${c.toFixed(0)} ms, ${(c / t).toFixed(2)}x against the requests together`,
  );
  console.log(`load average at the end: ${load()}`);
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
