// The Sprints view in the real app: the active sprint first, its tabs drawn from the seeded tasks,
// the status filter, and a new sprint.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { atSize, linesOf } from "../../lib/layout.js";
import { until } from "../../lib/until.js";
import { APOLLO, apiAs } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("sprints: the active one with its tasks, backlog, burndown and velocity; filter; create", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "Sprints" }).first().click();
  await page.getByRole("heading", { name: "Sprints" }).waitFor();
  await page.getByRole("tab", { name: "Tasks (3)" }).waitFor();
  assert.equal(await page.getByTestId("stat-Total Sprints").textContent(), "3");
  assert.equal(await page.getByTestId("stat-Active Sprints").textContent(), "1");
  const details = page.getByRole("complementary", { name: "Sprint details" });
  await details.getByText("Remaining").waitFor();

  await page.getByRole("tab", { name: "Backlog" }).click();
  await page.getByText("Design sign-off").waitFor();
  await page.getByRole("tab", { name: "Burndown" }).click();
  assert.ok((await page.locator("[data-remaining]").count()) > 1);
  await page.getByRole("tab", { name: "Velocity" }).click();
  assert.equal(await page.locator('[data-bar="Sprint 1"]').getAttribute("data-done"), "1");

  await page.getByLabel("Sprint filter").selectOption("Upcoming");
  await page.locator('[data-sprint="Sprint 1"]').waitFor({ state: "detached" });
  await page.locator('[data-sprint="Sprint 3"]').waitFor();

  await page.getByRole("button", { name: "Create Sprint" }).click();
  const dialog = page.getByRole("dialog", { name: "Create Sprint" });
  await dialog.getByLabel("Name").fill("Sprint 4");
  await dialog.getByLabel("Start date").fill("2030-01-07");
  await dialog.getByLabel("End date").fill("2030-01-20");
  await dialog.getByRole("button", { name: "Create Sprint" }).click();
  await page.locator('[data-sprint="Sprint 4"]').waitFor();
  await until("the double holds the sprint", async () =>
    (await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/sprints`)).some((s: { name: string }) => s.name === "Sprint 4"),
  );
});

test("in a 1280 × 800 window the sprint's tabs keep their labels whole and stay beside the details", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "Sprints" }).first().click();
  await page.getByRole("tab", { name: "Tasks (3)" }).waitFor();
  await atSize(page, 1280, 800, async () => {
    const tabs = page.getByRole("tab");
    const lines = await linesOf(tabs);
    assert.deepEqual(
      lines,
      lines.map(() => 1),
      "every tab on one line",
    );
    const details = (await page.getByRole("complementary", { name: "Sprint details" }).boundingBox())!;
    const rights = await tabs.evaluateAll((els) => els.map((el) => el.getBoundingClientRect().right));
    assert.ok(
      rights.every((r) => r <= details.x),
      `the tabs end before the details panel (${rights} / ${details.x})`,
    );
  });
});
