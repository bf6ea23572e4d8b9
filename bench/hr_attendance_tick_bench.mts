// My Attendance with a year of records, in the real app against the double: the script time of the
// page's one-second tick (clock, production, ring, cards, day summary, timeline and the history's
// live row), read from the browser's own ScriptDuration over 20 ticks, against 20 seconds of the same
// app on a page without the clock (the empty tick). Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/hr_attendance_tick_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { hrData } from "../testing/service/src/hrms/store.ts";
import { orgDay, orgInstant, plusDays } from "../testing/service/src/hrms/day.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const SECONDS = Number(process.env.SECONDS_MEASURED ?? 20);
const ORG = "000000a1-0000-4000-8000-000000000001";
const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);

// A year of Sam's days, and today open with a break running: every live figure moves.
const hr = hrData(d.ctx);
const today = orgDay(d.ctx, ORG);
hr.attendance = hr.attendance.filter((a) => a.employeeId !== "e-sam");
for (let back = 365; back >= 1; back--) {
  const day = plusDays(today, -back);
  const inAt = orgInstant(d.ctx, ORG, `${day}T08:${String(back % 50).padStart(2, "0")}:00`)!.toISOString();
  const outAt = orgInstant(d.ctx, ORG, `${day}T18:${String(back % 45).padStart(2, "0")}:00`)!.toISOString();
  hr.attendance.push({
    id: `y-${day}`,
    employeeId: "e-sam",
    date: day,
    checkInAt: inAt,
    checkOutAt: outAt,
    breakStartedAt: null,
    breakMinutes: 45,
    workMinutes: 540 + (back % 60),
    status: back % 9 ? "present" : "late",
    presenceStatus: null,
    createdAt: inAt,
  });
}
const opened = new Date(Date.now() - 3 * 3_600_000).toISOString();
hr.attendance.push({
  id: "y-today",
  employeeId: "e-sam",
  date: today,
  checkInAt: opened,
  checkOutAt: null,
  breakStartedAt: new Date(Date.now() - 600_000).toISOString(),
  breakMinutes: 20,
  workMinutes: null,
  status: "present",
  presenceStatus: "tea_break",
  createdAt: opened,
});

const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "sam@corvanta.test");
  await page.getByRole("button", { name: "My Attendance", exact: true }).first().click();
  const v = page.locator('[data-testid="page"][data-view="my-attendance"]');
  await v.getByRole("button", { name: "Punch Out" }).waitFor({ timeout: 30_000 });
  await v.getByLabel("From").fill(plusDays(today, -365));
  await v.getByTestId("pager").getByLabel("Rows per page").selectOption("50");
  const count = v.getByText(/of \d+ entries/);
  await count
    .filter({ hasText: /of 36\d entries/ })
    .waitFor({ timeout: 30_000 })
    .catch(async () => {
      throw new Error(`the year did not load: ${await count.innerText()}`);
    });
  await v.getByTestId("history-row").nth(49).waitFor();
  const records = `${await count.innerText()}, ${await v.getByTestId("history-row").count()} rows shown`;

  const cdp = await page.context().newCDPSession(page);
  await cdp.send("Performance.enable");
  const script = async () => {
    const { metrics } = (await cdp.send("Performance.getMetrics")) as { metrics: Array<{ name: string; value: number }> };
    return metrics.find((m) => m.name === "ScriptDuration")!.value * 1000;
  };
  const over = async () => {
    const a = await script();
    await new Promise((r) => setTimeout(r, SECONDS * 1000));
    return ((await script()) - a) / SECONDS;
  };
  const ticking = await over();
  // The empty tick: the same app, signed in, on a page whose second carries no clock.
  await page.getByRole("button", { name: "My Leaves", exact: true }).first().click();
  await page.locator('[data-testid="page"][data-view="my-leaves"]').getByTestId("ring-card").first().waitFor({ timeout: 30_000 });
  await new Promise((r) => setTimeout(r, 2000));
  const idle = await over();
  console.log(`history: ${records}`);
  console.log(`My Attendance, script per second (one tick): ${ticking.toFixed(2)} ms`);
  console.log(`same app without the clock, script per second (empty tick): ${idle.toFixed(2)} ms`);
  console.log(`the tick's own script: ${(ticking - idle).toFixed(2)} ms (goal under 2 ms)`);
} finally {
  await app.close();
  await d.close();
}
