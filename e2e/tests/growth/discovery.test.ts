// Discovery as a sales member: a described search parsed by AI fills the form, "Start campaign"
// creates the campaign and starts its run, the run's progress is followed to completion, and the
// companies it inserted are listed with the run among the recent ones; a run of an existing
// campaign that the provider fails shows its failure and the provider's error.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asSales, growthApi, openGrowth, pace, SALES, shots } from "./support.js";

useServiceDouble();
const app = useSignedInApp(SALES);

test("an AI-parsed description is launched and followed to its new companies; a failed run shows its error", async () => {
  await asSales();
  await pace({ paceMs: 60 });
  const { page } = await app();
  await openGrowth(page, "Discover");
  await page.getByRole("button", { name: "AI discovery" }).click();
  const parse = page.getByRole("button", { name: "Parse with AI" });
  await page.getByLabel("Describe the companies you want").fill("short");
  assert.equal(await parse.isDisabled(), true, "under 10 characters");
  await page.getByLabel("Describe the companies you want").fill("SaaS and AI startups in Bengaluru and London, India, 10-50 employees, 24 companies, #hiring");
  await parse.click();
  await page.getByText("Criteria parsed — review and launch when ready").waitFor();
  await page.getByText("Last parse: SaaS, AI · in India (Bengaluru, London) · 10–50 employees · target 24").waitFor();
  // Back in search mode with the parse merged: London is not an Indian city.
  assert.equal(await page.getByLabel("Campaign name").inputValue(), "India SaaS — 10–50 Employees");
  assert.equal(await page.getByLabel("Companies to find").inputValue(), "24");
  assert.equal(await page.getByRole("button", { name: "Bengaluru" }).getAttribute("aria-pressed"), "true");
  assert.equal(await page.getByRole("button", { name: "Mumbai" }).getAttribute("aria-pressed"), "false");
  assert.equal(await page.getByLabel("Keywords").inputValue(), "hiring");
  assert.equal((await growthApi("GET", "/campaigns")).length, 3, "parsing launches nothing");
  await shots(page, "discover");

  await page.getByRole("button", { name: "Start campaign" }).click();
  await page.getByText("Discovery started").waitFor();
  const progress = page.getByLabel("Discovery progress");
  await progress.getByText("COMPLETED").waitFor();
  const runs = await growthApi("GET", "/discovery/runs");
  const run = runs[0];
  assert.deepEqual([run.status, run.campaign.name, run.target], ["COMPLETED", "India SaaS — 10–50 Employees", 24]);
  assert.equal(await page.getByTestId("run-found").textContent(), `${run.found} / ${Math.max(24, run.found)} found`);
  const line = `${run.inserted} inserted · ${run.duplicates} dupes · ${run.qualified} qualified`;
  await page.getByRole("list", { name: "Recent runs" }).getByText(line).first().waitFor();
  assert.ok(run.inserted > 0);

  const mine = (await growthApi("GET", `/companies?campaignId=${run.campaign.id}&pageSize=100`)).items as Array<{ name: string }>;
  assert.equal(mine.length, run.inserted);
  await openGrowth(page, "Companies");
  await page.getByLabel("Search companies").fill(mine[0]!.name);
  await until(
    "the new company is listed",
    async () => (await page.getByRole("table", { name: "Companies" }).getByText(mine[0]!.name, { exact: true }).count()) > 0,
  );

  // The provider gives out during the next run.
  await pace({ failAfter: 1, failWith: "Provider quota exceeded" });
  await openGrowth(page, "Discover");
  const existing = page.getByLabel("Run an existing campaign");
  const name = (await existing.locator("option").nth(1).innerText()).trim();
  await existing.selectOption({ index: 1 });
  await page.getByRole("button", { name: "Run discovery" }).click();
  await progress.getByText(`${name} — FAILED`).waitFor();
  await progress.getByText("Provider quota exceeded", { exact: true }).waitFor();
  const failed = (await growthApi("GET", "/discovery/runs"))[0];
  assert.deepEqual([failed.status, failed.error, failed.campaign.name], ["FAILED", "Provider quota exceeded", name]);
  await page.getByRole("list", { name: "Recent runs" }).getByText("FAILED").first().waitFor();
  await shots(page, "discover-failed");
});
