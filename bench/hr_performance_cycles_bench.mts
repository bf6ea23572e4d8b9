// The performance-reviews page over 300 cycles and 30,000 reviews, in the real app against the double:
// from the sidebar click to the cards, the current cycle's progress and the first table page painted
// with each cycle's participants and progress. Each open comes from another view with every HR list
// forgotten, so the page reads all its lists afresh (a reload would find the HR home already reading
// the reviews). In turns with each open, so all meet the same load:
// - the page's two requests (cycles and reviews) with curl, side by side (the goal's reference);
// - the same two through the host's HTTP bridge, read to text: the floor of any page of this app;
// - the same two through the bridge, parsed, then a frame: what any page showing them must do.
// Prints medians with each side's spread and the load average at start and end; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_performance_cycles_bench.mts
import { execFile } from "node:child_process";
import { loadavg } from "node:os";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { perfState } from "../testing/service/src/hrms/performance.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const CYCLES = 300;
const PER_CYCLE = 100;
const OPENS = Number(process.env.OPENS ?? 9);
const ORG = "000000a1-0000-4000-8000-000000000001";
const DAY = 86_400_000;
const STATUSES = ["pending", "in_progress", "submitted", "acknowledged", "cancelled"] as const;
const load = () =>
  loadavg()
    .map((x) => x.toFixed(1))
    .join(" ");
console.log(`load average at start: ${load()}`);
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

const sorted = (a: number[]) => [...a].sort((x, y) => x - y);
const median = (a: number[]) => sorted(a)[Math.floor(a.length / 2)]!;
const spread = (a: number[]) => `${sorted(a)[0]!.toFixed(0)}-${sorted(a).at(-1)!.toFixed(0)}`;
type Hooks = {
  openView(v: string): Promise<void>;
  forgetQueries(p: unknown[]): Promise<void>;
  hostFetch(u: string, init?: RequestInit): Promise<Response>;
};
const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.getByTestId("layout").waitFor({ timeout: 60_000 });
  const item = page.getByRole("button", { name: "Performance Review", exact: true }).first();
  const open = async () => {
    // From another view, with every HR list forgotten: the page reads all of them afresh.
    await page.evaluate(() => (window as unknown as { __corvantaTest: Hooks }).__corvantaTest.openView("email"));
    await page.getByTestId("performance-reviews").waitFor({ state: "detached", timeout: 60_000 });
    await page.evaluate(() => (window as unknown as { __corvantaTest: Hooks }).__corvantaTest.forgetQueries(["hrms"]));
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
    return performance.now() - t0;
  };
  // The same two requests from the page through the host's bridge: read to text, or parsed and a frame.
  const bridged = (parse: boolean) =>
    page.evaluate(
      async ({ base, token, org, parse }) => {
        const hooks = (window as unknown as { __corvantaTest: Hooks }).__corvantaTest;
        const headers = { authorization: `Bearer ${token}`, "x-organisation-id": org, accept: "application/json" };
        const t0 = performance.now();
        await Promise.all(
          ["cycles", "reviews"].map(async (p) => {
            const text = await (await hooks.hostFetch(`${base}/hrms/performance/${p}`, { headers })).text();
            if (parse) JSON.parse(text);
          }),
        );
        if (parse) await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        return performance.now() - t0;
      },
      { base: d.url, token, org: ORG, parse },
    );
  // A first turn warms the page's chunk, curl and the bridge; it is not counted.
  await open();
  await curlPair();
  await bridged(true);
  const opened: number[] = [];
  const alone: number[] = [];
  const text: number[] = [];
  const parsed: number[] = [];
  const ratios: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    opened.push(await open());
    alone.push(await curlPair());
    text.push(await bridged(false));
    parsed.push(await bridged(true));
    ratios.push(opened[i]! / alone[i]!);
  }
  const p = median(opened);
  const a = median(alone);
  const t = median(text);
  const f = median(parsed);
  console.log(`performance-reviews open to cards, progress and first page (${CYCLES} cycles, ${CYCLES * PER_CYCLE} reviews), ${OPENS} turns:`);
  console.log(`  the app: median ${p.toFixed(0)} ms (${spread(opened)})`);
  console.log(`  the two requests alone with curl, side by side: median ${a.toFixed(0)} ms (${spread(alone)})`);
  console.log(`  the two through the host's HTTP bridge, read to text: median ${t.toFixed(0)} ms (${spread(text)}), ${(t / a).toFixed(2)}× curl: the floor`);
  console.log(`  the two through the bridge, parsed, then a frame: median ${f.toFixed(0)} ms (${spread(parsed)})`);
  console.log(
    `ratio ${(p / a).toFixed(2)}× the curl pair (goal 1.5×; per turn median ${median(ratios).toFixed(2)}×, ${sorted(ratios)[0]!.toFixed(2)}-${sorted(ratios).at(-1)!.toFixed(2)}), ${(p / t).toFixed(2)}× the bridged text, ${(p / f).toFixed(2)}× the bridged parse and frame`,
  );
} finally {
  console.log(`load average at end: ${load()}`);
  await app.close();
  await d.close();
}
process.exit(0);
