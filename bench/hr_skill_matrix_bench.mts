// My Career's overview over a skill matrix of 3,000 employees and 300 skills, in the real app against
// the double: from the "My Career" entry pressed to "Top Skills in Demand" and the matrix preview
// painted, each time in a fresh app with nothing cached, against the matrix request timed alone with
// curl. Prints figures; never fails on time.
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

const opened: number[] = [];
const alone: number[] = [];
for (let i = 0; i < OPENS; i++) {
  const app = await launchApp({ normalPriority: true });
  try {
    const { page } = app;
    await signIn(page, HANA);
    await page.getByRole("button", { name: "My Career", exact: true }).first().waitFor({ timeout: 30_000 });
    // Timed inside the page, a frame at a time, so the driver's polling adds nothing.
    const ms = (await page.evaluate(`new Promise((done) => {
      const entry = [...document.querySelectorAll("button")].find((x) => x.textContent.trim() === "My Career");
      const t0 = performance.now();
      entry.click();
      const painted = () =>
        document.querySelectorAll('[data-testid="top-skill"]').length === 5 &&
        document.querySelectorAll('[data-testid="matrix-preview"] tbody tr').length > 0;
      const tick = () => {
        if (painted()) requestAnimationFrame(() => done(performance.now() - t0));
        else requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    })`)) as number;
    opened.push(ms);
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
console.log(`the matrix request alone with curl: median ${a.toFixed(1)} ms; ratio ${(m / a).toFixed(2)}× (goal 1.5×)`);
await d.close();
