// An exit from start to alumni: HR terminates from an employee card, records the notice, the handover and the
// exit interview, generates, edits, approves and pays the settlement, issues the relieving letter and
// saves its PDF, completes the case (the record is terminated and listed among the alumni, eligible,
// with a note) and exports the cases; and a member resigns from his own sign-in.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Locator, Page } from "playwright-core";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, ORG } from "../admin/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

const SAM = "sam@corvanta.test";

useServiceDouble();

const section = (page: Page, scope: Locator, title: string) =>
  scope.locator("section").filter({ has: page.getByRole("heading", { name: title, exact: true }) });

test("a termination through notice, handover, interview, settlement and letter ends in the alumni register; the cases are exported", async () => {
  const dir = mkdtempSync(join(tmpdir(), "offboarding-"));
  const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: dir + "/" } });
  try {
    const { page } = app;
    await signIn(page, HANA);
    // "Terminate" on Milo's card opens the offboarding page with him chosen and the type set.
    await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Employees", exact: true }).click();
    const grid = page.locator('[data-testid="page"][data-view="employees"]');
    await grid.getByLabel("Search by name").fill("milo");
    await grid.getByRole("button", { name: "Actions for Milo Fischer" }).click();
    await page.getByRole("menuitem", { name: "Terminate", exact: true }).click();
    const form = page.getByRole("dialog", { name: "Initiate offboarding" });
    assert.equal(await form.getByLabel("Employee *").inputValue(), "e-member");
    assert.equal(await form.getByLabel("Type").inputValue(), "termination");
    await form.getByLabel("Notice period (days)").fill("15");
    await form.getByRole("button", { name: "Initiate" }).click();
    await form.waitFor({ state: "detached" });
    const offPage = page.locator('[data-testid="page"][data-view="offboarding"]');
    await offPage.getByRole("tab", { name: /^Scheduled/ }).click();
    await offPage.getByTestId("case-entry").filter({ hasText: "Milo Fischer" }).waitFor();

    await openDirectory(page);
    await openTab(page, "Offboarding");
    const row = hub(page).getByTestId("offboarding-row").filter({ hasText: "Milo Fischer" });
    await row.click();
    const detail = hub(page).getByTestId("case-detail");
    const notice = section(page, detail, "Notice period");
    await notice.getByLabel("Buyout amount").fill("5000");
    await notice.getByRole("button", { name: "Save notice" }).click();
    const handover = section(page, detail, "Knowledge transfer");
    await handover.getByLabel("Handover to").selectOption({ label: "Sam Ortiz" });
    await handover.getByLabel("Handover notes").fill("Release scripts and the on-call rota");
    await handover.getByRole("button", { name: "Save", exact: true }).click();
    const interview = section(page, detail, "Exit interview");
    await interview.getByLabel("Rating (1–5)").fill("4");
    await interview.getByLabel("Reason category").selectOption("relocation");
    await interview.getByRole("button", { name: "Save", exact: true }).click();
    await until("notice, handover and interview on the service", async () => {
      const c = (await apiAs(HANA, "GET", "/hrms/offboarding")).find(
        (x: { employeeId: string; status: string }) => x.employeeId === "e-member" && x.status === "initiated",
      );
      return c?.noticeBuyout === 5000 && c.knowledgeTransferToId === "e-sam" && c.exitInterview?.rating === 4 && c;
    });

    const money = section(page, detail, "Full & final settlement");
    await money.getByRole("button", { name: "Generate" }).click();
    await money.getByTestId("settlement-line").filter({ hasText: "Notice buyout" }).waitFor();
    assert.equal(await money.getByRole("button", { name: /^Remove / }).count(), 0, "the service's lines cannot be removed");
    await money.getByLabel("Label").fill("Laptop damage");
    await money.getByLabel("Kind").selectOption("deduction");
    await money.getByLabel("Amount").fill("2000");
    await money.getByRole("button", { name: "Add", exact: true }).click();
    await money.getByRole("button", { name: "Remove Laptop damage" }).waitFor();
    await shots(page, "offboarding-case");
    await money.getByRole("button", { name: "Approve" }).click();
    await money.getByRole("button", { name: "Mark paid" }).click();
    await money.locator('[data-status="paid"]').waitFor();
    assert.equal(await money.getByRole("button").count(), 0, "a paid settlement offers nothing");

    const letters = section(page, detail, "Exit documents");
    const relieving = letters.getByTestId("exit-document").filter({ hasText: "Relieving letter" });
    await relieving.getByRole("button", { name: "Issue" }).click();
    await relieving.getByRole("button", { name: "PDF" }).click();
    await page
      .getByText(/^Saved to /)
      .first()
      .waitFor();
    assert.equal(readFileSync(join(dir, "relieving-letter.pdf")).subarray(0, 5).toString(), "%PDF-");

    await detail.getByRole("button", { name: "Complete offboarding" }).click();
    const confirm = page.getByRole("dialog", { name: "Complete offboarding" });
    await confirm.getByText("Complete offboarding for Milo Fischer? This terminates the employee.").waitFor();
    await confirm.getByRole("button", { name: "Complete" }).click();
    await row.getByTestId("status-badge").filter({ hasText: "completed" }).waitFor();
    assert.equal((await apiAs(HANA, "GET", "/hrms/employees/e-member")).status, "terminated");

    await openTab(page, "Alumni");
    const alumni = hub(page).getByTestId("alumni-row").filter({ hasText: "Milo Fischer" });
    assert.equal(await alumni.getByRole("checkbox").isChecked(), true, "eligible, as the interview said");
    await alumni.getByRole("button", { name: "Add notes" }).click();
    await alumni.getByLabel("Notes").fill("  Welcome back any time  ");
    await alumni.getByRole("button", { name: "Save" }).click();
    await alumni.getByRole("button", { name: "Edit notes" }).waitFor();
    const record = (await apiAs(HANA, "GET", "/hrms/alumni")).find((a: { employeeId: string }) => a.employeeId === "e-member");
    assert.deepEqual([record.notes, record.eligibleForRehire, record.status], ["Welcome back any time", true, "active"]);

    await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("offboarding"));
    const pageView = page.locator('[data-testid="page"][data-view="offboarding"]');
    await pageView.getByRole("tab", { name: /^Completed/ }).click();
    await pageView.getByTestId("case-entry").filter({ hasText: "Milo Fischer" }).click();
    await pageView.getByTestId("case-state").filter({ hasText: "Completed" }).waitFor();
    // The manager's approval is owned by his manager, by name.
    await pageView.getByTestId("exit-task").filter({ hasText: "Manager approval" }).getByText("Lena Vogel").waitFor();
    await shots(page, "offboarding-page");
    await pageView.getByRole("button", { name: "Export" }).click();
    await until("offboarding-cases.csv", () => {
      try {
        return readFileSync(join(dir, "offboarding-cases.csv"), "utf8");
      } catch {
        return undefined;
      }
    });
    const csv = readFileSync(join(dir, "offboarding-cases.csv"), "utf8").split("\n");
    assert.equal(csv[0], '"Employee","Type","Status","Last working day","Tasks done","Total tasks"');
    assert.ok(
      csv.some((l) => l.startsWith('"Milo Fischer","Termination","Completed",')),
      csv.join("\n"),
    );
  } finally {
    await app.close();
  }
});

