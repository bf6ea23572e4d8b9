// The owner deletes the organisation: the name must match exactly, and afterwards the screen only
// offers another organisation or signing out.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { ADA, openSection, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("the owner deletes the organisation by its exact name and switches to another", async () => {
  const { page } = await signedIn();
  await openSection(page, "Settings");
  const card = page.getByTestId("delete-organisation");
  const button = card.getByRole("button", { name: "Delete organisation" });
  const name = card.getByLabel('Type "Vorlumex Demo" to confirm');
  await name.fill("vorlumex demo");
  assert.equal(await button.isDisabled(), true, "another letter case does not match");
  await name.fill("Vorlumex Demo");
  await button.click();
  const done = page.getByTestId("deletion-done");
  await done.getByText("Organisation deletion completed. You can now switch to another workspace or sign out.").waitFor();
  assert.equal(await page.getByRole("navigation", { name: "Administration sections" }).count(), 0, "nothing else of the deleted organisation is offered");
  await done.getByRole("button", { name: "Sign out" }).waitFor();
  await shots(page, "deleted");
  await done.getByRole("button", { name: "Switch to Northwind Labs" }).click();
  await page.getByTestId("layout").getByText("Northwind Labs").first().waitFor();
  // The caches of the deleted organisation are not fetched again behind the new one.
  const toasts = await page.locator("[role=status], [role=alert]").allTextContents();
  assert.ok(!toasts.some((t) => /queryFn|went wrong|not found/i.test(t)), JSON.stringify(toasts));
});
