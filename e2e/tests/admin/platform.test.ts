// An operator of the platform looks across organisations: the search waits for the typing to stop,
// and a large organisation shows its first hundred members with the line saying so. In an ordinary
// organisation the same operator is offered no platform entry, and the view itself is refused.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { ADA, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("Ada searches the organisations with one request after typing and opens one of 250 members; elsewhere the view is refused", async () => {
  await double.generateOrganisations(3, "Zephyr");
  const large = await double.largeOrganisation({ members: 250, name: "Atlas Logistics" });
  const { page } = await signedIn();
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Platform", exact: true }).click();
  const view = page.getByTestId("platform-page");
  await view.getByRole("heading", { name: "Platform Administration" }).waitFor();
  await view.getByTestId("platform-org").filter({ hasText: "Atlas Logistics" }).waitFor();

  const before = (await double.requests("/platform/organisations")).length;
  await view.getByPlaceholder("Search name or slug…").pressSequentially("atlas", { delay: 40 });
  await view.getByTestId("platform-org").filter({ hasText: "Zephyr" }).first().waitFor({ state: "detached" });
  // The list narrows what it holds at once; the search goes out once the typing has paused.
  await until("the search asked", async () => (await double.requests("/platform/organisations")).length > before);
  const asked = (await double.requests("/platform/organisations")).slice(before);
  assert.deepEqual(
    asked.map((r) => (r as unknown as { query: string }).query),
    ["?take=100&search=atlas"],
    "one request once the typing paused",
  );
  await shots(page, "platform-list");

  await view.getByTestId("platform-org").filter({ hasText: "Atlas Logistics" }).click();
  await view.getByRole("button", { name: "Back to organisations" }).waitFor();
  await view.getByText(`${large.slug} · created`).waitFor();
  await view.getByText("250 members", { exact: true }).waitFor();
  await view.getByText("Showing first 100 of 250 members.").waitFor();
  await until("100 member rows", async () => (await view.getByTestId("platform-member").count()) === 100);
  await shots(page, "platform-detail");

  // Northwind is an ordinary organisation, where Ada is its owner.
  await page.getByRole("button", { name: /switch organisation/ }).click();
  await page
    .getByRole("menu")
    .getByRole("menuitemradio", { name: /Northwind Labs/ })
    .click();
  await page.getByTestId("status-bar").getByText("northwind-labs").waitFor();
  const nav = page.getByRole("navigation", { name: "Navigation" });
  await nav.getByRole("button", { name: "Users", exact: true }).first().waitFor();
  assert.equal(await nav.getByRole("button", { name: "Platform", exact: true }).count(), 0);
  const platformCalls = (await double.requests("/platform/*")).length;
  await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("platform"));
  await page.getByText("Access denied").waitFor();
  await page.getByText("You don't have permission to view this area. Contact your organisation administrator if you believe this is a mistake.").waitFor();
  assert.equal(await view.getByRole("heading", { name: "Platform Administration" }).count(), 0);
  assert.equal((await double.requests("/platform/*")).length, platformCalls, "nothing asked of the platform routes");
});
