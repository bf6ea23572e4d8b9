// Compensation in the real app: HR takes a new revision from draft to applied (the employee's salary in
// the service changes), rejects a pending one with a note, assigns a salary structure and adds a
// component and an increment cycle.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);

type Person = { id: string; firstName: string; lastName: string; salary: { base: number } | null };

test("compensation: a revision from draft to applied, another rejected with a note, a structure assigned, a component and a cycle added", async () => {
  const { page } = await asHana();
  const people: Person[] = await apiAs(HANA, "GET", "/hrms/employees");
  const nina = people.find((e) => e.firstName === "Nina")!;
  const jonas = people.find((e) => e.firstName === "Jonas")!;
  await openDirectory(page);
  await openTab(page, "Compensation");
  const view = hub(page).getByTestId("compensation");

  await view.getByRole("button", { name: "New revision" }).click();
  const dialog = page.getByRole("dialog", { name: "New compensation revision" });
  await dialog.getByLabel("Employee").selectOption({ label: "Nina Brandt" });
  await dialog.getByLabel("Base *").fill("150000");
  await dialog.getByLabel("HRA").fill("60000");
  await dialog.getByLabel("Reason").fill("Promotion to lead");
  await dialog.getByRole("button", { name: "Create draft" }).click();
  await dialog.waitFor({ state: "detached" });
  // The newest of Nina's drafts (the list is newest first); its panel stays open through the actions.
  const row = view.locator('[data-testid="revision"][data-status="draft"]').filter({ hasText: "Nina Brandt — increment" }).first();
  await row.getByRole("button", { name: /Nina Brandt/ }).click();
  const mine = view.getByTestId("revision").filter({ hasText: "Reason: Promotion to lead" });
  await row.getByText("Proposed salary: base ₹1,50,000.00 · hra ₹60,000.00").waitFor();
  await row.getByText("Reason: Promotion to lead").waitFor();
  for (const [action, next] of [
    ["Submit", "pending"],
    ["Approve", "approved"],
    ["Apply", "applied"],
  ] as const) {
    await mine.getByRole("button", { name: action, exact: true }).click();
    await view.locator(`[data-testid="revision"][data-status="${next}"]`).filter({ hasText: "Promotion to lead" }).waitFor();
  }
  const after: Person = await apiAs(HANA, "GET", `/hrms/employees/${nina.id}`);
  assert.equal(after.salary?.base, 150000);

  // The seeded pending revision: Reject asks for a note, which the revision keeps.
  const pending = view.locator('[data-testid="revision"][data-status="pending"]').first();
  await pending.getByRole("button").first().click();
  await pending.getByRole("button", { name: "Reject", exact: true }).click();
  const prompt = page.getByRole("dialog", { name: "Reject revision" });
  await prompt.getByLabel("Rejection note").fill("Outside this round's budget");
  await prompt.getByRole("button", { name: "Reject" }).click();
  await view.locator('[data-testid="revision"][data-status="rejected"]').filter({ hasText: "Review note: Outside this round's budget" }).waitFor();
  await shots(page, "compensation-revisions");

  await view.getByRole("tab", { name: "Structures" }).click();
  await view.getByTestId("structure").filter({ hasText: "Engineering — IC" }).getByText("% of CTC").first().waitFor();
  await view.getByRole("button", { name: "Assign structure" }).click();
  const assign = page.getByRole("dialog", { name: "Assign salary structure" });
  await assign.getByLabel("Employee").selectOption({ label: "Jonas Weber" });
  await assign.getByLabel("Structure").selectOption({ label: "Engineering — IC" });
  await assign.getByLabel("Monthly CTC *").fill("100000");
  await assign.getByLabel("Effective from *").fill("2026-04-01");
  await assign.getByRole("button", { name: "Assign" }).click();
  await assign.waitFor({ state: "detached" });
  await view.getByTestId("assignment").filter({ hasText: "Jonas Weber" }).waitFor();
  await view.getByRole("heading", { name: "Active assignments (1)" }).waitFor();
  const assigned: Person = await apiAs(HANA, "GET", `/hrms/employees/${jonas.id}`);
  assert.equal(assigned.salary?.base, 50000); // Basic is 50% of the CTC
  await shots(page, "compensation-structures");

  await view.getByRole("tab", { name: "Components" }).click();
  await view.getByRole("button", { name: "New component" }).click();
  const component = page.getByRole("dialog", { name: "New salary component" });
  await component.getByLabel("Name").fill("Night shift allowance");
  await component.getByLabel("Code").fill("NIGHT");
  await component.getByRole("button", { name: "Save" }).click();
  await view.getByTestId("component").filter({ hasText: "Night shift allowance (NIGHT)" }).getByText("earning").waitFor();

  await view.getByRole("tab", { name: "Cycles" }).click();
  await view.getByRole("button", { name: "New cycle" }).click();
  const cycle = page.getByRole("dialog", { name: "New increment cycle" });
  await cycle.getByLabel("Name").fill("Mid-year corrections");
  await cycle.getByLabel("Budget").fill("500000");
  await cycle.getByRole("button", { name: "Save" }).click();
  await view.getByTestId("cycle").filter({ hasText: "Mid-year corrections" }).getByText("no window · 0 revisions · budget ₹5,00,000.00").waitFor();
});
