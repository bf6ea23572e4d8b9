// The HR hub's payroll tab in the real app: the approved expense claims the next run reimburses, an
// adjustment created and cancelled, a reimbursement claim approved and paid, the draft month through
// process, HR review, finance review, approval, payment and lock with its audit trail and its bank
// advice saved; the policy edited — an open slab added after the open one is refused in the form and
// never sent, then bounded and saved.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "payroll-hub-"));
const asHana = useSignedInApp(HANA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });

test("payroll tab: an adjustment and a claim, a period from draft to locked; the policy's slabs must rise with one open slab last", async () => {
  const { page } = await asHana();
  await openDirectory(page);
  await openTab(page, "Payroll");
  const tab = hub(page).getByTestId("payroll-tab");
  await tab.getByText("Lifecycle: draft → process → review → approve → pay → lock. Locked periods are immutable.").waitFor();
  // The approved expense claims the next run reimburses.
  const viaPayroll = (await apiAs(HANA, "GET", "/hrms/expenses/claims?status=approved")).filter(
    (c: { reimbursementMethod: string }) => c.reimbursementMethod === "payroll",
  ).length;
  assert.ok(viaPayroll > 0, "the seed has an approved claim paid through payroll");
  await tab.getByTestId("claims-banner").getByText(`${viaPayroll} approved expense claim(s) will be reimbursed in the next payroll run.`).waitFor();

  const adjustments = tab.getByTestId("payroll-adjustments");
  await adjustments.getByRole("button", { name: "New adjustment" }).click();
  const form = page.getByRole("dialog", { name: "New payroll adjustment" });
  await form.getByLabel("Employee").selectOption({ label: "Sam Ortiz" });
  await form.getByLabel("Kind").selectOption("deduction");
  await form.getByLabel("Amount").fill("750");
  await form.getByLabel("Component").fill("lop");
  await form.getByLabel("Note").fill("One unpaid day");
  await form.getByRole("button", { name: "Add adjustment" }).click();
  const adjustment = adjustments.getByTestId("adjustment").filter({ hasText: "One unpaid day" });
  await adjustment.getByText("Deduction").waitFor();
  await adjustment.getByRole("button", { name: "Cancel" }).click();
  await adjustments.locator('[data-testid="adjustment"][data-status="cancelled"]').filter({ hasText: "One unpaid day" }).waitFor();
  const made = (await apiAs(HANA, "GET", "/hrms/payroll/adjustments")).find((a: { note: string }) => a.note === "One unpaid day");
  assert.deepEqual([made.kind, made.component, made.amount, made.status], ["deduction", "lop", 750, "cancelled"]);

  const claims = tab.getByTestId("payroll-reimbursements");
  await claims.getByLabel("Claims of").selectOption({ label: "Sam Ortiz" });
  const claim = claims.getByTestId("hub-reimbursement").filter({ hasText: "Home broadband" });
  await claim.getByRole("button", { name: "Approve" }).click();
  await claim.getByRole("button", { name: "Mark paid" }).click();
  await claims.locator('[data-testid="hub-reimbursement"][data-status="paid"]').filter({ hasText: "Home broadband" }).waitFor();

  const periods = await apiAs(HANA, "GET", "/hrms/payroll/periods");
  const processed = periods.find((p: { status: string }) => p.status === "draft");
  const row = tab.getByTestId("payroll-period").filter({ hasText: processed.name });
  for (const [action, next] of [
    ["Process", "processed"],
    ["HR review", "hr_review"],
    ["Finance review", "finance_review"],
    ["Approve", "approved"],
    ["Mark paid", "paid"],
    ["Lock", "locked"],
  ] as const) {
    await row.getByRole("button", { name: action, exact: true }).click();
    await tab.locator(`[data-testid="payroll-period"][data-status="${next}"]`).filter({ hasText: processed.name }).waitFor();
  }
  // Locked: only the files remain.
  assert.deepEqual(await row.getByTestId("period-actions").getByRole("button").allTextContents(), ["CSV", "Bank advice"]);
  await row.getByRole("button", { name: "Bank advice" }).click();
  const advice = `bank-advice-${processed.id}.csv`;
  await page.locator(`[role="status"]`).filter({ hasText: "Saved to" }).filter({ hasText: advice }).waitFor();
  assert.deepEqual(readFileSync(join(saveDir, advice)), await apiAs(HANA, "GET", `/hrms/payroll/periods/${processed.id}/bank-advice`, undefined, "bytes"));
  const audit = await apiAs(HANA, "GET", `/hrms/payroll/audit?periodId=${processed.id}`);
  assert.deepEqual(
    audit
      .slice(0, 5)
      .map((a: { action: string }) => a.action)
      .reverse(),
    ["hr_review", "finance_review", "approved", "paid", "locked"],
  );
  await row.getByRole("button", { name: processed.name }).click();
  await row.getByTestId("audit-entry").filter({ hasText: "locked" }).waitFor();
  assert.ok((await row.getByTestId("audit-entry").count()) >= 6, "created, processed and the five moves");

  const policy = tab.getByTestId("payroll-policy");
  await policy.getByText("Above: 30%").waitFor();
  await policy.getByRole("button", { name: "Edit" }).click();
  await policy.getByRole("button", { name: "Add slab" }).click();
  await policy.getByRole("button", { name: "Save policy" }).click();
  await policy.getByRole("alert").filter({ hasText: "Tax slabs must rise, with only the last one open." }).waitFor();
  const slabs = await policy.getByTestId("slab-row").count();
  await policy.getByLabel(`Slab ${slabs - 1} up to`).fill("3000000");
  await policy.getByLabel(`Slab ${slabs} rate`).fill("1.5");
  await policy.getByRole("button", { name: "Save policy" }).click();
  await policy.getByRole("alert").filter({ hasText: "Rates are fractions from 0 to 1." }).waitFor();
  assert.equal((await apiAs(HANA, "GET", "/hrms/payroll/policy")).taxSlabs.length, slabs - 1, "nothing was sent");
  await policy.getByLabel(`Slab ${slabs} rate`).fill("0.35");
  await policy.getByRole("button", { name: "Save policy" }).click();
  await policy.getByText("Above: 35%").waitFor();
  await policy.getByText("≤ ₹30,00,000.00: 30%").waitFor();
  const saved = await apiAs(HANA, "GET", "/hrms/payroll/policy");
  assert.deepEqual(saved.taxSlabs.slice(-2), [
    { upTo: 3000000, rate: 0.3 },
    { upTo: null, rate: 0.35 },
  ]);
  await shots(page, "hr-payroll-tab");

  // The payroll page: the locked month shows every step completed and its payslips processed.
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Payroll", exact: true }).first().click();
  const pageView = page.locator('[data-testid="page"][data-view="payroll"]');
  await pageView.getByLabel("Payroll period").selectOption({ label: processed.name });
  const steps = pageView.getByTestId("step");
  await pageView.locator('[data-testid="step"][data-state="Completed"]').nth(3).waitFor();
  assert.deepEqual(await steps.evaluateAll((els) => els.map((e) => e.getAttribute("data-state"))), ["Completed", "Completed", "Completed", "Completed"]);
  assert.notEqual((await pageView.getByTestId("card-processed-value").textContent())?.trim(), "0");
  await shots(page, "hr-payroll-page");
});
