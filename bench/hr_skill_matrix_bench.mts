// My Career's overview over a skill matrix of 3,000 employees and 300 skills, in the real app against
// the double: from the "My Career" entry pressed to "Top Skills in Demand" and the matrix preview
// painted, each time in a fresh app with nothing cached, against the matrix request timed alone with
// curl, alone through the host's HTTP bridge the app reads it with, and alone by the page's own
// fetch (the floor of the app's figure: the answer is 1.7 MB). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_skill_matrix_bench.mts
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const EMPLOYEES = 3_000;
const SKILLS = 300;
const OPENS = Number(process.env.OPENS ?? 6);
const ORG = "000000a1-0000-4000-8000-000000000001";
const HANA = "hana@corvanta.test";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Each person holds six skills; the low-numbered skills are held far more often, so the top five are
// a real count over the whole matrix rather than a tie.
const hr = hrData(d.ctx);
const now = new Date().toISOString();
const levels = ["beginner", "intermediate", "advanced", "expert"] as const;
let seed = 7;
const rand = () => (seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31) / 2 ** 31;
for (let i = 0; i < EMPLOYEES; i++) {
  const e = blankEmployee(`bench-e${i}`, ORG, "Staff", `Member${i}`, now);
  e.departmentId = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"][i % 5]!;
  e.designationId = "des-eng";
  hr.employees.push(e);
  const held = new Set<number>();
  while (held.size < 6) held.add(Math.floor(rand() ** 2 * SKILLS));
  for (const k of held)
    hr.employeeSkills.push({
      id: `bench-s${i}-${k}`,
      employeeId: e.id,
      skill: { id: `bench-skill-${k}`, name: `Skill ${k}` },
      proficiency: levels[(i + k) % 4]!,
      yearsExperience: null,
      certifiedAt: null,
    });
}

const login = await fetch(d.url + "/auth/login", {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({ email: HANA, password: PASSWORD }),
});
const token = (await login.json()).tokens.accessToken as string;
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
const run = promisify(execFile);
// curl runs beside this process, which serves the double: never a synchronous child here.
const curl = async () =>
  Number(
    (
      await run(
        "curl",
        [
          "-s",
          "-o",
          "/dev/null",
          "-w",
          "%{time_total}",
          "-H",
          `authorization: Bearer ${token}`,
          "-H",
          `x-organisation-id: ${ORG}`,
          d.url + "/hrms/career/skills/matrix",
        ],
        { timeout: 30_000 },
      )
    ).stdout,
  ) * 1000;

// The home page's own reads after sign-in are let finish first: the double serves one request at a
// time, and the open timed is My Career's, not the home's.
async function settled(): Promise<void> {
  let seen = -1;
  for (;;) {
    const n = ((await (await fetch(d.url + "/__control/requests")).json()) as unknown[]).length;
    if (n === seen) return;
    seen = n;
    await new Promise((r) => setTimeout(r, 400));
  }
}

const opened: number[] = [];
const pageShown: number[] = [];
const goalShown: number[] = [];
const bridged: number[] = [];
const ownFetch: number[] = [];
const alone: number[] = [];
for (let i = 0; i < OPENS; i++) {
  const app = await launchApp({ normalPriority: true });
  try {
    const { page } = app;
    await signIn(page, HANA);
    await page.getByRole("button", { name: "My Career", exact: true }).first().waitFor({ timeout: 30_000 });
    await settled();
    // Timed inside the page, a frame at a time, so the driver's polling adds nothing.
    const ms = (await page.evaluate(`new Promise((done) => {
      const entry = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === "My Career");
      const t0 = performance.now();
      entry.click();
      const painted = () =>
        document.querySelectorAll('[data-testid="top-skill"]').length === 5 &&
        document.querySelectorAll('[data-testid="matrix-preview"] tbody tr').length > 0;
      // When the page, and then the page with the user's goal, first showed.
      let page = 0;
      let goal = 0;
      const tick = () => {
        if (!page && document.querySelector('[data-view="my-career"]')) page = performance.now() - t0;
        if (!goal && document.querySelector('[data-testid="my-goal"]')) goal = performance.now() - t0;
        if (painted()) requestAnimationFrame(() => done([performance.now() - t0, page, goal]));
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    })`)) as [number, number, number];
    opened.push(ms[0]);
    pageShown.push(ms[1]);
    goalShown.push(ms[2]);
    // The same request through the app's own transport (the host's HTTP bridge), its answer read;
    // and by the page's own fetch, the least any page of this browser pays for these bytes.
    for (let k = 0; k < 3; k++) {
      ownFetch.push(
        await page.evaluate(
          async ({ url, token, org }) => {
            const t0 = performance.now();
            await (await fetch(url + "/hrms/career/skills/matrix", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": org } })).json();
            return performance.now() - t0;
          },
          { url: d.url, token, org: ORG },
        ),
      );
      bridged.push(
        await page.evaluate(
          async ({ url, token, org }) => {
            const hooks = (window as unknown as { __corvantaTest: { hostFetch(u: string, i: RequestInit): Promise<Response> } }).__corvantaTest;
            const t0 = performance.now();
            await (
              await hooks.hostFetch(url + "/hrms/career/skills/matrix", { headers: { authorization: `Bearer ${token}`, "x-organisation-id": org } })
            ).json();
            return performance.now() - t0;
          },
          { url: d.url, token, org: ORG },
        ),
      );
    }
  } finally {
    await app.close();
  }
  // The request alone, taken in turns with the opens so that both meet the same load.
  for (let k = 0; k < 3; k++) alone.push(await curl());
}
const m = median(opened);
const a = median(alone);
console.log(
  `My Career's top skills and matrix preview over ${EMPLOYEES} people and ${SKILLS} skills: median ${m.toFixed(1)} ms over ${OPENS} fresh apps (${opened.map((x) => x.toFixed(0)).join(", ")})`,
);
console.log(`  the page first shown at ${median(pageShown).toFixed(1)} ms, the user's goal at ${median(goalShown).toFixed(1)} ms`);
console.log(`the matrix request alone with curl: median ${a.toFixed(1)} ms; ratio ${(m / a).toFixed(2)}× (goal 1.5×)`);
const b = median(bridged);
console.log(
  `the matrix request alone through the host's HTTP bridge, read: median ${b.toFixed(1)} ms (${(b / a).toFixed(2)}× curl); ratio ${(m / b).toFixed(2)}×`,
);
const f = median(ownFetch);
console.log(`the matrix request alone by the page's own fetch, read: median ${f.toFixed(1)} ms (${(f / a).toFixed(2)}× curl); ratio ${(m / f).toFixed(2)}×`);
await d.close();
