// Joining: a new hire started with a login invite (record, checklist, invitation mail) whose checklist
// is finished on the Employee Onboarding page and who is sent the welcome mail; a template created,
// edited and deleted; a hired candidate converted (employee and probation), his review completed and
// an extension recorded; an eligible alumni rehired under a new code.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

const openView = (page: Page, view: string) =>
  page.evaluate((v) => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView(v), view);

test("a new hire with a login invite is onboarded to the end and welcomed", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Onboarding");
  await hub(page).getByRole("button", { name: "Start onboarding" }).click();
  const form = page.getByRole("dialog", { name: "Start onboarding" });
  await form.getByLabel("First name *").fill("Ines");
  await form.getByLabel("Last name *").fill("Moreno");
  await form.getByLabel("Work email").fill("ines.moreno@corvanta.test");
  await form.getByLabel("Department").selectOption({ label: "Engineering" });
  await form.getByText("Send login invite").click();
  await form.getByLabel("Organisation role").selectOption({ label: "Member" });
  await form.getByLabel("Template").selectOption({ label: "Engineering joiner" });
  await form.getByRole("button", { name: "Create & start" }).click();
  await page.getByText("Login invite sent — credentials emailed.").waitFor();
  const row = hub(page).getByTestId("onboarding-row").filter({ hasText: "Ines Moreno" });
  await row.click();
  await hub(page).getByTestId("onboarding-checklist").getByText("0/4 tasks · 0%").waitFor();
  const mail = await until("the invitation", async () => (await double.outbox({ to: "ines.moreno@corvanta.test", kind: "employee-invitation" }))[0]);
  assert.ok(mail.temporaryPassword);

  await openView(page, "onboarding");
  const view = page.locator('[data-testid="page"][data-view="onboarding"]');
  await view.getByRole("tab", { name: /^Scheduled/ }).click();
  await view.getByTestId("onboarding-entry").filter({ hasText: "Ines Moreno" }).click();
  const detail = view.getByTestId("onboarding-detail");
  await detail.getByRole("heading", { name: /Ines Moreno/ }).waitFor();
  await view.getByTestId("access-provisioning").getByText("GitHub and VPN access").waitFor();
  await shots(page, "onboarding-page");
  await detail.getByRole("button", { name: "Mark All Complete" }).click();
  await view.getByRole("tab", { name: /^Completed/ }).click();
  await view.getByTestId("onboarding-entry").filter({ hasText: "Ines Moreno" }).filter({ hasText: "100%" }).click();
  await detail.getByRole("button", { name: "Mark All Complete" }).waitFor({ state: "detached" });
  const calls = (await double.requests("/hrms/onboarding/*")).filter((r) => r.method === "POST" && r.path.endsWith("/complete"));
  assert.equal(calls.length, 4, "one call per task");
  await view.getByRole("button", { name: "Send Now" }).click();
  await page.getByText("Welcome email sent to ines.moreno@corvanta.test").waitFor();
  assert.equal((await double.outbox({ kind: "onboarding-welcome" })).length, 1);
});

test("a template is created, edited and deleted", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Onboarding");
  await hub(page).getByRole("button", { name: "New template" }).click();
  const editor = page.getByRole("dialog", { name: "New template" });
  await editor.getByLabel("Name *").fill("Sales joiner");
  await editor.getByRole("button", { name: "Add task" }).click();
  await editor.getByRole("button", { name: "Add task" }).click();
  const rows = editor.getByTestId("template-task");
  await rows.nth(0).getByLabel("Task title *").fill("CRM access");
  await rows.nth(0).getByLabel("Due in N days").fill("2");
  assert.equal(await editor.getByRole("button", { name: "Create template" }).isDisabled(), true, "a task without a title blocks saving");
  await rows.nth(1).getByLabel("Task title *").fill("Shadow a call");
  await editor.getByRole("button", { name: "Create template" }).click();
  await editor.waitFor({ state: "detached" });
  await hub(page).getByRole("button", { name: "Templates", exact: true }).click();
  const row = hub(page).getByTestId("template-row").filter({ hasText: "Sales joiner" });
  await row.getByText("2", { exact: true }).waitFor();
  await row.getByRole("button", { name: "Edit" }).click();
  const edit = page.getByRole("dialog", { name: "Edit template" });
  await edit.getByLabel("Name *").fill("Sales starter");
  await edit.getByTestId("template-task").nth(1).getByRole("button", { name: "Remove task" }).click();
  await edit.getByRole("button", { name: "Save changes" }).click();
  await edit.waitFor({ state: "detached" });
  const edited = hub(page).getByTestId("template-row").filter({ hasText: "Sales starter" });
  await edited.getByText("1", { exact: true }).waitFor();
  await edited.getByRole("button", { name: "Delete" }).click();
  const confirm = page.getByRole("dialog", { name: "Delete template" });
  await confirm.getByText('Delete template "Sales starter"?').waitFor();
  await confirm.getByRole("button", { name: "Delete" }).click();
  await edited.waitFor({ state: "detached" });
  const left = await apiAs(HANA, "GET", "/hrms/onboarding/templates");
  assert.deepEqual(
    left.map((t: { name: string }) => t.name),
    ["Engineering joiner", "Contractor (old)"],
  );
});

