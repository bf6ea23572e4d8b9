// Two figures of the home and the assistant in the real app against the double (prints, never fails):
//  1. Home ready: sign-in click → every card settled, for the member and the administration home,
//     against the longest chain of the home's reads (a read that needs another's answer — a
//     channel's last message, a project's tasks, the employee's attendance — starts when that
//     answer is in; every other read starts at once), replayed through the app's own transport in
//     the signed-in page (goal: layout → settled within 1.5× of it); and the slowest read alone
//     with curl, with the number of requests the home makes.
//  2. Revealing an 8,000-character answer while a realtime event stream keeps the page busy, against
//     the ideal 80 × 24 ms (goal within 1.1×).
// Run inside the test environment: cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/home_figures.mts
// (ONLY=home or ONLY=reveal for one of the two figures)
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { setTimeout as sleep } from "node:timers/promises";
import type { Page } from "playwright-core";
import { launchApp, type RunningApp } from "../e2e/lib/app.js";
import { startServiceDouble } from "../e2e/lib/double.js";
import { PASSWORD, waitForSignIn } from "../e2e/lib/signin.js";
import { IDS } from "../testing/service/src/seed.ts";

const RUNS = Number(process.env.RUNS ?? 3);
// Realtime events a 5 ms tick while an answer is revealed (1 = 200 events/s).
const PER_TICK = Number(process.env.EVENTS_PER_TICK ?? 1);
const d = await startServiceDouble();
const rt = d.ctx.store.ext.get("realtime") as { emit(e: string, p: unknown, room?: string): void } | undefined;

// Every request the double answers, with the time its answer was recorded.
interface Seen {
  t: number;
  method: string;
  path: string;
  query: string;
}
const seen: Seen[] = [];
const record = d.ctx.control.record.bind(d.ctx.control);
d.ctx.control.record = (e) => {
  seen.push({ t: Date.now(), method: e.method, path: e.path, query: e.query });
  record(e);
};

// Reads the home pages make of the areas; the rest is the shell's own start-up.
const HOME_READ =
  /^\/(todos|time-entries|projects|channels|meetings|audit|hrms|interview|ai|notifications)(\/|$)|^\/organisations\/[^/]+\/(tickets|assets|members)$/;
const LOADING = /Loading…|Loading activity…|Loading balances…|Generating daily brief…|AI is thinking/;

async function fillSignIn(page: Page, email: string) {
  await waitForSignIn(page);
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(PASSWORD);
}

/** Watches the page from before the sign-in click: when the layout first shows and when the home
 * last became settled (no loading text, the brief's points shown), in the page's own time, so the
 * watching neither polls the page nor forces its layout while it loads. */
async function watchHome(page: Page, kind: string) {
  await page.evaluate(
    ([k, loading]) => {
      const w = window as unknown as { __home: { layout: number; at: number; ok: boolean } };
      w.__home = { layout: 0, at: 0, ok: false };
      const re = new RegExp(loading);
      new MutationObserver(() => {
        if (!w.__home.layout && document.querySelector('[data-testid="layout"]')) w.__home.layout = Date.now();
        const home = document.querySelector(`[data-home="${k}"]`);
        const ok = !!home && !re.test(home.textContent ?? "") && !!home.querySelector('[data-testid="brief-points"], [data-testid="daily-brief"] p');
        if (ok && !w.__home.ok) w.__home.at = Date.now();
        w.__home.ok = ok;
      }).observe(document.body, { subtree: true, childList: true, characterData: true });
    },
    [kind, LOADING.source] as const,
  );
}

async function settled(page: Page, kind: string): Promise<{ layout: number; at: number }> {
  const give = Date.now() + 30_000;
  for (;;) {
    const h = await page.evaluate(() => (window as unknown as { __home: { layout: number; at: number; ok: boolean } }).__home);
    if (h.ok) return h;
    if (Date.now() > give)
      throw new Error(
        `the ${kind} home did not settle: ${(await page.locator("body").innerText()).match(new RegExp(`.{0,80}(${LOADING.source}).{0,40}`, "s"))?.[0] ?? "(no home shown)"}`,
      );
    await sleep(100);
  }
}

/** Waits until the double has been quiet for `ms`; answers the last answer's time. */
async function quiet(since: number, ms = 600): Promise<number> {
  for (;;) {
    const last = seen.filter((s) => s.t >= since && !s.path.startsWith("/socket.io")).at(-1)?.t ?? since;
    if (Date.now() - last >= ms) return last;
    await sleep(50);
  }
}