test("a member without the manage right resigns from his own sign-in, once", async () => {
  // Sam's self-service role is given the offboarding view: he reads the cases his scope reaches.
  const roles: Array<{ id: string; name: string; rolePermissions: Array<{ permissionId: string }> }> = await apiAs(ADA, "GET", `/organisations/${ORG}/roles`);
  const staff = roles.find((r) => r.name === "Employee")!;
  await apiAs(ADA, "PATCH", `/organisations/${ORG}/roles/${staff.id}`, {
    permissionIds: [...staff.rolePermissions.map((p) => p.permissionId), "hrms.offboarding.view"],
  });
  const app = await launchApp();
  try {
    const { page } = app;
    await signIn(page, SAM);
    await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("hrms"));
    await openTab(page, "Offboarding");
    assert.equal(await hub(page).getByRole("button", { name: "Initiate offboarding" }).count(), 0);
    await hub(page).getByRole("button", { name: "Submit resignation" }).click();
    const form = page.getByRole("dialog", { name: "Submit resignation" });
    await form.getByLabel("Reason").fill("Moving to Lisbon");
    await form.getByLabel("Notice period (days)").fill("45");
    const expected = await form.getByLabel("Preferred last working date").inputValue();
    await form.getByRole("button", { name: "Submit resignation" }).click();
    await form.waitFor({ state: "detached" });
    await hub(page).getByTestId("offboarding-row").filter({ hasText: "Sam Ortiz" }).waitFor();
    await hub(page).getByRole("button", { name: "Submit resignation" }).waitFor({ state: "detached" });
    const mine = (await apiAs(SAM, "GET", "/hrms/offboarding")).find((c: { employeeId: string }) => c.employeeId === "e-sam");
    assert.deepEqual([mine.type, mine.reason, mine.noticePeriodDays, mine.lastWorkingDate], ["resignation", "Moving to Lisbon", 45, expected]);
  } finally {
    await app.close();
  }
});
