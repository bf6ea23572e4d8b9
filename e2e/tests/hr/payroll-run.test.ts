// Running payroll on the payroll page: next month has no period, so Run Payroll creates and processes it
// with one employee unticked and says who the service skipped; the period is then approved, marked paid
// and its payslips e-mailed after their confirmations, and its CSV saved through the Save dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "payroll-run-"));
const asHana = useSignedInApp(HANA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });
const MONTHS = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

test("Run Payroll creates next month's period and runs it, then approve, mark paid, e-mail payslips and export", async () => {
  const { page } = await asHana();
  const now = new Date();
  const month = (now.getMonth() + 1) % 12; // next month, 0-based
  const year = now.getFullYear() + (month === 0 ? 1 : 0);
  const name = `${MONTHS[month]} ${year}`;
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Payroll", exact: true }).first().click();
  const view = page.locator('[data-testid="page"][data-view="payroll"]');
  await view.getByRole("button", { name: "Run Payroll" }).click();
  const dialog = page.getByRole("dialog", { name: "Run Payroll" });
  await dialog.getByLabel("Month").selectOption({ label: MONTHS[month]! });
  await dialog.getByLabel("Year").selectOption(String(year));
  await dialog.getByTestId("run-period").getByText("No payroll period").waitFor();
  await dialog.getByText("Run payroll to create a period and generate payslips.").waitFor();
  const rows = dialog.getByTestId("run-employee");
  await rows.first().waitFor();
  const total = await rows.count();
  // The service names who it will skip; the reasons show, the ticks stay.
  const end = new Date(Date.UTC(year, month + 1, 0)).toISOString().slice(0, 10);
  const start = `${year}-${String(month + 1).padStart(2, "0")}-01`;
  const eligibility = await apiAs(HANA, "GET", `/hrms/payroll/eligibility?startDate=${start}&endDate=${end}`);
  assert.ok(eligibility.length > 0, "the seed has someone the service skips");
  await dialog.getByText("No salary configured").first().waitFor();
  assert.equal(await dialog.getByTestId("run-selected").textContent(), `${total}/${total} selected`);
  const unticked = await rows.first().getByRole("checkbox").getAttribute("aria-label");
  await rows.first().getByRole("checkbox").uncheck();
  assert.equal(await dialog.getByTestId("run-selected").textContent(), `${total - 1}/${total} selected`);
  await shots(page, "payroll-run-dialog");
  await dialog.getByRole("button", { name: "Create & run" }).click();
  const skippedToast = page.locator(`[role="status"]`).filter({ hasText: /\d+ employees? skipped/ });
  await skippedToast.waitFor();
  assert.match((await skippedToast.textContent()) ?? "", /check joining month and prior-month attendance\/timesheet\./);
  // Created and processed in one go: the main button moves on to approval.
  await dialog.getByRole("button", { name: "Approve payroll" }).waitFor();
  await dialog.getByTestId("run-period").getByText(name).waitFor();
  const periods: Array<{ id: string; name: string; startDate: string; endDate: string; status: string }> = await apiAs(HANA, "GET", "/hrms/payroll/periods");
  const period = periods.find((p) => p.name === name);
  assert.ok(period, `${name} among ${periods.map((p) => `${p.name} (${p.status})`).join(", ")}`);
  assert.deepEqual([period.startDate, period.endDate, period.status], [start, end, "processed"]);
  const slips = await apiAs(HANA, "GET", `/hrms/payroll/payslips?periodId=${period.id}`);
  assert.ok(slips.length > 0);
  assert.ok(!slips.some((s: { employeeName: string }) => s.employeeName === unticked), "the unticked employee was not run");
  await dialog.getByRole("button", { name: "Close" }).click();

  // The new month is the newest period, so the page shows it; approve and pay it from "Approvals".
  await view.getByLabel("Payroll period").locator("option:checked", { hasText: name }).waitFor({ state: "attached" });
  await view.getByRole("tab", { name: /^Approvals \(\d+\)$/ }).click();
  const row = view.getByTestId("period-row").filter({ hasText: name });
  await row.getByRole("button", { name: "Approve" }).click();
  await view.locator('[data-testid="period-row"][data-status="approved"]').filter({ hasText: name }).waitFor();
  await row.getByRole("button", { name: "Mark paid" }).click();
  const confirm = page.getByRole("dialog", { name: `Mark "${name}" as paid?` });
  await confirm.getByRole("button", { name: "Mark paid" }).click();
  await view.getByRole("tab", { name: "Periods" }).click();
  const paid = view.locator('[data-testid="period-row"][data-status="paid"]').filter({ hasText: name });
  await paid.waitFor();

  await paid.getByRole("button", { name: "Email payslips" }).click();
  const ask = page.getByRole("dialog", { name: "Email payslips" });
  await ask.getByText(`Email payslip notifications for "${name}" to every employee's work email?`).waitFor();
  await ask.getByRole("button", { name: "Email payslips" }).click();
  await page.locator(`[role="status"]`).filter({ hasText: "Payslip emails queued" }).waitFor();
  const mails = (await double.outbox({ kind: "payslip" })).filter((m) => m.subject.includes(name));
  assert.equal(mails.length, slips.length);
  assert.ok(
    await page
      .locator(`[role="status"]`)
      .filter({ hasText: `${slips.length} employees will be emailed a link to their payslip.` })
      .isVisible(),
  );

  await paid.getByRole("button", { name: "Export CSV" }).click();
  const file = `payroll-${name.replace(/[^A-Za-z0-9_-]+/g, "_")}.csv`;
  await page.locator(`[role="status"]`).filter({ hasText: "Saved to" }).filter({ hasText: file }).waitFor();
  assert.deepEqual(readdirSync(saveDir), [file]);
  assert.deepEqual(readFileSync(join(saveDir, file)), await apiAs(HANA, "GET", `/hrms/payroll/periods/${period.id}/export`, undefined, "bytes"));
  await shots(page, "payroll-run-periods");
});
