// HR designs the organisation: the five catalogues shown by right, a location made, edited and
// deleted after its confirmation, and the seed's reporting lines drawn as the org chart.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

test("structure: five tables, a location created, edited and deleted after confirming, and the org chart", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Structure");
  const h = hub(page);
  const tables = h.getByTestId("structure-table");
  await tables.filter({ hasText: "Skills" }).getByText("Figma").waitFor();
  assert.deepEqual(await tables.locator("h3").allTextContents(), ["Locations", "Job grades", "Business units", "Cost centres", "Skills"]);

  const locations = tables.filter({ has: page.getByRole("heading", { name: "Locations" }) });
  await locations.getByRole("button", { name: "New location" }).click();
  let dialog = page.getByRole("dialog", { name: "New location" });
  const create = dialog.getByRole("button", { name: "Create" });
  assert.equal(await create.isDisabled(), true, "a blank required name keeps Create disabled");
  await dialog.getByLabel("Name *").fill("  Lisbon Hub ");
  await dialog.getByLabel("Code").fill("LIS");
  await dialog.getByPlaceholder("e.g. Asia/Kolkata").fill("Europe/Lisbon");
  await create.click();
  await dialog.waitFor({ state: "detached" });
  const row = locations.getByTestId("structure-row").filter({ hasText: "Lisbon Hub" });
  await row.getByRole("cell", { name: "LIS", exact: true }).waitFor();

  await locations.getByRole("button", { name: "Edit Lisbon Hub" }).click();
  dialog = page.getByRole("dialog", { name: "Edit location" });
  await dialog.getByLabel("City").fill("Lisbon");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.waitFor({ state: "detached" });
  await row.getByRole("cell", { name: "Lisbon", exact: true }).waitFor();
  // The edit sent only what is filled: the code stayed.
  const patch = (await double.requests()).filter((r) => r.method === "PATCH" && r.path.startsWith("/hrms/locations/"));
  assert.deepEqual(
    patch.map((r) => r.status),
    [200],
  );
  await row.getByRole("cell", { name: "LIS", exact: true }).waitFor();
  await shots(page, "structure");

  // Declining the question keeps it; confirming deletes it.
  await locations.getByRole("button", { name: "Delete Lisbon Hub" }).click();
  let ask = page.getByRole("dialog", { name: "Delete location" });
  await ask.getByText('Delete "Lisbon Hub"?').waitFor();
  await ask.getByRole("button", { name: "Cancel" }).click();
  await ask.waitFor({ state: "detached" });
  assert.equal((await double.requests()).filter((r) => r.method === "DELETE" && r.path.startsWith("/hrms/locations/")).length, 0);
  await locations.getByRole("button", { name: "Delete Lisbon Hub" }).click();
  ask = page.getByRole("dialog", { name: "Delete location" });
  await ask.getByRole("button", { name: "Delete" }).click();
  await row.waitFor({ state: "detached" });

  await openTab(page, "Org Chart");
  const lena = h.getByTestId("org-node").and(h.locator('[data-name="Lena Vogel"]'));
  await lena.getByTestId("org-node").and(h.locator('[data-name="Sam Ortiz"]')).waitFor();
  await lena.getByText("Engineering Manager · Engineering").first().waitFor();
  await shots(page, "org-chart");
});