// Asynchronous: the double answers from this very process.
const run = promisify(execFile);
async function curlAlone(token: string, r: Seen): Promise<number> {
  const args = [
    "-s",
    "-o",
    "/dev/null",
    "-w",
    "%{time_total}",
    "-X",
    r.method,
    "-H",
    `authorization: Bearer ${token}`,
    "-H",
    `x-organisation-id: ${IDS.orgMain}`,
  ];
  if (r.method === "POST") args.push("-H", "content-type: application/json", "--data", JSON.stringify({ hours: 24 }));
  const times: number[] = [];
  for (let i = 0; i < 3; i++) times.push(Number((await run("curl", [...args, d.url + r.path + r.query])).stdout) * 1000);
  return times.sort((a, b) => a - b)[1]!;
}

// The reads that need another read's answer, and which read that is.
const PARENT: Array<[RegExp, string]> = [
  [/^\/channels\/[^/]+\/messages$/, "/channels"],
  [/^\/projects\/[^/]+\/tasks$/, "/projects"],
  [/^\/hrms\/attendance$/, "/hrms/employees/me"],
];

/** The home's reads replayed in the page through the host's HTTP bridge, each chain in order and the
 * chains side by side: the time until the last answer is in (median of five). */
async function chainFloor(page: Page, token: string, reads: Seen[]): Promise<number> {
  const calls = reads.map((r) => ({
    method: r.method,
    url: r.path + r.query,
    parent: PARENT.find(([re]) => re.test(r.path))?.[1] ?? null,
    path: r.path,
  }));
  // tsx keeps function names with a helper the page does not have.
  await page.evaluate("globalThis.__name = (f) => f");
  const times: number[] = [];
  for (let i = 0; i < 5; i++)
    times.push(
      await page.evaluate(
        async ({ calls, origin, token, org }) => {
          const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i?: RequestInit): Promise<Response> } }).__corvantaTest;
          const headers: Record<string, string> = { authorization: `Bearer ${token}`, "x-organisation-id": org, "content-type": "application/json" };
          const one = async (c: (typeof calls)[number]) =>
            (
              await hooks.hostFetch(origin + c.url, { method: c.method, headers, body: c.method === "POST" ? JSON.stringify({ hours: 24 }) : undefined })
            ).text();
          const t0 = performance.now();
          await Promise.all(
            calls
              .filter((c) => !c.parent)
              .map(async (c) => {
                await one(c);
                await Promise.all(calls.filter((d) => d.parent === c.path).map(one));
              }),
          );
          return performance.now() - t0;
        },
        { calls, origin: d.url.replace("127.0.0.1", "localhost"), token, org: IDS.orgMain },
      ),
    );
  return times.sort((a, b) => a - b)[2]!;
}

async function homeReady(email: string, userId: string, kind: string) {
  const ready: number[] = [];
  const steps: Array<[number, number]> = [];
  const own: number[] = [];
  let requests: Seen[] = [];
  let chains = 0;
  for (let run = 0; run < RUNS; run++) {
    d.ctx.reset();
    const app = await launchApp();
    await fillSignIn(app.page, email);
    await watchHome(app.page, kind);
    const t0 = Date.now();
    await app.page.getByRole("button", { name: "Sign in", exact: true }).click();
    await settled(app.page, kind);
    const lastAnswer = await quiet(t0);
    // A card may have gone back to loading and settled again meanwhile.
    const { layout, at: dom } = await settled(app.page, kind);
    steps.push([layout - t0, dom - layout]);
    if (process.env.TRACE)
      for (const r of seen.filter((x) => x.t >= t0)) console.error(`  ${(r.t - layout).toFixed(0).padStart(6)} ms ${r.method} ${r.path}${r.query}`);
    const end = Math.max(dom, lastAnswer);
    ready.push(end - t0);
    // The part the home itself controls: from the first of its reads being answered to settled.
    const firstRead = seen.find((x) => x.t >= t0 && HOME_READ.test(x.path) && !x.path.startsWith("/notifications"))?.t ?? layout;
    own.push(end - firstRead);
    requests = seen.filter((s) => s.t >= t0 && !s.path.startsWith("/socket.io") && !s.path.startsWith("/__control"));
    if (run === RUNS - 1) {
      const homeReads = requests.filter((r) => HOME_READ.test(r.path));
      chains = await chainFloor(app.page, d.ctx.auth.issue(userId).accessToken, [
        ...new Map(homeReads.map((r) => [`${r.method} ${r.path}${r.query}`, r])).values(),
      ]);
    }
    await app.close();
  }
  const token = d.ctx.auth.issue(userId).accessToken;
  const reads = requests.filter((r) => HOME_READ.test(r.path));
  const distinct = [...new Map(reads.map((r) => [`${r.method} ${r.path}${r.query}`, r])).values()];
  const alone: Array<[string, number]> = [];
  for (const r of distinct) alone.push([`${r.method} ${r.path}${r.query}`, await curlAlone(token, r)]);
  alone.sort((a, b) => b[1] - a[1]);
  const floor = alone[0]?.[1] ?? 0;
  const median = [...ready].sort((a, b) => a - b)[Math.floor(ready.length / 2)]!;
  console.log(`${kind} home (${email}): ready ${median.toFixed(0)} ms (median of ${RUNS}: ${ready.map((x) => x.toFixed(0)).join(", ")})`);
  console.log(
    `  of which sign-in click → layout: ${steps.map((x) => x[0].toFixed(0)).join(", ")} ms; layout → cards settled: ${steps.map((x) => x[1].toFixed(0)).join(", ")} ms`,
  );
  const ownMedian = [...own].sort((a, b) => a - b)[Math.floor(own.length / 2)]!;
  console.log(`  first home read answered → settled: ${own.map((x) => x.toFixed(0)).join(", ")} ms`);
  const layoutToSettled = [...steps.map((x) => x[1])].sort((a, b) => a - b)[Math.floor(steps.length / 2)]!;
  console.log(
    `  the home's reads with their chains, replayed through the app's transport: ${chains.toFixed(0)} ms; ` +
      `layout → settled ${layoutToSettled.toFixed(0)} ms = ${(layoutToSettled / Math.max(chains, 0.001)).toFixed(2)}× (goal ≤ 1.5×)`,
  );
  console.log(`  requests after sign-in: ${requests.length}, of them the home's reads: ${reads.length} (${distinct.length} distinct)`);
  console.log(
    `  slowest read alone (curl): ${alone[0]?.[0]} ${floor.toFixed(1)} ms; ready / floor = ${(median / Math.max(floor, 0.001)).toFixed(1)}×, home's own part / floor = ${(ownMedian / Math.max(floor, 0.001)).toFixed(1)}× (goal 1.5×)`,
  );
}

