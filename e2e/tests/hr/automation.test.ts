// HR automates: a notify rule made in the editor fires when an employee is created, its run shows
// under the rule and the recipient (the event's actor) gets the toast.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

test("a notify rule fired by a new employee shows its run and the recipient's toast", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Automation");
  const h = hub(page);
  await h.getByText("Automation rules (2)").waitFor();

  await h.getByRole("button", { name: "New rule" }).click();
  const dialog = page.getByRole("dialog", { name: "New automation rule" });
  await dialog.getByLabel("Rule name").fill("Welcome note");
  await dialog.getByLabel("Conditions (optional JSON)").fill("[{path:");
  await dialog.getByLabel("Title").fill("Say hello to {{payload.employeeName}}");
  await dialog.getByRole("button", { name: "Create rule" }).click();
  await dialog.getByRole("alert").filter({ hasText: "Conditions must be valid JSON." }).waitFor();
  await dialog.getByLabel("Conditions (optional JSON)").fill('[{"path":"payload.departmentName","op":"eq","value":"Engineering"}]');
  await dialog.getByRole("button", { name: "Create rule" }).click();
  await dialog.waitFor({ state: "detached" });
  const row = h.getByTestId("rule-row").filter({ hasText: "Welcome note" });
  await row.getByText("corvanta.hrms.employee.created").waitFor();

  await apiAs(HANA, "POST", "/hrms/employees", { firstName: "Iris", lastName: "Novak", departmentId: "dep-eng" });
  await page.getByText("Say hello to Iris Novak").first().waitFor();
  await row.click();
  const run = h.getByTestId("rule-run").filter({ hasText: "Notified 1 person" });
  await run.waitFor();
  assert.equal(await h.getByTestId("rule-run").count(), 1);
  await shots(page, "automation");
});
