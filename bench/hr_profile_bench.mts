// The employee profile page in the real app against the double: from "View profile" on a grid card
// to every section settled (header, contacts, compensation, the projects with their task counts),
// each time for an employee not yet opened, against the slowest of the page's requests timed alone
// with curl. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_profile_bench.mts
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { projectTables } from "../testing/service/src/routes/projects.ts";
import { newUser } from "../testing/service/src/invitations.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn, PASSWORD } from "../e2e/lib/signin.ts";

const OPENS = Number(process.env.OPENS ?? 12);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// Employees with a login, each a member of the seeded projects, with skills and contacts.
const hr = hrData(d.ctx);
const memberRole = [...d.ctx.store.roles.values()].find((r) => r.organisationId === ORG && r.name === "Member")!;
const at = new Date().toISOString();
const projects = [...projectTables().projects.values()].filter((p) => p.organisationId === ORG);
for (let i = 0; i < OPENS; i++) {
  const u = newUser(`profile${i}@corvanta.test`, `Bench${i}`, "Profile", PASSWORD, false);
  d.ctx.store.users.set(u.id, u);
  d.ctx.store.memberships.set(`bench-pm${i}`, { id: `bench-pm${i}`, organisationId: ORG, userId: u.id, roleId: memberRole.id, createdAt: at });
  const e = blankEmployee(`bench-p${i}`, ORG, `Bench${i}`, "Profile", at);
  Object.assign(e, { userId: u.id, membershipId: `bench-pm${i}`, departmentId: "dep-eng", designationId: "des-eng", joiningDate: "2024-04-01" });
  e.salary = { base: 120000 + i, hra: 48000, pfEnabled: true, esiEnabled: false, currency: "INR" };
  hr.employees.push(e);
  hr.employeeSkills.push({
    id: `bench-sk${i}`,
    employeeId: e.id,
    skill: { id: "s", name: "Go" },
    proficiency: "advanced",
    yearsExperience: 4,
    certifiedAt: null,
  });
  hr.emergencyContacts.push({
    id: `bench-ec${i}`,
    employeeId: e.id,
    name: "Kim Profile",
    relationship: "Sibling",
    phone: "+1 555",
    email: null,
    isPrimary: true,
  });
  for (const p of projects) p.members.push({ id: `bench-pp${i}-${p.id}`, userId: u.id });
}

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Employees", exact: true }).click();
  const grid = page.locator('[data-testid="page"][data-view="employees"]');
  const profile = page.locator('[data-testid="page"][data-view="employee-detail"]');
  await grid.getByTestId("employee-card").first().waitFor({ timeout: 60_000 });

  const opened: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    const name = `Bench${i} Profile`;
    await grid.getByLabel("Search by name").fill(`bench${i} `);
    await grid
      .getByTestId("card-name")
      .filter({ hasText: new RegExp(`^${name}$`) })
      .waitFor();
    await grid.getByRole("button", { name: `Actions for ${name}` }).click();
    const item = page.getByRole("menuitem", { name: "View profile" });
    await item.waitFor();
    // Timed inside the page, a frame at a time, so the driver's polling adds nothing.
    const ms = (await page.evaluate(`new Promise((done) => {
      const n = ${projects.length};
      const item = [...document.querySelectorAll('[role="menuitem"]')].find((x) => x.textContent === "View profile");
      const t0 = performance.now();
      item.click();
      const settled = () => {
        const p = document.querySelector('[data-testid="page"][data-view="employee-detail"]');
        if (!p) return false;
        const list = p.querySelector('[data-testid="employee-projects"]');
        const pay = p.querySelector('[data-testid="compensation"]');
        const contacts = p.querySelector('[data-testid="section-emergency"]');
        return !!list && list.querySelectorAll("li").length >= n && !!pay && pay.textContent.includes("per payroll period") &&
          !!contacts && contacts.textContent.includes("Kim Profile") && !!p.querySelector('[data-testid="experience"]');
      };
      const tick = () => (settled() ? done(performance.now() - t0) : requestAnimationFrame(tick));
      requestAnimationFrame(tick);
    })`)) as number;
    opened.push(ms);
    await profile.getByRole("button", { name: "Employee Details" }).click();
    await grid.waitFor();
  }

  // The page's requests for one of them, each alone with curl.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "ada@corvanta.test", password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const e = hr.employees.find((x) => x.id === "bench-p0")!;
  const paths = [
    `/hrms/employees/${e.id}`,
    `/hrms/employees/${e.id}/profile`,
    "/projects",
    ...projects.map((p) => `/projects/${p.id}/tasks`),
    `/organisations/${ORG}/assets?assigneeUserId=${e.userId}`,
    `/auth/users?ids=${projects[0]!.ownerId}`,
  ];
  const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;
  // curl runs beside this process, which serves the double: never a synchronous child here.
  const run = promisify(execFile);
  const curl = async (path: string) =>
    Number(
      (
        await run(
          "curl",
          ["-s", "-o", "/dev/null", "-w", "%{time_total}", "-H", `authorization: Bearer ${token}`, "-H", `x-organisation-id: ${ORG}`, d.url + path],
          {
            timeout: 10_000,
          },
        )
      ).stdout,
    ) * 1000;
  const alone: Array<{ p: string; ms: number }> = [];
  for (const p of paths) {
    const runs: number[] = [];
    for (let k = 0; k < 9; k++) runs.push(await curl(p));
    alone.push({ p, ms: median(runs) });
  }
  const slowest = alone.reduce((a, b) => (b.ms > a.ms ? b : a));
  const m = median(opened);
  console.log(`profile opened to every section settled: median ${m.toFixed(1)} ms over ${OPENS} employees`);
  for (const a of alone) console.log(`  ${a.p}: ${a.ms.toFixed(1)} ms alone`);
  console.log(`slowest request alone (${slowest.p}): ${slowest.ms.toFixed(1)} ms; ratio ${(m / slowest.ms).toFixed(2)}× (goal 1.5×)`);
} finally {
  await app.close();
  await d.close();
}
