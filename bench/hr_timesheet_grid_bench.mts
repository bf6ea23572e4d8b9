// The attendance timesheet grid with 500 employees over a month, in the real app against the double:
// a period change (week to month, both already fetched) to the cards and the first page drawn,
// against computing the same cells bare in the page. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_timesheet_grid_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { orgDay, orgInstant, plusDays } from "../testing/service/src/hrms/day.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const EMPLOYEES = 500;
const ROUNDS = Number(process.env.ROUNDS ?? 10);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

const hr = hrData(d.ctx);
const today = orgDay(d.ctx, ORG);
const first = `${today.slice(0, 7)}-01`;
const days: string[] = [];
for (let day = first; day.slice(0, 7) === first.slice(0, 7); day = plusDays(day, 1)) days.push(day);
const created = new Date().toISOString();
hr.employees = hr.employees.filter((e) => e.organisationId !== ORG || e.userId);
hr.attendance = [];
const deps = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"];
for (let n = 0; n < EMPLOYEES; n++) {
  const e = blankEmployee(`b-${n}`, ORG, `Staff${n}`, `Bench${n % 97}`, created);
  e.departmentId = deps[n % deps.length]!;
  hr.employees.push(e);
  days.forEach((day, i) => {
    if (day > today) return;
    const roll = (n * 31 + i * 17) % 20;
    if (roll === 0) return;
    const checkInAt = orgInstant(d.ctx, ORG, `${day}T08:40:00`)!.toISOString();
    hr.attendance.push({
      id: `a-${n}-${i}`,
      employeeId: e.id,
      date: day,
      checkInAt: roll === 1 ? null : checkInAt,
      checkOutAt: null,
      breakStartedAt: null,
      breakMinutes: 30,
      workMinutes: roll === 1 ? null : 420 + roll * 10,
      status: roll === 1 ? "absent" : roll === 2 ? "wfh" : "present",
      presenceStatus: null,
      createdAt: checkInAt,
    });
  });
}

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.getByRole("button", { name: "All Timesheets", exact: true }).first().click();
  const v = page.locator('[data-testid="page"][data-view="timesheets"]');
  await v.getByTestId("grid-row").first().waitFor({ timeout: 60_000 });
  // Both periods fetched once.
  await v.getByRole("button", { name: "week", exact: true }).click();
  await page.waitForFunction(() => document.querySelector('[data-testid="grid-row"]')?.querySelectorAll('[data-testid="grid-cell"]').length === 7, null, {
    timeout: 60_000,
  });
  await v.getByRole("button", { name: "month", exact: true }).click();
  await page.waitForFunction(
    (n) => document.querySelector('[data-testid="grid-row"]')?.querySelectorAll('[data-testid="grid-cell"]').length === n,
    days.length,
    {
      timeout: 60_000,
    },
  );

  const figures = await page.evaluate(
    `(async () => {
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const button = (name) => [...document.querySelectorAll('[aria-label="Period"] button')].find((b) => b.textContent === name);
      const cells = () => document.querySelector('[data-testid="grid-row"]')?.querySelectorAll('[data-testid="grid-cell"]').length ?? 0;
      const out = [];
      for (let i = 0; i < ${ROUNDS}; i++) {
        button("week").click();
        while (cells() !== 7) await new Promise((r) => setTimeout(r, 0));
        await frame();
        const t0 = performance.now();
        button("month").click();
        while (cells() !== ${days.length}) await new Promise((r) => setTimeout(r, 0));
        await frame();
        out.push(performance.now() - t0);
      }
      return median(out);
    })()`,
  );
  // The same cells bare: records keyed by employee and day, each cell's kind and text, the totals.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: "Corvanta-Demo-2024" }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const get = async (path: string) => (await fetch(d.url + path, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } })).json();
  const [employees, records] = await Promise.all([get("/hrms/employees"), get(`/hrms/attendance?from=${days[0]}&to=${days[days.length - 1]}`)]);
  await page.evaluate((o) => ((window as unknown as { __grid: unknown }).__grid = o), { employees, records, days, today });
  const bare = await page.evaluate(
    `(async () => {
      const { employees, records, days, today } = window.__grid;
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const hours = (m) => { const h = Math.round((m / 60) * 10) / 10; return (Number.isInteger(h) ? h : h.toFixed(1)) + "h"; };
      const out = [];
      for (let i = 0; i < ${ROUNDS}; i++) {
        const t0 = performance.now();
        const byKey = new Map();
        for (const r of records) byKey.set(r.employeeId + "|" + r.date.slice(0, 10), r);
        let total = 0, overtime = 0;
        const rows = [];
        for (const e of employees) {
          if (e.status === "terminated") continue;
          const cells = [];
          for (const day of days) {
            if (day > today) { cells.push("–"); continue; }
            const r = byKey.get(e.id + "|" + day);
            const m = r ? (r.workMinutes ?? 0) : 0;
            total += m;
            overtime += Math.max(0, m - 480);
            cells.push(!r ? "·" : r.status === "absent" ? "A" : m ? hours(m) : "–");
          }
          rows.push(cells);
        }
        out.push(performance.now() - t0);
      }
      return median(out);
    })()`,
  );
  console.log(
    `period change to cards and first page drawn (${EMPLOYEES} employees × ${days.length} days, ${(records as unknown[]).length} records): median ${(figures as number).toFixed(1)} ms`,
  );
  console.log(`same cells computed bare in the page: median ${(bare as number).toFixed(1)} ms`);
  console.log(`ratio ${((figures as number) / (bare as number)).toFixed(2)}× (goal ≤ 2×, under 300 ms)`);
} finally {
  await app.close();
  await d.close();
}
