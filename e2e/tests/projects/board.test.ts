// The personal board in the real app: In Review → Bug makes the task urgent and todo, a drop
// between two cards sends its index, and a refused move puts the card back.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Locator, Page } from "playwright-core";
import { launchApp } from "../../lib/app.js";
import { DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { APOLLO, BEACON, SHOTS, tasksOf } from "./support.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";

useServiceDouble();

async function dragTo(page: Page, card: Locator, target: Locator, where: "top" | "bottom" | "middle" = "middle") {
  const a = (await card.boundingBox())!;
  const b = (await target.boundingBox())!;
  const y = where === "top" ? b.y + 4 : where === "bottom" ? b.y + b.height - 4 : b.y + b.height / 2;
  await page.mouse.move(a.x + a.width / 2, a.y + a.height / 2);
  await page.mouse.down();
  await page.mouse.move(a.x + a.width / 2 + 10, a.y + a.height / 2 + 10, { steps: 3 });
  await page.mouse.move(b.x + b.width / 2, y, { steps: 8 });
  await page.mouse.up();
}

test("drag and drop on the personal board", async () => {
  const { page } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "My Tasks" }).first().click();
  const col = (name: string) => page.getByRole("region", { name, exact: true });
  const card = (title: string) => page.locator("[data-card]", { hasText: title });
  await card("Pricing table").waitFor();
  await page.screenshot({ path: `${SHOTS}/board-light.png` });

  // The board holds Ada's own tasks: as many open cards as the figure above it, and not Mira's.
  const openCards = page.locator('[data-column]:not([data-column="done"]) [data-card]');
  assert.equal(await openCards.count(), Number(await page.getByTestId("stat-My Open Tasks").textContent()));
  assert.equal(await card("Email verification").count(), 0, "assigned to Mira");
  assert.equal(await card("Move service 1").count(), 0, "assigned to nobody");

  // In Review → Bug: urgent and todo; the card shows "Critical".
  await dragTo(page, card("Pricing table"), col("Bug"));
  await col("Bug").locator("[data-card]", { hasText: "Pricing table" }).getByText("Critical").waitFor();
  // The card moves before the service answers: the service's record is read once the move reached it.
  let held = await until("the move to Bug reaches the service", async () => {
    const t = (await tasksOf(BEACON)).find((x) => x.title === "Pricing table")!;
    return t.priority === "urgent" && t;
  });
  assert.deepEqual([held.status, held.priority], ["todo", "urgent"]);

  // A drop on the lower half of the first To Do card sends position 1.
  const todoCards = col("To Do").locator("[data-card]");
  const first = todoCards.first();
  await dragTo(page, card("Sign-up screen"), first, "bottom");
  await col("To Do").locator("[data-card]", { hasText: "Sign-up screen" }).waitFor();
  // The service placed it second among the project's todo tasks. The card moves before the
  // service answers, so the service's list is read once the move has reached it.
  const todo = await until("the move reaches the service", async () => {
    const titles = (await tasksOf(APOLLO)).filter((t) => t.status === "todo").map((t) => t.title);
    return titles.includes("Sign-up screen") && titles;
  });
  assert.equal(todo[1], "Sign-up screen", todo.join(", "));

  // A refused move: the card comes back with the message.
  held = (await tasksOf(APOLLO)).find((t) => t.title === "Design sign-off")!;
  await fetch(`${DOUBLE_URL}/__control/projects/fail-task-patch`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ taskIds: [held.id] }),
  });
  await dragTo(page, card("Design sign-off"), col("Hold"));
  await page.getByText("Couldn't move task").waitFor();
  await col("To Do").locator("[data-card]", { hasText: "Design sign-off" }).waitFor();
  assert.equal((await tasksOf(APOLLO)).find((t) => t.title === "Design sign-off")!.status, "todo");

  await page.evaluate(() => document.documentElement.classList.add("dark"));
  await page.screenshot({ path: `${SHOTS}/board-dark.png` });
});
