// The personal board's other tabs, its card menu and "Add Task" with files, in the real app.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { atSize } from "../../lib/layout.js";
import { APOLLO, BEACON, apiAs, tasksOf } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

async function openBoard(page: import("playwright-core").Page) {
  await page.getByRole("button", { name: "My Tasks" }).first().click();
  await page.locator("[data-card]").first().waitFor();
}

test("list, calendar, due soon and completed tabs; search narrows every tab", async () => {
  const { page } = await app();
  await openBoard(page);
  const tab = (name: RegExp) => page.getByRole("tab", { name });
  await tab(/^Completed \(/).click();
  await page.locator("[data-row]", { hasText: "Wireframes" }).waitFor();
  assert.equal(await page.locator("[data-row]", { hasText: "Sign-up screen" }).count(), 0);
  await tab(/^Due Soon \(/).click();
  // Due from yesterday to a week ahead, soonest first: Pricing table (+1) before Design sign-off (+2).
  const due = await page.locator("[data-row] td:first-child").allTextContents();
  assert.ok(due.indexOf("Pricing table") < due.indexOf("Design sign-off"), due.join(", "));
  assert.ok(!due.includes("Release notes"));
  await page.getByLabel("Search tasks").fill("BEACON");
  await until("only Beacon's tasks", async () => (await page.locator("[data-row]").allTextContents()).every((t) => t.includes("Beacon")));
  await page.getByLabel("Search tasks").fill("");
  await tab(/^Calendar$/).click();
  assert.equal(await page.getByRole("gridcell").count(), 42);
  const month = await page.getByTestId("calendar-month").textContent();
  await page.getByRole("button", { name: "Next month" }).click();
  await until("the month changes", async () => (await page.getByTestId("calendar-month").textContent()) !== month);
  await page.getByRole("button", { name: "Today" }).click();
  await until("back to this month", async () => (await page.getByTestId("calendar-month").textContent()) === month);
  await tab(/^List$/).click();
  await page.locator("[data-row]", { hasText: "Hero banner" }).first().waitFor();
});

test("card menu moves a task; Add Task counts a failed file and assigns the task to me", async () => {
  const { page } = await app();
  await openBoard(page);
  const card = page.locator("[data-card]", { hasText: "Footer links" });
  await card.getByRole("button", { name: "Task actions Footer links" }).click();
  await card.getByRole("menuitem", { name: "Move to Blocked" }).click();
  await page.getByRole("region", { name: "Hold", exact: true }).locator("[data-card]", { hasText: "Footer links" }).waitFor();
  assert.equal((await tasksOf(BEACON)).find((t) => t.title === "Footer links")!.status, "blocked");

  await page.getByRole("button", { name: "Add task to Bug" }).click();
  const dialog = page.getByRole("dialog", { name: "Add Task" });
  await dialog.getByLabel("Project *").selectOption({ label: "Apollo Launch" });
  await dialog.getByLabel("Title *").fill("Crash on empty cart");
  assert.equal(await dialog.getByLabel("Priority").inputValue(), "urgent");
  await dialog.getByLabel("Attachments").setInputFiles([
    { name: "a.txt", mimeType: "text/plain", buffer: Buffer.from("one") },
    { name: "b.txt", mimeType: "text/plain", buffer: Buffer.from("two") },
  ]);
  await double.fault({ path: "/tasks/*", method: "POST", kind: "status", status: 500, times: 1 });
  await dialog.getByRole("button", { name: "Create task" }).click();
  await page.getByText("1 attachment failed to upload.").waitFor();
  await page.getByText("Task created.").waitFor();
  const held = (await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/tasks`)).find((t: { title: string }) => t.title === "Crash on empty cart");
  const me = await double.user("ada@corvanta.test");
  assert.deepEqual([held.priority, held.status, held.assigneeId], ["urgent", "todo", me.id]);
  const files = await apiAs("ada@corvanta.test", "GET", `/tasks/${held.id}/attachments`);
  assert.equal(files.length, 1);
  await page.getByRole("region", { name: "Bug", exact: true }).locator("[data-card]", { hasText: "Crash on empty cart" }).waitFor();
});

test("the task sheet from a card: a browsed file is attached, shown and removed", async () => {
  const { page } = await app();
  await openBoard(page);
  const card = page.locator("[data-card]", { hasText: "Hero banner" });
  await card.getByRole("button", { name: "Task actions Hero banner" }).click();
  await card.getByRole("menuitem", { name: "Edit task" }).click();
  const sheet = page.getByRole("dialog", { name: "Task details" });
  await sheet.getByLabel("Browse files").setInputFiles({ name: "mock.txt", mimeType: "text/plain", buffer: Buffer.from("hero mock") });
  const attached = sheet.locator("[data-attachment]");
  await attached.getByText("mock.txt").waitFor();
  const hero = (await tasksOf(BEACON)).find((t) => t.title === "Hero banner")!;
  assert.equal((await apiAs("ada@corvanta.test", "GET", `/tasks/${hero.id}/attachments`)).length, 1);
  await attached.getByRole("button", { name: "Remove" }).click();
  await attached.waitFor({ state: "detached" });
});

test("in a 1280 × 800 window the board's columns scroll sideways instead of covering each other", async () => {
  const { page } = await app();
  await openBoard(page);
  await atSize(page, 1280, 800, async () => {
    await page.locator("[data-card]", { hasText: "Billing hook" }).waitFor();
    const columns = await page.locator("section[data-column]").evaluateAll((cols) =>
      cols.map((c) => {
        const r = c.getBoundingClientRect();
        return { name: c.getAttribute("aria-label"), left: r.left, right: r.right };
      }),
    );
    const overlapping = columns
      .slice(1)
      .filter((c, i) => c.left < columns[i]!.right)
      .map((c) => c.name);
    assert.deepEqual(overlapping, []);
    // Each card lies inside its column.
    const outside = await page
      .locator("[data-card]")
      .evaluateAll((cards) =>
        cards.filter((c) => c.getBoundingClientRect().right > c.closest("section")!.getBoundingClientRect().right).map((c) => c.textContent),
      );
    assert.deepEqual(outside, []);
  });
});
