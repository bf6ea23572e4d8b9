// My Benefits in the real app: a self-service employee enrolls in a plan, adds a dependent, manages the
// enrollment's dependents and files a claim; HR approves it and marks it paid on the benefits page and
// rejects another with a note; a paid claim's receipt is saved with its own extension.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const saveDir = mkdtempSync(join(tmpdir(), "benefits-"));
const asSam = useSignedInApp(SAM, { env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });
const asHana = useSignedInApp(HANA);

test("My Benefits: enroll, dependents added and removed, a claim filed that HR approves and pays, another rejected with a note; a receipt saved with its extension", async () => {
  const { page } = await asSam();
  await page.getByRole("button", { name: "My Benefits", exact: true }).first().click();
  const view = page.locator('[data-testid="page"][data-view="my-benefits"]');
  const gym = view.getByTestId("plan-card").filter({ hasText: "Gym Membership" });
  await gym.getByText("Wellness benefit.").waitFor({ timeout: 20_000 });
  await view.getByTestId("card-enrolled-value").filter({ hasText: "2" }).waitFor();
  await gym.getByRole("button", { name: "Enroll" }).click();
  await gym.getByText("Enrolled", { exact: true }).waitFor();
  await view.getByTestId("card-enrolled-value").filter({ hasText: "3" }).waitFor();

  await view.getByRole("tab", { name: "Dependents", exact: true }).click();
  await view.getByRole("button", { name: "Add dependent" }).click();
  const dep = page.getByRole("dialog", { name: "Add dependent" });
  await dep.getByLabel("Plan").selectOption({ label: "Gym Membership" });
  await dep.getByLabel("Full name *").fill("Leo Ortiz");
  await dep.getByLabel("Relationship").selectOption("Son");
  await dep.getByRole("button", { name: "Add dependent" }).click();
  await dep.waitFor({ state: "detached" });
  await view.getByTestId("dependent").filter({ hasText: "Leo Ortiz" }).waitFor();

  await view.getByRole("tab", { name: "Claims", exact: true }).click();
  await view.getByRole("button", { name: "File a claim", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "File a claim" });
  await dialog.getByLabel("Plan").selectOption({ label: "Gym Membership" });
  await dialog.getByLabel("Amount").fill("1499.50");
  await dialog.getByLabel("Description").fill("Quarterly gym fee");
  await dialog.getByRole("button", { name: "Submit claim" }).click();
  await dialog.waitFor({ state: "detached" });
  const row = view.getByTestId("claim").filter({ hasText: "Quarterly gym fee" });
  await row.getByText("Under Review").waitFor();

  // The side panel's "Edit Enrollment": a dependent added on the row and another removed.
  await view.getByRole("tab", { name: "My Enrolments", exact: true }).click();
  await view.getByTestId("enrollment").filter({ hasText: "Gym Membership" }).getByRole("button", { name: "Gym Membership" }).click();
  const panel = view.getByTestId("enrollment-panel");
  await panel.getByRole("tab", { name: "Dependents (1)" }).click();
  await panel.getByRole("button", { name: "Edit Enrollment" }).click();
  const manage = page.getByRole("dialog", { name: "Manage enrollment" });
  await manage.getByText("Gym Membership — update dependents or cancel coverage.").waitFor();
  await manage.getByLabel("Name").fill("Ava Ortiz");
  await manage.getByLabel("Relationship").selectOption("Daughter");
  await manage.getByRole("button", { name: "Add", exact: true }).click();
  await manage.getByTestId("dependent").filter({ hasText: "Ava Ortiz" }).waitFor();
  await manage.getByRole("button", { name: "Remove Leo Ortiz" }).click();
  await manage.getByTestId("dependent").filter({ hasText: "Leo Ortiz" }).waitFor({ state: "detached" });
  await manage.getByRole("button", { name: "Done" }).click();
  await panel.getByRole("tab", { name: "Dependents (1)" }).waitFor();
  await panel.getByTestId("dependent").filter({ hasText: "Ava Ortiz" }).waitFor();

  // HR approves and pays the new claim on the benefits page and rejects an open one with a note.
  const hr = (await asHana()).page;
  await openDirectory(hr);
  await openTab(hr, "Benefits");
  const admin = hub(hr).getByTestId("benefits-admin");
  const gymClaim = admin.getByTestId("benefit-claim").filter({ hasText: "Quarterly gym fee" });
  await gymClaim.getByRole("button", { name: "Approve" }).click();
  await gymClaim.getByRole("button", { name: "Mark paid" }).click();
  await admin.locator('[data-testid="benefit-claim"][data-status="paid"]').filter({ hasText: "Quarterly gym fee" }).waitFor();
  await admin.getByTestId("benefit-claim").filter({ hasText: "Eye test and glasses" }).getByRole("button", { name: "Reject" }).click();
  const prompt = hr.getByRole("dialog", { name: "Reject claim" });
  await prompt.getByLabel("Rejection note").fill("No prescription attached");
  await prompt.getByRole("button", { name: "Reject" }).click();
  await admin.locator('[data-testid="benefit-claim"][data-status="rejected"]').filter({ hasText: "No prescription attached" }).waitFor();
  // A new plan, with an employee enrolled in it by HR.
  await admin.getByRole("button", { name: "New plan" }).click();
  const planDialog = hr.getByRole("dialog", { name: "New plan" });
  await planDialog.getByLabel("Name").fill("Commuter Pass");
  await planDialog.getByLabel("Type").selectOption({ label: "Transport" });
  await planDialog.getByLabel("Employer contribution").fill("1500");
  await planDialog.getByRole("button", { name: "Save" }).click();
  const commuter = admin.getByTestId("benefit-plan").filter({ hasText: "Commuter Pass" });
  await commuter.getByText("0 active enrollments").waitFor();
  await admin.getByRole("button", { name: "Enroll", exact: true }).click();
  const enrollDialog = hr.getByRole("dialog", { name: "Enroll" });
  await enrollDialog.getByLabel("Plan").selectOption({ label: "Commuter Pass" });
  await enrollDialog.getByLabel("Employee").selectOption({ label: "Nina Brandt" });
  await enrollDialog.getByRole("button", { name: "Enroll" }).click();
  await admin.getByTestId("benefit-enrollment").filter({ hasText: "Nina Brandt · Commuter Pass" }).waitFor();
  await commuter.getByText("1 active enrollment", { exact: true }).waitFor();
  await shots(hr, "benefits-admin");

  await page.reload();
  await page.getByRole("button", { name: "My Benefits", exact: true }).first().click({ timeout: 20_000 });
  await view.getByRole("tab", { name: "Claims", exact: true }).click();
  await view.getByLabel("Search claims").fill("gym");
  await row.getByText("Paid", { exact: true }).waitFor({ timeout: 20_000 });
  assert.equal(await view.getByTestId("claim").count(), 1);
  await view.getByLabel("Search claims").fill("");
  await view.getByTestId("claim").filter({ hasText: "Eye test and glasses" }).getByRole("button", { name: "Note: No prescription attached" }).waitFor();
  await shots(page, "my-benefits");

  const mine = await apiAs(SAM, "GET", "/hrms/benefits/claims");
  const physio = mine.find((c: { description: string }) => c.description === "Physiotherapy");
  await view.getByTestId("claim").filter({ hasText: "Physiotherapy" }).getByRole("button", { name: "Download receipt" }).click();
  await page.getByText(/^Saved to /).waitFor();
  const name = `CLM-${physio.createdAt.slice(0, 4)}-${physio.id.slice(-4).toUpperCase()}-receipt.pdf`;
  assert.deepEqual(readdirSync(saveDir), [name]);
  assert.equal(readFileSync(join(saveDir, name)).subarray(0, 4).toString(), "%PDF");
});
