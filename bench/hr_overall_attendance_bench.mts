// Overall Attendance with 1,000 employees over 62 days, in the real app against the double: a period
// change (both periods' records already fetched) to the cards, trend and table drawn, against
// computing the same statuses over the same records bare in the page. Prints figures; never fails
// on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_overall_attendance_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { orgDay, orgInstant, plusDays } from "../testing/service/src/hrms/day.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const EMPLOYEES = 1_000;
const DAYS = 62;
const ROUNDS = Number(process.env.ROUNDS ?? 10);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

const hr = hrData(d.ctx);
const today = orgDay(d.ctx, ORG);
const from = plusDays(today, -(DAYS - 1));
const created = new Date().toISOString();
hr.employees = hr.employees.filter((e) => e.organisationId !== ORG || e.userId);
hr.attendance = [];
const deps = ["dep-eng", "dep-design", "dep-ops", "dep-people", "dep-research"];
// Check-in times of a day, made once: the day's 08:40 and 09:45.
const times = new Map<string, [string, string, string]>();
for (let i = 0; i < DAYS; i++) {
  const day = plusDays(from, i);
  times.set(day, [
    orgInstant(d.ctx, ORG, `${day}T08:40:00`)!.toISOString(),
    orgInstant(d.ctx, ORG, `${day}T09:45:00`)!.toISOString(),
    orgInstant(d.ctx, ORG, `${day}T18:00:00`)!.toISOString(),
  ]);
}
for (let n = 0; n < EMPLOYEES; n++) {
  const e = blankEmployee(`b-${n}`, ORG, `Staff${n}`, `Bench${n % 97}`, created);
  e.employeeNumber = String(30_000 + n);
  e.departmentId = deps[n % deps.length]!;
  e.address = n % 2 ? "Pune" : "Berlin";
  hr.employees.push(e);
  for (let i = 0; i < DAYS; i++) {
    const day = plusDays(from, i);
    const roll = (n * 31 + i * 17) % 20;
    if (roll === 0) continue;
    const [early, late, out] = times.get(day)!;
    const checkInAt = roll < 3 ? late : early;
    hr.attendance.push({
      id: `a-${n}-${i}`,
      employeeId: e.id,
      date: day,
      checkInAt: roll === 1 ? null : checkInAt,
      checkOutAt: day === today ? null : out,
      breakStartedAt: null,
      breakMinutes: 30,
      workMinutes: 500,
      status: roll === 1 ? "absent" : "present",
      presenceStatus: null,
      createdAt: checkInAt,
    });
  }
}

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.getByRole("button", { name: "Overall Attendance", exact: true }).first().click();
  const v = page.locator('[data-testid="page"][data-view="attendance"]');
  await v.getByTestId("employee-row").first().waitFor({ timeout: 60_000 });
  // Both periods fetched once: the 62-day custom range and this month.
  await v.getByLabel("Period").selectOption("custom");
  await v.getByLabel("Start date").fill(from);
  await v
    .getByTestId("period-text")
    .filter({
      hasText: new Intl.DateTimeFormat("en-GB", { day: "2-digit", month: "short", year: "numeric", timeZone: "UTC" }).format(new Date(`${from}T00:00:00Z`)),
    })
    .waitFor();
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="trend"] [data-bar]').length >= 62, null, { timeout: 60_000 });
  await v.getByLabel("Period").selectOption("month");
  await v.getByTestId("employee-row").first().waitFor();

  const figures = await page.evaluate(
    `(async () => {
      const rounds = ${ROUNDS};
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const select = document.querySelector('select[aria-label="Period"]');
      const setter = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
      const bars = () => document.querySelectorAll('[data-testid="trend"] [data-bar]').length;
      const page = [];
      for (let i = 0; i < rounds; i++) {
        for (const [to, want] of [["custom", (n) => n >= 62], ["month", (n) => n < 62]]) {
          const t0 = performance.now();
          setter.call(select, to);
          select.dispatchEvent(new Event("change", { bubbles: true }));
          while (!want(bars())) await new Promise((r) => setTimeout(r, 0));
          await frame();
          if (to === "custom") page.push(performance.now() - t0);
        }
      }
      return { page: median(page) };
    })()`,
  );
  // The same statuses bare: the page's records and leave, keyed and walked employee by day.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: "Corvanta-Demo-2024" }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const get = async (path: string) => (await fetch(d.url + path, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } })).json();
  const [employees, records] = await Promise.all([get("/hrms/employees"), get(`/hrms/attendance?from=${from}&to=${today}`)]);
  await page.evaluate((o) => ((window as unknown as { __att: unknown }).__att = o), {
    employees,
    records,
    days: [...times.keys()],
    late: [...times.keys()].map((day) => Date.parse(orgInstant(d.ctx, ORG, `${day}T09:30:00`)!.toISOString()) + 59_999),
  });
  const bare = await page.evaluate(
    `(async () => {
      const { employees, records, days, late } = window.__att;
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const out = [];
      for (let i = 0; i < ${ROUNDS}; i++) {
        const t0 = performance.now();
        const byKey = new Map();
        for (const r of records) byKey.set(r.employeeId + "|" + r.date.slice(0, 10), r);
        const counts = { Present: 0, Absent: 0, Late: 0, "On Leave": 0 };
        for (const e of employees) {
          if (e.status === "terminated") continue;
          for (let j = 0; j < days.length; j++) {
            const r = byKey.get(e.id + "|" + days[j]);
            const s = !r ? "Absent" : r.status === "absent" ? "Absent" : r.status === "on_leave" || r.status === "leave" ? "On Leave" : r.status === "late" || (r.checkInAt && Date.parse(r.checkInAt) > late[j]) ? "Late" : "Present";
            counts[s]++;
          }
        }
        out.push(performance.now() - t0);
      }
      return median(out);
    })()`,
  );
  const p = (figures as { page: number }).page;
  const b = bare as number;
  console.log(
    `period change to cards, trend and table drawn (${EMPLOYEES} employees × ${DAYS} days, ${(records as unknown[]).length} records): median ${p.toFixed(1)} ms`,
  );
  console.log(`same statuses computed bare in the page: median ${b.toFixed(1)} ms`);
  console.log(`ratio ${(p / b).toFixed(2)}× (goal ≤ 2×, under 300 ms)`);
} finally {
  await app.close();
  await d.close();
}
