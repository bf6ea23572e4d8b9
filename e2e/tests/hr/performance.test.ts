// Goals in the real app: HR adds an OKR with key results and moves one, sets a KPI's current value,
// and drags a goal's progress, which reaches the service as one request (the double's request log).
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);

const dialogNamed = (page: Page, name: string) => page.getByRole("dialog", { name });

test("goals: an OKR with key results, a KPI's current value, and a progress drag that sends one request", async () => {
  const { page } = await asHana();
  await openDirectory(page);
  await openTab(page, "Performance");
  const goals = hub(page).getByTestId("goals");

  await goals.getByRole("button", { name: "New goal" }).click();
  const dialog = dialogNamed(page, "New goal");
  await dialog.getByLabel("Kind").selectOption({ label: "OKR" });
  await dialog.getByLabel("Title *").fill("Keep customers");
  await dialog.getByLabel('Key results (one per line, "title | target | unit")').fill("Reduce churn | 5 | %\nNPS interviews");
  await dialog.getByRole("button", { name: "Create goal" }).click();
  await dialog.waitFor({ state: "detached" });
  const okr = goals.getByTestId("goal").filter({ hasText: "Keep customers" });
  await okr.getByText("Reduce churn · 0/5 %").waitFor();
  await okr.getByText("NPS interviews · 0/—").waitFor();
  await okr.getByLabel("Current value of Reduce churn").fill("2");
  await okr.getByLabel("Current value of Reduce churn").press("Tab");
  await okr.getByText("Reduce churn · 2/5 %").waitFor();

  await goals.getByRole("button", { name: "New goal" }).click();
  await dialog.getByLabel("Kind").selectOption({ label: "KPI" });
  await dialog.getByLabel("Title *").fill("Faster shipping");
  await dialog.getByLabel("Target *").fill("8");
  await dialog.getByRole("button", { name: "Create goal" }).click();
  await dialog.getByText("A KPI needs a metric and a target.").waitFor();
  await dialog.getByLabel("Metric *").fill("Release cadence");
  await dialog.getByRole("button", { name: "Create goal" }).click();
  await dialog.waitFor({ state: "detached" });
  const kpi = goals.getByTestId("goal").filter({ hasText: "Faster shipping" });
  await kpi.getByLabel("Current", { exact: true }).fill("2");
  await kpi.getByLabel("Current", { exact: true }).press("Tab");
  await kpi.getByText("2/8 Release cadence").waitFor();

  // A drag across the range: requests go out on release only.
  const mine = ((await apiAs(HANA, "GET", "/hrms/goals")) as Array<{ id: string; title: string }>).find((g) => g.title === "Faster shipping")!;
  const path = `/hrms/goals/${mine.id}`;
  const before = (await double.requests(path)).filter((r) => r.method === "PATCH").length;
  const range = kpi.getByLabel("Update progress");
  const box = (await range.boundingBox())!;
  await page.mouse.move(box.x + 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.8, box.y + box.height / 2, { steps: 20 });
  await page.mouse.up();
  const shown = Number(await range.inputValue());
  await until(
    "the progress is stored",
    async () => ((await apiAs(HANA, "GET", "/hrms/goals")) as Array<{ id: string; progress: number }>).find((g) => g.id === mine.id)?.progress === shown,
    10_000,
  );
  const patches = (await double.requests(path)).filter((r) => r.method === "PATCH").length - before;
  assert.equal(patches, 1, "one request for the whole drag");
  await shots(page, "performance-goals");
});
