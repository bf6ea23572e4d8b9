// My Benefits in the real app: a self-service employee enrolls in a plan, adds a dependent and files a
// claim; HR approves it and marks it paid; a paid claim's receipt is saved with its own extension.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const saveDir = mkdtempSync(join(tmpdir(), "benefits-"));
const asSam = useSignedInApp(SAM, { env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });

test("My Benefits: enroll, add a dependent, file a claim that HR approves and pays; a receipt saved with its extension", async () => {
  const { page } = await asSam();
  await page.getByRole("button", { name: "My Benefits", exact: true }).first().click();
  const view = page.locator('[data-testid="page"][data-view="my-benefits"]');
  const gym = view.getByTestId("plan-card").filter({ hasText: "Gym Membership" });
  await gym.getByText("Wellness benefit.").waitFor({ timeout: 20_000 });
  await view.getByTestId("card-enrolled-value").filter({ hasText: "2" }).waitFor();
  await gym.getByRole("button", { name: "Enroll" }).click();
  await gym.getByText("Enrolled", { exact: true }).waitFor();
  await view.getByTestId("card-enrolled-value").filter({ hasText: "3" }).waitFor();

  await view.getByRole("tab", { name: "Dependents" }).click();
  await view.getByRole("button", { name: "Add dependent" }).click();
  const dep = page.getByRole("dialog", { name: "Add dependent" });
  await dep.getByLabel("Plan").selectOption({ label: "Gym Membership" });
  await dep.getByLabel("Full name *").fill("Leo Ortiz");
  await dep.getByLabel("Relationship").selectOption("Son");
  await dep.getByRole("button", { name: "Add dependent" }).click();
  await dep.waitFor({ state: "detached" });
  await view.getByTestId("dependent").filter({ hasText: "Leo Ortiz" }).waitFor();

  await view.getByRole("tab", { name: "Claims" }).click();
  await view.getByRole("button", { name: "File a claim", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "File a claim" });
  await dialog.getByLabel("Plan").selectOption({ label: "Gym Membership" });
  await dialog.getByLabel("Amount").fill("1499.50");
  await dialog.getByLabel("Description").fill("Quarterly gym fee");
  await dialog.getByRole("button", { name: "Submit claim" }).click();
  await dialog.waitFor({ state: "detached" });
  const row = view.getByTestId("claim").filter({ hasText: "Quarterly gym fee" });
  await row.getByText("Under Review").waitFor();

  // HR reviews it (the administrators' benefits page is not built yet: through the service).
  const mine = await apiAs(SAM, "GET", "/hrms/benefits/claims");
  const claim = mine.find((c: { description: string }) => c.description === "Quarterly gym fee");
  for (const status of ["approved", "paid"]) await apiAs(HANA, "POST", `/hrms/benefits/claims/${claim.id}/review`, { status });
  await page.reload();
  await page.getByRole("button", { name: "My Benefits", exact: true }).first().click({ timeout: 20_000 });
  await view.getByRole("tab", { name: "Claims" }).click();
  await row.getByText("Paid", { exact: true }).waitFor({ timeout: 20_000 });
  await shots(page, "my-benefits");

  const physio = mine.find((c: { description: string }) => c.description === "Physiotherapy");
  await view.getByTestId("claim").filter({ hasText: "Physiotherapy" }).getByRole("button", { name: "Download receipt" }).click();
  await page.getByText(/^Saved to /).waitFor();
  const name = `CLM-${physio.createdAt.slice(0, 4)}-${physio.id.slice(-4).toUpperCase()}-receipt.pdf`;
  assert.deepEqual(readdirSync(saveDir), [name]);
  assert.equal(readFileSync(join(saveDir, name)).subarray(0, 4).toString(), "%PDF");
});