async function revealFigure(app: RunningApp) {
  const page = app.page;
  const raw = d.ctx.store.ext.get("ai") as { ask: { longAnswer: boolean } } | undefined;
  await page.getByText("A more productive workspace").click({ timeout: 20_000 });
  await page.locator('[data-testid="page"][data-view="ai"]').waitFor();
  // The page timestamps the answer's first appearance and its completion itself.
  await page.evaluate(() => {
    const w = window as unknown as { __reveal: { start?: number; end?: number } };
    w.__reveal = {};
    new MutationObserver(() => {
      const el = document.querySelector('[data-testid="ai-answer"]');
      if (!el) return;
      w.__reveal.start ??= performance.now();
      if ((el.textContent ?? "").length >= 8000) w.__reveal.end ??= performance.now();
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  });
  if (raw) raw.ask.longAnswer = true;
  else
    await fetch(d.url + "/__control/ai", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ ask: { longAnswer: true } }),
    });
  // Keep the page busy: a steady stream of channel messages through the realtime connection.
  let n = 0;
  const stream = setInterval(() => {
    for (let i = 0; i < PER_TICK; i++)
      rt?.emit(
        "message.created",
        { id: `bench-${++n}`, channelId: IDS.channelGeneral, senderId: IDS.users.member, content: `busy ${n}`, createdAt: new Date().toISOString() },
        "organisation:" + IDS.orgMain,
      );
  }, 5);
  await page.getByTestId("ai-input").fill("How is Apollo?");
  await page.getByTestId("ai-input").press("Enter");
  const r = await page
    .waitForFunction(() => (window as unknown as { __reveal: { start?: number; end?: number } }).__reveal.end, undefined, { timeout: 30_000 })
    .then(() => page.evaluate(() => (window as unknown as { __reveal: { start: number; end: number } }).__reveal));
  clearInterval(stream);
  const wall = r.end - r.start;
  const ideal = 80 * 24;
  console.log(
    `reveal of 8,000 characters with ${n} realtime events meanwhile (${PER_TICK * 200}/s): ${wall.toFixed(0)} ms against the ideal ${ideal} ms = ${(wall / ideal).toFixed(2)}× (goal 1.1×)`,
  );
}

try {
  if (process.env.ONLY !== "reveal") {
    await homeReady("milo@corvanta.test", IDS.users.member, "member");
    await homeReady("ada@corvanta.test", IDS.users.admin, "admin");
  }
  if (process.env.ONLY === "home") {
    await d.close();
    process.exit(0);
  }
  d.ctx.reset();
  const app = await launchApp();
  await fillSignIn(app.page, "ada@corvanta.test");
  await app.page.getByRole("button", { name: "Sign in", exact: true }).click();
  await app.page.getByTestId("layout").waitFor({ timeout: 30_000 });
  for (let i = 0; i < RUNS; i++) {
    await revealFigure(app);
    await app.page.reload();
    await app.page.getByTestId("layout").waitFor({ timeout: 30_000 });
  }
  await app.close();
} catch (e) {
  // Apps still running would keep the double's connections (and this process) alive.
  console.error(e);
  process.exit(1);
}
await d.close();
process.exit(0);
