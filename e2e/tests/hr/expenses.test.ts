// Expenses in the real app: an employee's claim with a receipt (a capped amount refused first), the
// manager's step by the line manager, HR's finance step and "Mark paid" on the expenses tab, another
// claim rejected with a note, and My Expenses' export saved through the Save dialog.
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
const SAM = "sam@corvanta.test";
const LENA = "lena@corvanta.test";
const saveDir = mkdtempSync(join(tmpdir(), "expenses-"));
const asSam = useSignedInApp(SAM, { env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });
const asHana = useSignedInApp(HANA);

test("My Expenses: a claim with a receipt passes the manager and finance and is paid, another is rejected with a note, the export is saved", async () => {
  const { page } = await asSam();
  await page.getByRole("button", { name: "My Expenses", exact: true }).first().click();
  const view = page.locator('[data-testid="page"][data-view="my-expenses"]');
  await view.getByTestId("my-claim").filter({ hasText: "Cab to airport" }).waitFor({ timeout: 20_000 });

  await view.getByRole("button", { name: "New Expense Claim" }).click();
  const dialog = page.getByRole("dialog", { name: "New expense claim" });
  await dialog.getByLabel("Category").selectOption({ label: "Travel (receipt)" });
  await dialog.getByLabel("Title").fill("Taxi to client site");
  await dialog.getByLabel("Amount").fill("60000");
  await dialog.getByLabel("Receipt file").setInputFiles({ name: "taxi.pdf", mimeType: "application/pdf", buffer: Buffer.from("%PDF-1.4 taxi") });
  await dialog.getByRole("button", { name: "taxi.pdf (1 KB)" }).waitFor();
  await dialog.getByRole("button", { name: "Submit claim" }).click();
  await dialog.getByRole("alert").filter({ hasText: "Travel claims are capped at ₹50,000 per claim" }).waitFor();
  await dialog.getByLabel("Amount").fill("1800");
  await dialog.getByRole("button", { name: "Submit claim" }).click();
  await dialog.waitFor({ state: "detached" });
  const mine = view.getByTestId("my-claim").filter({ hasText: "Taxi to client site" });
  await mine.getByText("Submitted", { exact: true }).waitFor();

  // The line manager's step, as Lena.
  const claims = await apiAs(SAM, "GET", "/hrms/expenses/claims?mine=true");
  const taxi = claims.find((c: { title: string }) => c.title === "Taxi to client site");
  assert.ok(taxi.receiptFileId, "the receipt was uploaded before the claim");
  const stepped = await apiAs(LENA, "POST", `/hrms/expenses/claims/${taxi.id}/manager-review`, { action: "approved" });
  assert.equal(stepped.status, "manager_approved");

  // HR's finance step and payment, and a rejection with a note, on the hub's expenses tab.
  const hr = (await asHana()).page;
  await openDirectory(hr);
  await openTab(hr, "Expenses");
  const admin = hub(hr).getByTestId("expenses-admin");
  await admin.getByRole("tab", { name: "Approvals" }).click();
  const queue = admin.getByTestId("approval-queue");
  const taxiRow = queue.getByTestId("queue-row").filter({ hasText: "Taxi to client site" });
  await taxiRow.getByText("finance review").waitFor();
  await taxiRow.getByRole("button", { name: "Approve" }).click();
  await taxiRow.waitFor({ state: "detached" });
  await queue.getByTestId("queue-row").filter({ hasText: "Conference pass" }).getByRole("button", { name: "Reject" }).click();
  const prompt = hr.getByRole("dialog", { name: "Reject claim" });
  await prompt.getByLabel("Rejection note").fill("Book through the travel desk");
  await prompt.getByRole("button", { name: "Reject" }).click();
  await queue.getByTestId("queue-row").filter({ hasText: "Conference pass" }).waitFor({ state: "detached" });

  await admin.getByRole("tab", { name: "Claims" }).click();
  await admin.getByLabel("Search claims").fill("taxi");
  const row = admin.getByTestId("claim-row").filter({ hasText: "Taxi to client site" });
  await row.getByRole("button", { name: /^EXP-/ }).click();
  const panel = admin.getByTestId("claim-panel");
  await panel.getByTestId("claim-progress-text").filter({ hasText: "2/3" }).waitFor();
  await panel.getByRole("button", { name: "··· More" }).click();
  await hr.getByRole("menuitem", { name: "Mark paid" }).click();
  await panel.getByTestId("claim-progress-text").filter({ hasText: "3/3" }).waitFor();
  await admin.locator('[data-testid="claim-row"][data-status="paid"]').filter({ hasText: "Taxi to client site" }).waitFor();
  await admin.getByLabel("Search claims").fill("conference");
  await admin
    .locator('[data-testid="claim-row"][data-status="rejected"]')
    .filter({ hasText: "Conference pass" })
    .getByRole("button", { name: /^EXP-/ })
    .click();
  await panel.getByRole("tab", { name: "Approval History" }).click();
  await panel.getByText("Book through the travel desk").waitFor();
  await shots(hr, "expenses-admin");

  // The employee sees the payment in the workflow and exports the claim.
  await page.reload();
  await page.getByRole("button", { name: "My Expenses", exact: true }).first().click({ timeout: 20_000 });
  await mine.getByText("Paid", { exact: true }).waitFor({ timeout: 20_000 });
  await mine.click();
  const myPanel = view.getByTestId("my-claim-panel");
  await myPanel.getByText(/^Paid · /).waitFor({ timeout: 20_000 });
  await myPanel.getByText(/^Approved by Lena Vogel · /).waitFor();
  await view.getByLabel("Search claims").fill("taxi");
  await view.getByRole("button", { name: "Export" }).click();
  await page.getByText(/^Saved to /).waitFor();
  const ref = `EXP-${taxi.expenseDate.slice(0, 4)}-${taxi.id.slice(-3).toUpperCase()}`;
  const expected = [
    '"Claim ID","Date","Category","Title","Amount","Currency","Payment Method","Status"',
    `"${ref}","${taxi.expenseDate}","Travel","Taxi to client site","1800","INR","Manual Payment","Paid"`,
  ].join("\n");
  assert.equal(readFileSync(join(saveDir, "expense-claims.csv"), "utf8"), expected);
  await shots(page, "my-expenses");
});
