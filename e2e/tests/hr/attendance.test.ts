// Everyday attendance in the real app: a self-service employee punches in, watches the production
// clock run, takes and ends lunch, punches out, asks to correct a past day and saves the report; HR
// approves a pending correction on Overall Attendance, filters the table and saves the export.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-hr-attendance-")) + "/";
const asSam = useSignedInApp(SAM, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
const asHana = useSignedInApp(HANA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });

const view = (page: Page, name: string) => page.locator(`[data-testid="page"][data-view="${name}"]`);
async function open(page: Page, label: string, name: string) {
  await page.getByRole("button", { name: label, exact: true }).first().click();
  await view(page, name).waitFor({ timeout: 20_000 });
}

test("a self-service employee punches in, takes lunch, punches out, asks for a correction and saves the report", async () => {
  const { page } = await asSam();
  await open(page, "My Attendance", "my-attendance");
  const v = view(page, "my-attendance");
  await v.getByTestId("punch-state").getByText("Not punched in yet").waitFor();
  await v.getByRole("button", { name: "Punch In" }).click();
  await v.getByRole("button", { name: "Punch Out" }).waitFor();
  // The clock runs without asking the service again.
  const production = v.getByTestId("production");
  const first = await production.innerText();
  assert.match(first, /^\d\d:\d\d:\d\d$/);
  const reads = (await double.requests("/hrms/attendance")).filter((r) => r.method === "GET").length;
  await until("the production clock to move", async () => (await production.innerText()) !== first);
  assert.equal((await double.requests("/hrms/attendance")).filter((r) => r.method === "GET").length, reads);

  const lunch = v.getByRole("button", { name: "Lunch" });
  await lunch.click();
  await until("lunch pressed", async () => (await lunch.getAttribute("aria-pressed")) === "true");
  await lunch.click();
  await until("back at work", async () => (await lunch.getAttribute("aria-pressed")) === "false");
  const [today] = (await apiAs(SAM, "GET", "/hrms/attendance?employeeId=e-sam")).filter(
    (a: { checkOut: string | null; checkIn: string | null }) => a.checkIn && !a.checkOut,
  );
  assert.equal(today.presenceStatus, null);
  assert.equal(today.breakStartedAt, null);
  await shots(page, "my-attendance");

  await v.getByRole("button", { name: "Punch Out" }).click();
  await v.getByRole("button", { name: "Punch In" }).and(page.locator(":disabled")).waitFor();

  const row = v.getByTestId("history-row").nth(1);
  const date = await row.getAttribute("data-date");
  await row.getByRole("button", { name: "Request correction" }).click();
  const dialog = page.getByRole("dialog", { name: "Request attendance correction" });
  await dialog.getByText(`Submit updated check-in/out times for ${date}.`).waitFor();
  await dialog.getByLabel("Requested check-in").fill("08:05");
  await dialog.getByLabel("Reason *").fill("Badge reader was down");
  await dialog.getByRole("button", { name: "Submit" }).click();
  await dialog.waitFor({ state: "detached" });
  const mine = await apiAs(HANA, "GET", "/hrms/attendance/corrections?status=pending");
  const asked = mine.find((c: { employeeId: string }) => c.employeeId === "e-sam");
  assert.deepEqual([asked.date, asked.requestedCheckInAt, asked.requestedCheckOutAt], [date, `${date}T08:05:00`, null]);

  await v.getByRole("button", { name: "Report" }).click();
  const file = await until("the saved report", () => readdirSync(saveDir).find((f) => /^attendance-\d{4}-\d{2}-\d{2}-to-\d{4}-\d{2}-\d{2}\.csv$/.test(f)));
  const lines = readFileSync(join(saveDir, file), "utf8").split("\n");
  assert.equal(lines[0], "Date,Check In,Check Out,Status,Production (min),Overtime (min)");
  // Every record of the range, not the first page of ten.
  assert.ok(lines.length > 11, String(lines.length));
});

test("HR approves a pending correction, filters the employees and saves the export", async () => {
  const { page } = await asHana();
  await open(page, "Overall Attendance", "attendance");
  const v = view(page, "attendance");
  const queue = v.getByTestId("corrections-queue");
  await queue.getByTestId("correction-row").filter({ hasText: "Arjun Patel" }).waitFor({ timeout: 20_000 });
  await queue.getByRole("button", { name: "Approve correction of Arjun Patel" }).click();
  await queue.getByTestId("correction-row").filter({ hasText: "Arjun Patel" }).waitFor({ state: "detached" });
  const reviewed = (await double.requests("/hrms/attendance/corrections/ac2/approve")).map((r) => r.status);
  assert.deepEqual(reviewed, [200]);

  await v.getByLabel("Status").selectOption("Absent");
  const rows = v.getByTestId("employee-row");
  await rows.first().waitFor();
  for (const status of await rows.getByTestId("status-badge").allInnerTexts()) assert.equal(status.toLowerCase(), "absent");
  await atSize(page, 1280, 800, async () => {
    assert.deepEqual(await cellsTooClose(v.getByTestId("employee-table"), "tbody tr", true), []);
  });
  await shots(page, "overall-attendance");

  await v.getByRole("button", { name: "Export" }).click();
  const file = await until("the saved export", () => readdirSync(saveDir).find((f) => /^attendance-\d{4}-\d{2}-\d{2}\.csv$/.test(f)));
  const lines = readFileSync(join(saveDir, file), "utf8").split("\n");
  assert.equal(lines[0], '"Employee","Employee ID","Department","Location","Status","Check In","Check Out","Working Hours"');
  assert.ok(lines.length > 1 && lines.slice(1).every((l) => l.includes('"Absent"')), lines.join("\n"));
});
