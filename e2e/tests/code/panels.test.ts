// The right panel's Members, Links and Activity, the Issues shortcut, and a file another member
// saves showing up in an open, clean file edited over REST.
import { beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { openLink, tasksOf } from "../projects/support.js";
import { PAYMENTS, apiAs, editorShows, openFile, openWorkspace, showCode } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const APOLLO = "00000071-0000-4000-8000-000000000001";
beforeEach(async () => {
  await showCode("ada@corvanta.test");
  await control("POST", "/__control/code/collab-tokens", { refuse: true });
});
const workspace = async () =>
  ((await control("GET", "/__control/code/workspaces")) as Array<{ id: string; members: Array<{ userId: string; role: string }> }>).find(
    (w) => w.id === PAYMENTS,
  )!;

test("members: add one, change a role, remove one; the owner has no controls", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await page.getByRole("button", { name: "Panels" }).click();
  await page.getByRole("menuitem", { name: "Members" }).click();
  const panel = page.getByRole("complementary", { name: "Workspace panel" });
  assert.equal(await panel.getByRole("combobox", { name: "Role of Ada Lindqvist" }).count(), 0);
  await panel.getByRole("button", { name: "Add member" }).click();
  await panel.getByRole("button", { name: "Tara Byrne" }).click();
  await panel.getByRole("combobox", { name: "Role of Tara Byrne" }).selectOption("reviewer");
  await until("Tara a reviewer", async () => (await workspace()).members.filter((m) => m.role === "reviewer").length === 2);
  await panel.getByRole("button", { name: "Remove Milo Fischer" }).click();
  await until("Milo gone", async () => (await workspace()).members.length === 3);
  await page.getByRole("button", { name: "Panels" }).click();
  await page.getByRole("menuitem", { name: "Activity" }).click();
  await panel.getByText(/added Tara Byrne as editor/).waitFor();
});

test("links: tasks linked from the Issues shortcut, the channel saved and shared, CI commands saved", async () => {
  await apiAs("ada@corvanta.test", "PATCH", `/code/workspaces/${PAYMENTS}`, { projectId: APOLLO });
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await page
    .getByRole("navigation", { name: "Workspace shortcuts" })
    .getByRole("button", { name: /Issues/ })
    .click();
  const panel = page.getByRole("complementary", { name: "Workspace panel" });
  await panel.getByText("No linked tasks. Linked tasks move to review when a PR opens and to done when it merges.").waitFor();
  const task = (await tasksOf(APOLLO))[0]!;
  await panel.getByRole("textbox", { name: "Task ID" }).fill(task.id);
  await panel.getByRole("button", { name: "Link" }).click();
  await panel.getByText(task.title).waitFor();
  await page
    .getByRole("navigation", { name: "Workspace shortcuts" })
    .getByRole("button", { name: /Issues\s*1/ })
    .waitFor();
  const second = (await tasksOf(APOLLO))[1]!;
  await panel.getByRole("combobox", { name: "Pick a task" }).selectOption({ label: second.title });
  await panel.getByText(second.title).waitFor();

  await panel.getByRole("combobox", { name: "Linked channel" }).selectOption({ label: "# general" });
  const channel = panel.getByRole("region", { name: "Channel" });
  await channel.getByRole("button", { name: "Save" }).click();
  await channel.getByText("Saved").waitFor();
  await channel.getByRole("button", { name: "Share" }).click();
  await page.getByText("Workspace shared to channel").waitFor();

  const ci = panel.getByRole("region", { name: "Internal CI" });
  await ci.getByRole("textbox", { name: "test command" }).fill("npm test");
  await ci.getByRole("button", { name: "Save CI commands" }).click();
  await ci.getByText("Saved").waitFor();
  await until("the saved mark goes", async () => (await ci.getByText("Saved").count()) === 0);
  const w = await apiAs("ada@corvanta.test", "GET", `/code/workspaces/${PAYMENTS}`);
  assert.deepEqual(w.ciCommands, { test: "npm test" });
  assert.ok(w.channelId);
});

test("a file another member saves is read again while it is open and clean", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "README.md");
  const cur = await apiAs("milo@corvanta.test", "GET", `/code/workspaces/${PAYMENTS}/files/content?path=README.md`);
  await apiAs("milo@corvanta.test", "PUT", `/code/workspaces/${PAYMENTS}/files`, {
    path: "README.md",
    content: "# Payments API\n\nBy Milo.\n",
    expectedVersion: cur.version,
  });
  await editorShows(page, "README.md", (t) => t.includes("By Milo."));
});

test("the code deep link opens the workspace; an unknown one says it is unavailable", async () => {
  const running = await app();
  assert.equal(await openLink(running.home, `corvanta://code/${PAYMENTS}`), 0);
  await running.page.getByRole("heading", { name: "Payments API" }).waitFor();
  await running.page.getByRole("complementary", { name: "Explorer" }).waitFor();
  assert.equal(await openLink(running.home, "corvanta://code/0000007c-0000-4000-8000-000000000099"), 0);
  await running.page.getByRole("heading", { name: "Workspace unavailable" }).waitFor();
  await running.page.getByRole("button", { name: "Back to Code" }).click();
  await running.page.getByRole("button", { name: "New Workspace" }).waitFor();
});
