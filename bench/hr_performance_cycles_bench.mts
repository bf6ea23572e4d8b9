// The performance-reviews page over 300 cycles and 30,000 reviews, in the real app against the double:
// from the sidebar click to the cards, the current cycle's progress and the first table page painted
// with each cycle's participants and progress, against the page's two requests (cycles and reviews)
// timed alone with curl, side by side as the page sends them. Each open is cold (the window reloads
// before it). Also the same two requests made from the page through the host's HTTP bridge and read
// to text, side by side: the floor of any page that needs these lists. Prints figures; never fails
// on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_performance_cycles_bench.mts
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { perfState } from "../testing/service/src/hrms/performance.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const CYCLES = 300;
const PER_CYCLE = 100;
const OPENS = Number(process.env.OPENS ?? 5);
const ORG = "000000a1-0000-4000-8000-000000000001";
const DAY = 86_400_000;
const STATUSES = ["pending", "in_progress", "submitted", "acknowledged", "cancelled"] as const;
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Straight into the double's records before the app starts.
const people = hrData(d.ctx).employees.filter((e) => e.organisationId === ORG && e.status !== "terminated");
const S = perfState(d.ctx);
const day = (n: number) => new Date(Date.now() + n * DAY).toISOString().slice(0, 10);
for (let c = 0; c < CYCLES; c++) {
  const id = `bench-c${c}`;
  S.cycles.push({
    id,
    organisationId: ORG,
    name: `Cycle ${c}`,
    startDate: day(-30 * (c + 1)),
    endDate: day(-30 * c + 10),
    status: (["draft", "active", "closed", "archived"] as const)[c % 4]!,
    createdAt: new Date(Date.now() - (CYCLES - c) * 1000).toISOString(),
  });
  for (let i = 0; i < PER_CYCLE; i++) {
    const status = STATUSES[(c + i) % STATUSES.length]!;
    const done = status === "submitted" || status === "acknowledged";
    S.reviews.push({
      id: `${id}-r${i}`,
      organisationId: ORG,
      employeeId: people[i % people.length]!.id,
      type: i % 4 === 0 ? "peer" : "manager",
      cycleId: id,
      reviewerId: null,
      reviewerEmployeeId: people[(i + 1) % people.length]!.id,
      overallRating: done ? 1 + (i % 5) : null,
      ratings: done ? { quality: 1 + (i % 5) } : {},
      strengths: null,
      improvements: null,
      comments: null,
      status,
      recommendation: null,
      submittedAt: done ? new Date().toISOString() : null,
      createdAt: new Date().toISOString(),
    });
  }
}

// The two requests alone, side by side, as the page sends them.
const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: "hana@corvanta.test", password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
// Asynchronous: the double answers from this same process.
const run = promisify(execFile);
const curlPair = async () => {
  const script = ["cycles", "reviews"]
    .map((p) => `curl -s -o /dev/null -H 'authorization: Bearer ${token}' -H 'x-organisation-id: ${ORG}' ${d.url}/hrms/performance/${p} &`)
    .join("\n");
  const t0 = performance.now();
  await run("bash", ["-c", `${script}\nwait`]);
  return performance.now() - t0;
};
await curlPair();
const alone: number[] = [];
for (let i = 0; i < OPENS; i++) alone.push(await curlPair());

const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  const opened: number[] = [];
  for (let i = 0; i <= OPENS; i++) {
    await page.reload();
    await page.getByTestId("layout").waitFor({ timeout: 60_000 });
    const item = page.getByRole("button", { name: "Performance Review", exact: true }).first();
    await item.waitFor({ timeout: 60_000 });
    const t0 = performance.now();
    await item.click();
    await page.waitForFunction(
      () => {
        const rows = [...document.querySelectorAll('[data-testid="cycle-row"]')];
        return rows.length >= 8 && rows.some((r) => r.children[2]?.textContent === "100") && !!document.querySelector('[data-testid="current-cycle"]');
      },
      undefined,
      { timeout: 60_000, polling: "raf" },
    );
    if (i > 0) opened.push(performance.now() - t0); // the first open warms the bundle's chunk
  }
  // The transport alone: the page's own bridge, no rendering.
  const bridged: number[] = [];
  for (let i = 0; i < OPENS; i++)
    bridged.push(
      await page.evaluate(
        async ({ base, token, org }) => {
          const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, init?: RequestInit): Promise<Response> } }).__corvantaTest;
          const headers = { authorization: `Bearer ${token}`, "x-organisation-id": org, accept: "application/json" };
          const t0 = performance.now();
          await Promise.all(["cycles", "reviews"].map(async (p) => (await hooks.hostFetch(`${base}/hrms/performance/${p}`, { headers })).text()));
          return performance.now() - t0;
        },
        { base: d.url, token, org: ORG },
      ),
    );
  const p = median(opened);
  const a = median(alone);
  const b = median(bridged);
  console.log(
    `performance-reviews open to cards, progress and first page (${CYCLES} cycles, ${CYCLES * PER_CYCLE} reviews): median ${p.toFixed(0)} ms of ${OPENS}`,
  );
  console.log(`the two requests alone with curl, side by side: median ${a.toFixed(0)} ms`);
  console.log(`the two requests through the host's HTTP bridge, read to text, side by side: median ${b.toFixed(0)} ms`);
  console.log(`ratio ${(p / a).toFixed(2)}× the curl pair (goal 1.5×), ${(p / b).toFixed(2)}× the bridged pair`);
} finally {
  await app.close();
  await d.close();
}
