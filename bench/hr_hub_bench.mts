// The HR hub opened to its overview in the real app against the double, with 2,000 employees more
// than the seed: from opening the view to the overview settled (four figures, the headcount and
// both queues shown, then a painted frame), each time with nothing cached (the page is reloaded
// before every opening), against the slowest of the hub's requests alone with curl (goal 1.5×).
// Beside it: when the hub's code (loaded lazily, page then tab) was in, the same opening with code
// and answers cached, and the reads side by side through the host's bridge. Each opening starts
// from an idle page; TRACE=1 prints when the hub's page and its overview first showed. Prints
// figures; never fails on time.
// curl runs asynchronously: the double answers from this very process, so a synchronous child
// would wait forever for a server whose event loop it blocks (the likely hang of an earlier,
// never committed attempt).
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_hub_bench.mts
import { execFile } from "node:child_process";
import { loadavg } from "node:os";
import { promisify } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp } from "../e2e/lib/app.ts";
import { control, startServiceDouble } from "../e2e/lib/double.ts";
import { PASSWORD, signIn } from "../e2e/lib/signin.ts";
import { IDS } from "../testing/service/src/seed.ts";

const RUNS = Number(process.env.RUNS ?? 7);
const EMPLOYEES = Number(process.env.EMPLOYEES ?? 2_000);
const HANA = "hana@corvanta.test";
const d = await startServiceDouble();
await control("POST", "/__control/hrms/generate", { employees: EMPLOYEES, drafts: 0 });

// Every request the double answers, with the time its answer was recorded.
const seen: Array<{ t: number; method: string; path: string; query: string }> = [];
const record = d.ctx.control.record.bind(d.ctx.control);
d.ctx.control.record = (e) => {
  seen.push({ t: Date.now(), method: e.method, path: e.path, query: e.query });
  record(e);
};

/** Waits until the double has been quiet for `ms` (the socket's polling aside). */
async function quiet(ms = 600): Promise<void> {
  for (;;) {
    const last = seen.filter((s) => !s.path.startsWith("/socket.io")).at(-1)?.t ?? 0;
    if (Date.now() - last >= ms) return;
    await sleep(50);
  }
}

