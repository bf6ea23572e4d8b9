// Employee relations in the real app: an employee files an anonymous concern; HR's table, panel,
// activity and search never name him; an HR-only comment stays with HR while a shared one reaches him
// under "My Raised Cases"; HR resolves it with a warning and closes it.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const asSam = useSignedInApp(SAM);
const asHana = useSignedInApp(HANA);
const SUBJECT = "Unsafe scaffolding by the loading bay";

/** An employee reaches the relations tab through the HR portal. */
async function openRelations(page: Page): Promise<void> {
  await page.getByRole("button", { name: "HR Portal" }).click({ timeout: 20_000 });
  await hub(page).getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: "Relations", exact: true }).click({ timeout: 20_000 });
}

test("An anonymous concern reaches HR without its filer's name, gets an HR-only and a shared reply, a warning and is closed", async () => {
  const { page } = await asSam();
  await openRelations(page);
  const view = hub(page).getByTestId("relations");
  await view.getByRole("tab", { name: "My Raised Cases" }).waitFor({ timeout: 20_000 });
  assert.equal(await view.getByRole("tab", { name: "All Cases" }).count(), 0);
  await view.getByRole("button", { name: "Anonymous Concern" }).click();
  const dialog = page.getByRole("dialog", { name: "Anonymous concern" });
  assert.equal(await dialog.getByLabel("Regarding employee").count(), 0);
  assert.equal(await dialog.getByLabel("File anonymously").isChecked(), true);
  await dialog.getByLabel("Priority").selectOption("High");
  await dialog.getByLabel("Subject *").fill(SUBJECT);
  await dialog.getByLabel("Details *").fill("Boards are loose on the second level.");
  await dialog.getByRole("button", { name: "Submit confidentially" }).click();
  await dialog.waitFor({ state: "detached" });
  await view.getByRole("tab", { name: "My Raised Cases" }).click();
  await view.getByTestId("case-row").filter({ hasText: SUBJECT }).waitFor();

  const hr = (await asHana()).page;
  await openDirectory(hr);
  await openTab(hr, "Relations");
  const rel = hub(hr).getByTestId("relations");
  await rel.getByLabel("Search cases").fill("Sam");
  await rel.getByTestId("case-row").first().waitFor();
  assert.equal(await rel.getByTestId("case-row").filter({ hasText: SUBJECT }).count(), 0, "searching the filer's name does not find his anonymous case");
  await rel.getByLabel("Search cases").fill("scaffolding");
  const row = rel.getByTestId("case-row").filter({ hasText: SUBJECT });
  await row.getByText("Anonymous", { exact: true }).waitFor();
  assert.ok(!(await row.innerText()).includes("Ortiz"));
  await row.getByRole("button", { name: /^ER-/ }).click();
  const panel = rel.getByTestId("case-panel");
  await panel.getByText("Anonymous filing").waitFor();
  assert.ok(!(await panel.innerText()).includes("Ortiz"), "the panel names nobody");

  const comments = panel.getByRole("tab", { name: /^Comments/ });
  await comments.click();
  await panel.getByLabel("Comment").fill("Checking the site camera first.");
  await panel.getByRole("button", { name: "Send" }).click();
  await panel.getByTestId("case-comment").filter({ hasText: "Checking the site camera first." }).getByText("HR only").waitFor();
  await panel.getByLabel("Comment").fill("Thank you, the site team is on it.");
  await panel.getByLabel("Visibility").selectOption("shared");
  await panel.getByRole("button", { name: "Send" }).click();
  await panel.getByTestId("case-comment").filter({ hasText: "Thank you, the site team is on it." }).waitFor();
  await panel.getByRole("tab", { name: "Activity" }).click();
  await panel.getByTestId("case-activity").getByText("Hana Sato commented (shared)").waitFor();
  assert.ok(!(await panel.getByTestId("case-activity").innerText()).includes("Ortiz"));

  await panel.getByRole("button", { name: "Edit" }).click();
  const manage = panel.getByTestId("case-manage");
  await manage.getByLabel("Status").selectOption("under_investigation");
  await row.getByText("Under Investigation").waitFor();
  await manage.getByLabel("Outcome").selectOption("warning_issued");
  await manage.getByText("A formal warning is recorded against the employee this case is about.").waitFor();
  await manage.getByLabel("Severity").selectOption("final");
  await manage.getByLabel("Warning reason").fill("Site safety rules ignored");
  await manage.getByLabel("Resolution summary").fill("Scaffolding rebuilt; supervisor warned.");
  await manage.getByRole("button", { name: "Resolve" }).click();
  await row.getByText("Resolved").waitFor();
  await panel.getByRole("button", { name: "Close Case" }).click();
  await hr.getByRole("dialog", { name: "Close case" }).getByRole("button", { name: "Close Case" }).click();
  await row.getByText("Closed").waitFor();
  await shots(hr, "relations-admin");

  // The filer sees the shared reply only.
  await page.reload();
  await openRelations(page);
  await view.getByRole("tab", { name: "My Raised Cases" }).click();
  const mine = view.getByTestId("case-row").filter({ hasText: SUBJECT });
  await mine.getByText("Closed").waitFor({ timeout: 20_000 });
  await mine.getByRole("button", { name: /^ER-/ }).click();
  const myPanel = view.getByTestId("case-panel");
  await myPanel.getByRole("tab", { name: "Comments (1)" }).click();
  await myPanel.getByText("Thank you, the site team is on it.").waitFor();
  assert.equal(await myPanel.getByText("Checking the site camera first.").count(), 0);
  await shots(page, "relations-mine");
});
