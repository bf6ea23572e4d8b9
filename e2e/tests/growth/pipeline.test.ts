// The pipeline board: a card dragged to "Qualified" moves the company on the
// service and is still there after the app reloads.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asSales, growthApi, openGrowth, SALES, shots } from "./support.js";
import type { Locator, Page } from "playwright-core";

useServiceDouble();
const app = useSignedInApp(SALES);

/**
 * The drag's events with one data transfer, as the browser sends them. Native drag sessions started
 * by synthetic mouse input begin asynchronously in the browser, and a loaded machine could release
 * the button before the session had started.
 */
async function drag(page: Page, card: Locator, target: Locator) {
  const dataTransfer = await page.evaluateHandle(() => new DataTransfer());
  await card.dispatchEvent("dragstart", { dataTransfer });
  for (const type of ["dragenter", "dragover", "drop"]) await target.dispatchEvent(type, { dataTransfer });
  await card.dispatchEvent("dragend", { dataTransfer });
}

test("a card dragged to Qualified is moved and stays after a reload", async () => {
  await asSales();
  const { page } = await app();
  await openGrowth(page, "Pipeline");
  const column = (name: string) => page.getByRole("list", { name, exact: true });
  const card = column("Discovered").getByRole("listitem").first();
  await card.waitFor();
  const id = (await card.getAttribute("data-company-id"))!;
  const name = (await card.getByRole("button").textContent())!;
  await shots(page, "pipeline");
  await drag(page, card, column("Qualified"));
  await column("Qualified").locator(`[data-company-id="${id}"]`).waitFor();
  await until("the move reaches the service", async () => (await growthApi("GET", `/companies/${id}`)).stage === "QUALIFIED");
  const events = (await growthApi("GET", `/companies/${id}`)).pipelineEvents;
  assert.deepEqual([events[0].fromStage, events[0].toStage, events[0].source], ["DISCOVERED", "QUALIFIED", "pipeline"]);

  await page.reload();
  await page.getByTestId("layout").waitFor();
  await openGrowth(page, "Pipeline");
  // Cards below a column's fold are not rendered until scrolled to: the card is looked for in the page, not on screen.
  const moved = column("Qualified").locator(`[data-company-id="${id}"]`);
  await moved.waitFor({ state: "attached" });
  assert.equal(await moved.getByRole("button").textContent(), name);
  assert.equal(await column("Discovered").locator(`[data-company-id="${id}"]`).count(), 0);
});
