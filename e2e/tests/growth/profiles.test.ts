// The growth manager's ICP profiles (weights that do not add to 100 warn and still save, the
// default moves, a non-default profile is deleted) and the people list's search and filters.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { growthApi, MANAGER, openGrowth } from "./support.js";

useServiceDouble();
const app = useSignedInApp(MANAGER);

test("a profile weighted 95 warns, saves, becomes the default; the old default is deleted", async () => {
  const { page } = await app();
  await openGrowth(page, "ICP Profiles");
  const old = (await growthApi("GET", "/icp")).find((p: { isDefault: boolean }) => p.isDefault);
  await page.getByRole("button", { name: "New profile" }).click();
  const form = page.getByRole("form", { name: "ICP profile" });
  await form.getByLabel("Name").fill("Ninety-five");
  await form.getByText("Scoring weights (total 100 — should be 100)").waitFor();
  await form.getByLabel("Hiring", { exact: true }).fill("10");
  await form.getByText("Scoring weights (total 95 — should be 100)").waitFor();
  await form.getByText("Weights total 95 — recommended 100.").waitFor();
  await form.getByLabel("Countries (comma-separated)").fill("India, Singapore ,");
  await form.getByRole("button", { name: "Save" }).click();
  await page.getByText("ICP saved").first().waitFor();
  const made = await until("the profile is kept", async () => (await growthApi("GET", "/icp")).find((p: { name: string }) => p.name === "Ninety-five"));
  assert.deepEqual([made.weights.hiring, made.countries], [10, ["India", "Singapore"]]);

  await form.getByRole("button", { name: "Set as default ICP" }).click();
  await until("the new default", async () => (await growthApi("GET", "/icp")).find((p: { isDefault: boolean }) => p.isDefault).id === made.id);
  // The list shows the move once it has read the profiles again; a profile picked before that is the
  // list's copy, still the default, and offers no Delete.
  const list = page.getByRole("list", { name: "ICP profiles" });
  await list.getByRole("button", { name: "Ninety-five" }).getByText("Default").waitFor();
  await list.getByRole("button", { name: old.name }).click();
  await form.getByRole("button", { name: "Delete" }).click();
  await page.getByText("Deleted", { exact: true }).waitFor();
  assert.equal(
    (await growthApi("GET", "/icp")).some((p: { id: string }) => p.id === old.id),
    false,
  );
});

test("people: a search, the decision-maker and has-email filters", async () => {
  const { page } = await app();
  await openGrowth(page, "People");
  const table = page.getByRole("table", { name: "People" });
  await table.locator("tbody tr").first().waitFor();
  const want = (await growthApi("GET", "/contacts?decisionMaker=true&hasEmail=true&pageSize=25")).items as Array<{ name: string }>;
  await page.getByLabel("Decision makers").check();
  await page.getByLabel("Has email").check();
  await until("decision makers with an address", async () => (await table.locator("tbody tr").count()) === want.length);
  const one = want[0]!.name;
  await page.getByLabel("Search people").fill(one);
  const found = (await growthApi("GET", `/contacts?decisionMaker=true&hasEmail=true&q=${encodeURIComponent(one)}`)).total as number;
  await until("the search", async () => (await table.locator("tbody tr").count()) === found);
  await table.getByText(one).first().waitFor();
});
