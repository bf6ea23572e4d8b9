// Pay in the real app: a self-service employee reads My Payroll — saves a payslip PDF through the Save
// dialog under the file name rule, reads the newest payslip's breakup, uploads a tax proof and files a
// reimbursement claim. A member without payroll or HRMS access is told payroll is restricted.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const saveDir = mkdtempSync(join(tmpdir(), "pay-"));
const asSam = useSignedInApp(SAM, { env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });
const asMilo = useSignedInApp("milo@corvanta.test");

test("My Payroll: a payslip PDF saved, the breakup's figures, a tax proof uploaded and a claim submitted", async () => {
  const { page } = await asSam();
  await page.getByRole("button", { name: "My Payroll", exact: true }).first().click();
  const view = page.locator('[data-testid="page"][data-view="my-payroll"]');
  const rows = view.getByTestId("payslip-row");
  await rows.first().waitFor({ timeout: 20_000 });
  const own = (await apiAs(SAM, "GET", "/hrms/payroll/payslips")) as Array<{
    id: string;
    employeeId: string;
    payrollPeriodId: string;
    gross?: number;
    grossPay?: number;
    net?: number;
    netPay?: number;
  }>;
  assert.ok(own.every((p) => p.employeeId === "e-sam"));
  // The newest payslip first; its label names the saved file.
  const label = (await rows.first().locator(".font-medium").first().textContent())!.trim();
  await rows.first().getByRole("button", { name: "Download" }).click();
  await view
    .getByTestId("payslip-notice")
    .filter({ hasText: `${label} payslip downloaded.` })
    .waitFor();
  const name = `payslip-${label.toLowerCase().replace(/[^a-z0-9_-]+/g, "-")}.pdf`;
  assert.deepEqual(readdirSync(saveDir), [name]);
  assert.equal(readFileSync(join(saveDir, name)).subarray(0, 4).toString(), "%PDF");
  // The newest payslip leads "Recent Payments" under its shortened reference, and its month's bar
  // carries its gross.
  const newest = own.map((p) => ({ ...p, gross: p.gross ?? p.grossPay, net: p.net ?? p.netPay })).sort((a, b) => b.id.localeCompare(a.id))[0]!;
  const ref = newest.id.length > 12 ? `${newest.id.slice(0, 6)}…${newest.id.slice(-4)}` : newest.id;
  await view.getByTestId("recent-payment").first().getByText(ref).waitFor();
  assert.equal(await view.getByTestId("recent-payment").count(), 3);
  // It shows its period's end date, though Sam holds no payroll view right.
  const periods = (await apiAs("hana@corvanta.test", "GET", "/hrms/payroll/periods")) as Array<{ id: string; endDate: string }>;
  const end = periods.find((p) => p.id === newest.payrollPeriodId)!.endDate;
  const endShown = new Date(`${end}T00:00:00Z`).toLocaleDateString("en-US", { month: "short", day: "numeric", year: "numeric", timeZone: "UTC" });
  await view
    .getByTestId("recent-payment")
    .first()
    .filter({ hasText: `${endShown} · ` })
    .waitFor();
  const grossBars = await view.getByTestId("month-bar").evaluateAll((els) => els.map((e) => Number(e.getAttribute("data-gross"))));
  assert.equal(grossBars.length, 12);
  assert.ok(grossBars.includes(newest.gross!), "the newest payslip's gross is its month's bar");
  await shots(page, "my-payroll");

  await view.getByRole("tab", { name: "Salary Breakup" }).click();
  const breakup = view.getByTestId("breakup");
  await breakup.getByText("Basic Salary").waitFor();
  await breakup.getByText("TDS (Tax Deducted at Source)").waitFor();
  await breakup.getByText("Payable Days").waitFor();
  // Sam's salary makes a gross of ₹2,70,000 and more (one-off earnings on top).
  assert.match((await breakup.getByTestId("total-gross").textContent()) ?? "", /₹2,7\d,\d{3}\.\d\d/);
  await shots(page, "my-payroll-breakup");

  await view.getByRole("tab", { name: "Tax & Investments" }).click();
  await view.getByText("No tax documents yet").waitFor();
  await view.getByLabel("Category").selectOption({ label: "Rent receipt" });
  await view.getByLabel("Declared amount").fill("120000");
  await view.getByLabel("Proof file").setInputFiles({ name: "rent.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4 rent") });
  await view.getByRole("button", { name: "Upload proof" }).click();
  await view.getByTestId("tax-document").filter({ hasText: "rent.pdf" }).waitFor();
  const docs = await apiAs(SAM, "GET", "/hrms/payroll/tax-documents");
  const year = new Date().getFullYear();
  assert.deepEqual(
    docs.map((d: { category: string; financialYear: string; declaredAmount: number }) => [d.category, d.financialYear, d.declaredAmount]),
    [["rent_receipt", `${year}-${String((year + 1) % 100).padStart(2, "0")}`, 120000]],
  );

  await view.getByRole("tab", { name: "Reimbursements" }).click();
  const submit = view.getByRole("button", { name: "Submit claim" });
  await view.getByLabel("Claim category").selectOption("meals");
  await view.getByLabel("Description").fill("Team dinner");
  assert.equal(await submit.isDisabled(), true, "an amount is needed");
  await view.getByLabel("Amount (INR)").fill("1450.50");
  await submit.click();
  await view.getByTestId("reimbursement").filter({ hasText: "Team dinner" }).waitFor();
  await until("the claim on the service", async () => {
    const list = await apiAs(SAM, "GET", "/hrms/payroll/reimbursements");
    return list.some(
      (r: { description: string; amount: number; currency: string; status: string }) =>
        r.description === "Team dinner" && r.amount === 1450.5 && r.currency === "INR" && r.status === "pending",
    );
  });
});

test("a member without payroll or HRMS access who follows a link to My Payroll is told payroll is restricted", async () => {
  const { page } = await asMilo();
  await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("my-payroll"));
  await page.getByText("You don't have access to payroll").waitFor();
  await page.getByText("Payroll data is restricted to authorised roles.").waitFor();
  assert.equal(await page.locator('[data-testid="page"][data-view="my-payroll"]').count(), 0, "nothing of My Payroll is drawn");
  await page.getByRole("button", { name: "Back to home" }).click();
  await page.getByText("You don't have access to payroll").waitFor({ state: "detached" });
});
