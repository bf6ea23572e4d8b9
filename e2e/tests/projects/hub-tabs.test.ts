// The hub's Timeline and Sprints tabs, "App files" in the task sheet and the project's client, in
// the real app against the double.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { APOLLO, BEACON, ORG, SHOTS, apiAs, tasksOf } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("Timeline tab: only projects with something to schedule are offered; Add task puts a bar on the chart; the hub's tabs switch views", async () => {
  await apiAs("ada@corvanta.test", "POST", "/projects", { name: "Unplanned Ideas" });
  const { page } = await app();
  await page.getByRole("button", { name: "Timeline" }).first().click();
  const hub = page.getByRole("tablist", { name: "Projects hub" });
  await hub.getByRole("tab", { name: "Timeline", selected: true }).waitFor();
  const select = page.getByLabel("Select project");
  await select.locator("option", { hasText: "Apollo Launch" }).waitFor({ state: "attached" });
  const offered = await select.locator("option").allTextContents();
  assert.ok(!offered.includes("Unplanned Ideas"), offered.join(", "));
  await select.selectOption({ label: "Beacon" });
  const chart = page.getByRole("img", { name: "Gantt chart" });
  await chart.locator('[data-kind="bar"]').first().waitFor();

  await page.getByRole("button", { name: "Add task" }).click();
  const dialog = page.getByRole("dialog", { name: "New task" });
  await dialog.getByLabel("Title", { exact: true }).fill("Launch checklist");
  const day = (n: number) => new Date(Date.now() + n * 86_400_000).toISOString().slice(0, 10);
  await dialog.getByLabel("Start date").fill(day(1));
  await dialog.getByLabel("Due date").fill(day(4));
  await dialog.getByRole("button", { name: "Create task" }).click();
  await chart.locator('[data-kind="bar"][aria-label="Launch checklist"]').waitFor();
  const held = (await tasksOf(BEACON)).find((t) => t.title === "Launch checklist") as unknown as { startDate: string; dueDate: string };
  assert.deepEqual([held.startDate, held.dueDate], [day(1), day(4)]);
  await page.screenshot({ path: `${SHOTS}/hub-timeline-light.png` });

  await hub.getByRole("tab", { name: "Sprints" }).click();
  await page.getByRole("heading", { name: "Sprints" }).waitFor();
  await page.getByRole("button", { name: "Create Sprint" }).waitFor();
  await hub.getByRole("tab", { name: "My Tasks" }).click();
  await page.locator("[data-card]").first().waitFor();
});

test("App files offers the organisation's loose files, not another area's, and attaches the one picked", async () => {
  const me = await apiAs("ada@corvanta.test", "GET", "/auth/me");
  const put = (name: string, extra: Record<string, unknown> = {}) =>
    control("POST", "/__control/files", { name, content: name, organisationId: ORG, userId: me.id, ...extra });
  const brief = await put("brief.txt");
  await put("chat-export.txt", { resourceType: "channel", resourceId: "c1" });
  await put("half-done.txt", { status: "pending" });
  const { page } = await app();
  await page.getByRole("button", { name: "My Tasks" }).first().click();
  const card = page.locator("[data-card]", { hasText: "Hero banner" });
  await card.getByRole("button", { name: "Task actions Hero banner" }).click();
  await card.getByRole("menuitem", { name: "Edit task" }).click();
  const sheet = page.getByRole("dialog", { name: "Task details" });
  await sheet.getByRole("button", { name: "App files" }).click();
  const list = sheet.getByRole("list", { name: "App files" });
  await list.getByText("brief.txt").waitFor();
  const names = await list.locator("li span:first-child").allTextContents();
  assert.ok(!names.includes("chat-export.txt") && !names.includes("half-done.txt"), names.join(", "));
  await list.getByRole("button", { name: /brief\.txt/ }).click();
  await sheet.locator(`[data-attachment="${brief.id}"]`).waitFor();
  const hero = (await tasksOf(BEACON)).find((t) => t.title === "Hero banner")!;
  assert.deepEqual(
    (await apiAs("ada@corvanta.test", "GET", `/tasks/${hero.id}/attachments`)).map((a: { fileId: string }) => a.fileId),
    [brief.id],
  );
});

test("settings share a project with a client workspace; the banner names the client", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "My Projects" }).first().click();
  await page.getByRole("button", { name: "Apollo Launch", exact: true }).click();
  await page.getByRole("heading", { name: "Apollo Launch" }).waitFor();
  await page.getByRole("button", { name: "Settings", exact: true }).last().click();
  const dialog = page.getByRole("dialog", { name: "Project settings" });
  await dialog.getByLabel("Client").locator("option", { hasText: "Northwind" }).waitFor({ state: "attached" });
  await dialog.getByLabel("Client").selectOption({ label: "Northwind" });
  await dialog.getByRole("button", { name: "Save" }).click();
  await page.getByText("This project is shared with an external client workspace (Northwind).", { exact: false }).waitFor();
  const held = await until("the client saved", async () => {
    const p = (await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}`)) as { clientId: string | null };
    return p.clientId ? p : undefined;
  });
  assert.ok(held.clientId);
  await page.screenshot({ path: `${SHOTS}/client-banner-light.png` });
});