const run = promisify(execFile);
async function curlAlone(token: string, path: string): Promise<number> {
  const args = ["-s", "-o", "/dev/null", "-w", "%{time_total}", "-H", `authorization: Bearer ${token}`, "-H", `x-organisation-id: ${IDS.orgMain}`];
  const times: number[] = [];
  for (let i = 0; i < 7; i++) times.push(Number((await run("curl", [...args, `http://127.0.0.1:${d.port}${path}`])).stdout) * 1000);
  return median(times);
}
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, HANA);
  const times: number[] = [];
  const warm: number[] = [];
  const codeLoads: Array<{ files: number; until: number }> = [];
  let hubReads: string[] = [];
  for (let i = 0; i < RUNS; i++) {
    await page.reload();
    await page.getByTestId("layout").waitFor({ timeout: 30_000 });
    await quiet();
    const from = seen.length;
    // A text, not a function: the TypeScript loader would name the inner functions with a helper
    // the page does not have.
    const openHub = () =>
      page.evaluate(`(async () => {
      const settled = () => {
        const o = document.querySelector('[data-testid="hr-overview"]');
        if (!o) return false;
        const figures = [...o.querySelectorAll('[data-testid$="-value"]')].map((x) => x.textContent || "");
        const queue = (id, empty) => {
          const q = o.querySelector('[data-testid="' + id + '"]');
          return !!q && (!!q.querySelector("li") || (q.textContent || "").includes(empty));
        };
        return figures.length === 4 && figures.every((f) => /^\\d+$/.test(f)) && !!o.querySelector('[data-testid="headcount"]') &&
          queue("queue-leave", "No pending leave requests.") && queue("queue-corrections", "No pending corrections.");
      };
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      await new Promise((r) => requestIdleCallback(r, { timeout: 2000 }));
      const marks = {};
      const t0 = performance.now();
      const watch = new MutationObserver(() => {
        if (!marks.page && document.querySelector('[data-testid="page"][data-view="hrms"]')) marks.page = Math.round(performance.now() - t0);
        if (!marks.overview && document.querySelector('[data-testid="hr-overview"]')) marks.overview = Math.round(performance.now() - t0);
      });
      watch.observe(document.body, { subtree: true, childList: true });
      window.__hubMarks = marks;
      await window.__corvantaTest.openView("hrms");
      await new Promise((resolve, reject) => {
        if (settled()) return resolve();
        const mo = new MutationObserver(() => {
          if (!settled()) return;
          mo.disconnect();
          clearTimeout(give);
          resolve();
        });
        const give = setTimeout(() => (mo.disconnect(), reject(new Error("the overview did not settle"))), 30000);
        mo.observe(document.body, { subtree: true, childList: true, characterData: true });
      });
      await frame();
      const code = performance.getEntriesByType("resource").filter((e) => e.startTime >= t0 && /\\.(js|css)$/.test(e.name));
      window.__hubCode = { files: code.length, until: code.length ? Math.max(...code.map((e) => e.responseEnd)) - t0 : 0 };
      return performance.now() - t0;
    })()`) as Promise<number>;
    const ms = await openHub();
    if (process.env.TRACE) console.log("page shown, overview shown:", JSON.stringify(await page.evaluate("window.__hubMarks")));
    codeLoads.push((await page.evaluate("window.__hubCode")) as { files: number; until: number });
    times.push(ms);
    // Again with the hub's code and answers cached: what drawing the overview costs by itself.
    await page.evaluate(`window.__corvantaTest.openView("home")`);
    await page.locator('[data-testid="page"][data-view="home"]').first().waitFor();
    await quiet();
    warm.push(await openHub());
    hubReads = [
      ...new Set(
        seen
          .slice(from)
          .filter((s) => s.method === "GET" && s.path.startsWith("/hrms"))
          .map((s) => s.path + s.query),
      ),
    ];
  }

  const login = await fetch(`http://127.0.0.1:${d.port}/auth/login`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: HANA, password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const alone: Array<[string, number]> = [];
  for (const path of hubReads) alone.push([path, await curlAlone(token, path)]);
  alone.sort((a, b) => b[1] - a[1]);
  // The same reads through the app's own transport (the host's HTTP bridge), side by side as the
  // overview makes them, in the signed-in page.
  const bridged = [] as number[];
  for (let i = 0; i < RUNS; i++)
    bridged.push(
      (await page.evaluate(
        `(async () => {
          const t0 = performance.now();
          await Promise.all(${JSON.stringify(hubReads)}.map((p) =>
            window.__corvantaTest.hostFetch(${JSON.stringify(`http://localhost:${d.port}`)} + p, {
              headers: { authorization: "Bearer ${token}", "x-organisation-id": "${IDS.orgMain}" },
            }).then((r) => r.text())));
          return performance.now() - t0;
        })()`,
      )) as number,
    );
  const hub = median(times);
  const [slowPath, slow] = alone[0] ?? ["(none)", NaN];
  console.log(`hub opened to the overview settled (${EMPLOYEES} more employees, nothing cached): median ${hub.toFixed(1)} ms of ${RUNS}`);
  console.log(
    `of which loading the hub's code: ${codeLoads[0]?.files ?? 0} files, the last in at a median ${median(codeLoads.map((c) => c.until)).toFixed(1)} ms`,
  );
  console.log(`the same opening with the hub's code and answers cached: median ${median(warm).toFixed(1)} ms`);
  console.log(`its reads alone with curl: ${alone.map(([p, t]) => `${p} ${t.toFixed(1)} ms`).join(", ")}`);
  console.log(`the same reads side by side through the host's bridge in the page: median ${median(bridged).toFixed(1)} ms`);
  console.log(
    `ratio to the slowest (${slowPath}): ${(hub / slow).toFixed(2)}× (goal 1.5×); load ${loadavg()
      .map((l) => l.toFixed(1))
      .join(" ")}`,
  );
} finally {
  await app.close();
  await d.close();
}
