// The timeline's filters, bar card and detail panel in the real app.
import { test } from "node:test";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { APOLLO, tasksOf } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("status filter narrows the bars; a bar's card opens the detail panel with its dependencies and edits", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "Timeline" }).first().click();
  const chart = page.getByRole("img", { name: "Gantt chart" });
  await chart.locator('[data-kind="bar"]').first().waitFor();
  const filters = page.getByRole("group", { name: "Status filter" });
  await filters.getByRole("button", { name: "Blocked" }).click();
  await until("only the blocked task's bar is left", async () => (await chart.locator('[data-kind="bar"]').count()) === 1);
  // Mira's only task is in review: blocked and hers matches nothing.
  await filters.getByLabel("Assignee filter").selectOption({ label: "Mira Okafor" });
  await page.getByText("No tasks match the current filters.").waitFor();
  await page.getByRole("button", { name: "Clear filters" }).click();

  const signUp = (await tasksOf(APOLLO)).find((t) => t.title === "Sign-up screen")!;
  await chart.locator(`[data-task="${signUp.id}"]`).dispatchEvent("click");
  const card = page.getByRole("dialog", { name: "Sign-up screen" });
  await card.getByText("Assignee").waitFor();
  await card.getByText("Ada Lindqvist").waitFor();
  await card.getByRole("button", { name: "View details" }).click();
  const panel = page.getByRole("complementary", { name: "Task detail" });
  await panel.getByText("2 task(s)").waitFor();
  await panel.locator('[data-dependency="FS"]', { hasText: "✓ Wireframes" }).waitFor();
  await panel.locator('[data-dependency="blocking"]', { hasText: "Email verification" }).waitFor();
  await panel.getByText(/\dd left/).waitFor();
  await panel.getByLabel("Task priority").selectOption("high");
  await until("the double holds the new priority", async () => (await tasksOf(APOLLO)).find((t) => t.id === signUp.id)!.priority === "high");
});
