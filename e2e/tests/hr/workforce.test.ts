// HR plans headcount: a new plan with a position and a budget whose summary follows each, then
// activated and closed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

test("a workforce plan gets a position and a budget, its summary follows, and it is activated and closed", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Workforce");
  const h = hub(page);
  await h.getByTestId("plan-card").filter({ hasText: "FY27 hiring plan" }).getByText("2 positions · 1 budgets").waitFor();

  await h.getByRole("button", { name: "New plan" }).click();
  let dialog = page.getByRole("dialog", { name: "New workforce plan" });
  await dialog.getByLabel("Name *").fill("FY28 growth");
  await dialog.getByLabel("Fiscal year").fill("FY28");
  await dialog.getByLabel("Start date *").fill("2027-04-01");
  await dialog.getByLabel("End date *").fill("2028-03-31");
  await dialog.getByRole("button", { name: "Create" }).click();
  await dialog.waitFor({ state: "detached" });
  const card = h.getByTestId("plan-card").filter({ hasText: "FY28 growth" });
  await card.getByText("FY28 · 2027-04-01 → 2028-03-31").waitFor();
  await card.getByText("FY28 growth").click();

  const detail = h.getByTestId("plan-detail");
  const summary = detail.getByTestId("plan-summary");
  await summary.getByText("Add positions or budgets to see the forecast.").waitFor();
  await detail.getByRole("button", { name: "New position" }).click();
  dialog = page.getByRole("dialog", { name: "New position" });
  await dialog.getByLabel("Title *").fill("Platform Engineer");
  await dialog.getByLabel("Headcount").fill("3");
  await dialog.getByRole("button", { name: "Create" }).click();
  await dialog.waitFor({ state: "detached" });
  // The unassigned row: 3 planned, 3 open; no salary columns yet.
  const row = summary.getByRole("row").filter({ hasText: "Unassigned" });
  await row.getByRole("cell", { name: "3", exact: true }).first().waitFor();
  assert.equal(await summary.getByRole("columnheader", { name: "Salary budget" }).count(), 0);

  await detail.getByRole("button", { name: "New budget" }).click();
  dialog = page.getByRole("dialog", { name: "New headcount budget" });
  await dialog.getByLabel("Label *").fill("FY28 Platform");
  await dialog.getByLabel("Planned headcount").fill("2");
  await dialog.getByLabel("Salary budget").fill("4500000");
  await dialog.getByRole("button", { name: "Create" }).click();
  await dialog.waitFor({ state: "detached" });
  await summary.getByRole("columnheader", { name: "Salary budget" }).waitFor();
  await row.getByRole("cell", { name: "4,500,000" }).waitFor();
  await row.getByRole("cell", { name: "5", exact: true }).waitFor();
  await detail.getByRole("cell", { name: "4,500,000 INR" }).waitFor();
  await shots(page, "workforce-plan");

  await detail.getByRole("button", { name: "Activate plan" }).click();
  await detail.getByRole("button", { name: "Close plan" }).click();
  await detail.getByRole("button", { name: "Close plan" }).waitFor({ state: "detached" });
  await detail.getByText("closed", { exact: false }).first().waitFor();
  const moves = (await double.requests()).filter((r) => r.method === "PATCH" && r.path.startsWith("/hrms/workforce/plans/")).map((r) => r.status);
  assert.deepEqual(moves, [200, 200]);
});