test("a hired candidate becomes an employee on probation; his review and an extension are recorded", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Onboarding");
  await hub(page).getByTestId("onboarding-row").filter({ hasText: "Priya Nair" }).click();
  await hub(page).getByRole("button", { name: "Convert to employee" }).click();
  const form = page.getByRole("dialog", { name: "Convert to employee" });
  await form.getByText("Create an employee record for Priya  Nair.").waitFor();
  assert.equal(await form.getByLabel("First name *").inputValue(), "Priya");
  assert.equal(await form.getByLabel("Last name *").inputValue(), "Nair");
  await form.getByLabel("Organisation user *").selectOption({ label: "Gus Porter (gus@corvanta.test)" });
  await form.getByRole("button", { name: "Convert" }).click();
  await form.waitFor({ state: "detached" });
  const employee = await until("the new record", async () =>
    (await apiAs(HANA, "GET", "/hrms/employees")).find((e: { firstName: string; lastName: string }) => e.firstName === "Priya" && e.lastName === "Nair"),
  );

  await openTab(page, "Probation");
  const record = hub(page).getByTestId("probation-row").filter({ hasText: "Priya Nair" });
  await record.click();
  const detail = hub(page).getByTestId("probation-detail");
  const first = detail.getByTestId("probation-review").first();
  await first.getByLabel("Rating").fill("4");
  await first.getByLabel("Comments").fill("Settling in well");
  await first.getByRole("button", { name: "Complete" }).click();
  await first.getByText(/· 4\/5/).waitFor();
  await detail.getByRole("button", { name: "Record decision" }).click();
  const decision = page.getByRole("dialog", { name: "Probation decision" });
  await decision.getByLabel("Decision").selectOption("extended");
  await decision.getByLabel("Extension (days)").fill("15");
  await decision.getByRole("button", { name: "Record decision" }).click();
  await decision.waitFor({ state: "detached" });
  await record.getByTestId("status-badge").filter({ hasText: "extended" }).waitFor();
  const p = (await apiAs(HANA, "GET", `/hrms/probation?employeeId=${employee.id}`))[0];
  const moved = new Date(Date.parse(`${p.endDate}T00:00:00Z`) + 15 * 86_400_000).toISOString().slice(0, 10);
  assert.equal(p.extendedEndDate, moved);
  await shots(page, "probation");
});

test("an eligible alumni is rehired under a new code; the old record stays terminated", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Onboarding");
  await hub(page).getByRole("button", { name: "Start onboarding" }).click();
  const form = page.getByRole("dialog", { name: "Start onboarding" });
  await form.getByRole("button", { name: "Alumni", exact: true }).click();
  await form.getByLabel("Alumni").selectOption({ label: "Owen Reyes — rehire" });
  await form.getByText("Rehire — a new Active profile is created with this code; the terminated record stays as history.").waitFor();
  await form.getByLabel("New employee code *").fill("EMP-2001");
  await form.getByLabel("New work email").fill("owen.reyes@corvanta.test");
  await form.getByLabel("New personal email").fill("OWEN.REYES@corvanta.test");
  await form.getByRole("button", { name: "Start" }).click();
  await page.getByText("Work email and personal email must be different.").waitFor();
  await form.getByLabel("New personal email").fill("");
  await form.getByLabel("Organisation role").selectOption({ label: "Member" });
  await form.getByRole("button", { name: "Start" }).click();
  await page.getByText("Login invite sent — credentials emailed.").waitFor();
  const all = await apiAs(HANA, "GET", "/hrms/employees");
  const owens = all.filter((e: { firstName: string; lastName: string }) => e.firstName === "Owen" && e.lastName === "Reyes");
  assert.deepEqual(owens.map((e: { status: string; employeeNumber: string | null }) => [e.status, e.employeeNumber]).sort(), [
    ["active", "EMP-2001"],
    ["terminated", null],
  ]);
  const starts = (await double.requests("/hrms/onboarding")).filter((r) => r.method === "POST");
  assert.equal(starts.length, 1, "the refused attempt made no call");
});
