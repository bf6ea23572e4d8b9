// HR keeps the catalogues: a department made, renamed and deleted in the hub, one still holding
// people that cannot go, and several designations deleted at once with a refusal reported.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

test("a department is created, edited and deleted; one with three employees cannot be", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Departments");
  const h = hub(page);
  const cards = h.getByTestId("department-card");
  await h.getByRole("button", { name: "New department" }).click();
  let dialog = page.getByRole("dialog", { name: "Create department" });
  await dialog.getByLabel("Name *").fill("Field Sales");
  await dialog.getByLabel("Description").fill("Customers on site.");
  await dialog.getByRole("button", { name: "Create" }).click();
  await dialog.waitFor({ state: "detached" });
  await cards.filter({ hasText: "Field Sales" }).getByText("0 members").waitFor();

  await h.getByRole("button", { name: "Edit Field Sales" }).click();
  dialog = page.getByRole("dialog", { name: "Edit department" });
  await dialog.getByLabel("Name *").fill("Field Sales EU");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  await cards.filter({ hasText: "Field Sales EU" }).waitFor();

  await h.getByRole("button", { name: "Delete Field Sales EU" }).click();
  await cards.filter({ hasText: "Field Sales EU" }).waitFor({ state: "detached" });

  await h.getByRole("button", { name: "Delete Research Lab" }).click();
  const refusal = page.getByRole("dialog", { name: "Cannot delete department" });
  await refusal.getByText('"Research Lab" is assigned to 3 employee(s). Reassign them before deleting it.').waitFor();
  assert.equal(await refusal.getByTestId("assigned-list").getByRole("listitem").count(), 3);
  await shots(page, "catalogue-cannot-delete");
  await refusal.getByRole("button", { name: "Understood" }).click();
  const deletes = (await double.requests()).filter((r) => r.method === "DELETE" && r.path.startsWith("/hrms/departments/"));
  assert.deepEqual(
    deletes.map((r) => r.path.split("/").pop()),
    [deletes[0]!.path.split("/").pop()],
    "only the new department was deleted; the held one made no call",
  );
  assert.equal(deletes[0]!.status, 204);
});

test("designations deleted together: a refused one is reported and stays selected", async () => {
  const { page } = await signedIn();
  await page.getByRole("button", { name: "Designations", exact: true }).first().click();
  const view = page.locator('[data-testid="page"][data-view="designations"]');
  await view.getByRole("heading", { name: "Designation List" }).waitFor({ timeout: 20_000 });
  await double.fault({
    path: "/hrms/designations/des-operator",
    method: "DELETE",
    kind: "status",
    status: 409,
    body: { message: "Night Operator is used by an open requisition" },
  });
  await view.getByLabel("Rows per page").selectOption("25");
  for (const name of ["Design Lead", "Night Operator", "Research Scientist"]) await view.getByLabel(`Select ${name}`, { exact: true }).check();
  await view.getByRole("button", { name: "Delete (3)" }).click();
  const refusal = page.getByRole("dialog", { name: "Cannot delete designations" });
  await refusal.getByText("1 selected designation has assigned employees. Reassign them before deleting.").waitFor();
  await refusal.getByText("Research Scientist — 3 employee(s)").waitFor();
  await page
    .locator('[role="alert"]')
    .filter({ hasText: /Night Operator — Night Operator is used by an open requisition/ })
    .waitFor();
  await shots(page, "designations-bulk");
  await refusal.getByRole("button", { name: "Understood" }).click();
  const rows = view.getByTestId("catalogue-row");
  await rows.filter({ hasText: "Design Lead" }).waitFor({ state: "detached" });
  assert.equal(await view.getByLabel("Select Night Operator", { exact: true }).isChecked(), true);
  assert.equal(await view.getByLabel("Select Research Scientist", { exact: true }).isChecked(), true);
  await view.getByRole("button", { name: "Delete (2)" }).waitFor();
  const deletes = (await double.requests())
    .filter((r) => r.method === "DELETE" && r.path.startsWith("/hrms/designations/"))
    .map((r) => r.path.split("/").pop());
  assert.deepEqual(deletes, ["des-design-lead", "des-operator"]);
});
