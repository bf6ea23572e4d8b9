// The attendance timesheet grid with 500 employees over a month, in the real app against the double:
// a period change (week to month, both already fetched) to the cards and the first page drawn,
// against the same cells computed and the same first page and cards drawn in a plain page of the
// same window, taken in turns. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_timesheet_grid_bench.mts
import { loadavg } from "node:os";
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { blankEmployee } from "../testing/service/src/hrms/records.ts";
import { orgDay, orgInstant, plusDays } from "../testing/service/src/hrms/day.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const EMPLOYEES = 500;
const ROUNDS = Number(process.env.ROUNDS ?? 15);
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

  // The same work as a plain page, for the fair reference: the service's answers the grid reads.
  const login = await fetch(d.url + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email: "hana@corvanta.test", password: "Corvanta-Demo-2024" }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  const get = async (path: string) => (await fetch(d.url + path, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } })).json();
  const [employees, records, leave, holidays] = await Promise.all([
    get("/hrms/employees"),
    get(`/hrms/attendance?from=${days[0]}&to=${days[days.length - 1]}`),
    get("/hrms/leave/requests?status=approved"),
    get("/hrms/holidays"),
  ]);
  await page.evaluate((o) => ((window as unknown as { __grid: unknown }).__grid = o), { employees, records, leave, holidays, days, today });

  // Rounds alternate between the app and the plain page, so both meet the same load.
  // The app: "week" shown, then "month" clicked, to the month's cells and a frame.
  // The plain page: a static copy of the week's view shown in the app view's place; then the same
  // cells computed from the same answers (records by employee and day, leave day by day, holidays,
  // weekends, the cell rules and the five cards), the period's label and the cards' figures set, the
  // grid's table replaced by a copy of the month's filled with the first page's cells, then a frame.
  const figures = (await page.evaluate(
    `(async () => {
      const { employees, records, leave, holidays, days, today } = window.__grid;
      const median = (a) => (a.sort((x, y) => x - y), a[Math.floor(a.length / 2)]);
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const button = (name) => [...document.querySelectorAll('[aria-label="Period"] button')].find((b) => b.textContent === name);
      const live = document.querySelector('[data-testid="timesheet-grid-page"]');
      const cells = () => live.querySelector('[data-testid="grid-row"]')?.querySelectorAll('[data-testid="grid-cell"]').length ?? 0;
      const show = async (period) => {
        button(period).click();
        while (cells() !== (period === "week" ? 7 : days.length)) await new Promise((r) => setTimeout(r, 0));
        await frame();
      };
      // The two views as static copies, and each cell kind's look as the month shows it.
      await show("week");
      const weekCopy = live.cloneNode(true);
      await show("month");
      const monthCopy = live.cloneNode(true);
      const look = {};
      for (const c of monthCopy.querySelectorAll('[data-testid="grid-cell"]')) look[c.dataset.kind] = c.className;
      const hours = (m) => { const h = Math.round((m / 60) * 10) / 10; return (Number.isInteger(h) ? h : h.toFixed(1)) + "h"; };
      const plusDays = (day, n) => new Date(Date.parse(day + "T12:00:00Z") + n * 86400000).toISOString().slice(0, 10);
      const compute = () => {
        const first = days[0], last = days[days.length - 1];
        const byKey = new Map();
        for (const r of records) { const d = r.date.slice(0, 10); if (d >= first && d <= last) byKey.set(r.employeeId + "|" + d, r); }
        const onLeave = new Map();
        for (const l of leave) {
          if (l.status !== "approved") continue;
          const n = Math.min(400, Math.round((Date.parse(l.endDate.slice(0, 10)) - Date.parse(l.startDate.slice(0, 10))) / 86400000) + 1);
          for (let i = 0; i < n; i++) onLeave.set(l.employeeId + "|" + plusDays(l.startDate.slice(0, 10), i), l.leaveTypeName || "Leave");
        }
        const inPeriod = new Set(days);
        const holiday = new Map();
        for (const h of holidays) {
          const d = h.date.slice(0, 10);
          for (const day of h.isRecurring ? [...new Set(days.map((x) => x.slice(0, 4)))].map((y) => y + d.slice(4)) : [d]) if (inPeriod.has(day)) holiday.set(day, h.name);
        }
        const weekend = days.map((d) => { const w = new Date(d + "T12:00:00Z").getUTCDay(); return w === 0 || w === 6; });
        let minutes = 0, overtime = 0, active = 0, leaveDays = 0;
        const rows = [];
        for (const e of employees) {
          if (e.status === "terminated") continue;
          let total = 0;
          const row = [];
          for (let i = 0; i < days.length; i++) {
            const day = days[i];
            const key = e.id + "|" + day;
            if (onLeave.has(key)) leaveDays++;
            if (day > today) { row.push(["–", "future"]); continue; }
            const r = byKey.get(key);
            const m = r ? (r.workMinutes ?? r.workedMinutes ?? 0) : 0;
            total += m;
            overtime += Math.max(0, m - 480);
            row.push(
              r
                ? r.status === "absent" ? ["A", "absent"]
                : r.status === "leave" || r.status === "on_leave" ? ["L", "leave"]
                : r.status === "wfh" || r.status === "remote" ? [m ? hours(m) : "WFH", "wfh"]
                : r.status === "half_day" ? [m ? hours(m) : "HD", "half"]
                : !m ? (r.checkInAt ? ["In", "work"] : ["–", "none"])
                : [hours(m), m >= 540 ? "overtime" : m >= 480 ? "work" : "half"]
              : onLeave.has(key) ? ["L", "leave"]
              : holiday.has(day) ? ["H", "holiday"]
              : weekend[i] ? ["–", "off"]
              : ["·", "blank"],
            );
          }
          minutes += total;
          if (total > 0) active++;
          rows.push({ e, row, total });
        }
        return { rows, cards: [Math.round(minutes / 60) + "h", hours(overtime), String(active), String(leaveDays)] };
      };
      const monthTable = monthCopy.querySelector('[data-testid="timesheet-grid"]');
      const monthLabel = monthCopy.querySelector('[data-testid="period-label"]').textContent;
      // What changes between the week and the month, as a plain page would change it: the period's
      // label, the cards' figures and the grid's table (drawn anew: its head and the first page).
      const draw = (view, { rows, cards }) => {
        view.querySelector('[data-testid="period-label"]').textContent = monthLabel;
        ["card-total-hours", "card-overtime", "card-active", "card-leave"].forEach((id, i) => (view.querySelector('[data-testid="' + id + '-value"]').textContent = cards[i]));
        const table = monthTable.cloneNode(true);
        const trs = table.querySelectorAll('[data-testid="grid-row"]');
        trs.forEach((tr, n) => {
          const { e, row, total } = rows[n];
          const name = ((e.firstName ?? "") + " " + (e.lastName ?? "")).trim();
          tr.querySelector(".truncate").textContent = name;
          tr.querySelectorAll('[data-testid="grid-cell"]').forEach((b, i) => {
            b.textContent = row[i][0];
            b.dataset.kind = row[i][1];
            b.className = look[row[i][1]] ?? b.className;
            b.setAttribute("aria-label", name + " " + days[i] + ": " + row[i][0]);
          });
          tr.querySelector('[data-testid="grid-total"]').textContent = hours(total);
        });
        view.querySelector('[data-testid="timesheet-grid"]').replaceWith(table);
      };
      const app = [];
      const plain = [];
      for (let i = 0; i < ${ROUNDS}; i++) {
        await show("week");
        const t0 = performance.now();
        await show("month");
        app.push(performance.now() - t0);

        const week = weekCopy.cloneNode(true);
        live.style.display = "none";
        live.after(week);
        await frame();
        await frame();
        const t1 = performance.now();
        draw(week, compute());
        await frame();
        plain.push(performance.now() - t1);
        week.remove();
        live.style.display = "";
        await frame();
      }
      // The same cells computed alone, nothing drawn: the old figure, kept for comparison.
      const alone = [];
      for (let i = 0; i < ${ROUNDS}; i++) {
        const t0 = performance.now();
        compute();
        alone.push(performance.now() - t0);
      }
      return { app: median(app), plain: median(plain), alone: median(alone), turns: app.map((t, i) => t / plain[i]).sort((x, y) => x - y) };
    })()`,
  )) as { app: number; plain: number; alone: number; turns: number[] };
  const load = loadavg()
    .map((x) => x.toFixed(2))
    .join(" ");
  console.log(
    `period change to cards and first page drawn (${EMPLOYEES} employees × ${days.length} days, ${(records as unknown[]).length} records): median ${figures.app.toFixed(1)} ms`,
  );
  console.log(`the same cells computed and the first page plus cards drawn in a plain page, then a frame: median ${figures.plain.toFixed(1)} ms`);
  console.log(`the same cells computed alone, nothing drawn: median ${figures.alone.toFixed(1)} ms`);
  console.log(
    `ratio ${(figures.app / figures.plain).toFixed(2)}× against the plain page (turns ${figures.turns[0]!.toFixed(2)}-${figures.turns[figures.turns.length - 1]!.toFixed(2)}×; goal ≤ 2×, under 300 ms)`,
  );
  console.log(`medians of ${ROUNDS} rounds in turns; load average ${load}`);
} finally {
  await app.close();
  await d.close();
}
