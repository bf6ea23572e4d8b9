// The bug form's links, comments past the first page and My Bugs following other members' changes,
// in the real app against the double.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { APOLLO, SHOTS, apiAs } from "../projects/support.js";
import { bugsOf, openBug, openMyBugs, row } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("the bug form links an assignee, a task, a sprint and a milestone", async () => {
  const { page } = await app();
  await openMyBugs(page);
  await page.getByRole("button", { name: "Report Bug" }).click();
  const picker = page.getByRole("dialog", { name: "Report Bug" });
  await picker.getByLabel("Project").locator("option", { hasText: "Apollo Launch" }).waitFor({ state: "attached" });
  await picker.getByLabel("Project").selectOption({ label: "Apollo Launch" });
  await picker.getByRole("button", { name: "Continue" }).click();
  const create = page.getByRole("dialog", { name: "Create Bug" });
  await create.getByLabel("Bug title").fill("Sprint board loses its filter");
  const choose = async (label: string, option: string) => {
    const select = create.getByLabel(label, { exact: true });
    const entry = select.locator("option", { hasText: option });
    await entry.waitFor({ state: "attached" });
    await select.selectOption((await entry.getAttribute("value"))!);
  };
  await choose("Assignee", "Milo");
  await choose("Linked task", "Wireframes");
  await choose("Sprint", "Sprint 2");
  await choose("Milestone", "Build");
  await page.screenshot({ path: `${SHOTS}/bug-form-light.png` });
  await create.getByRole("button", { name: "Create bug" }).click();
  await create.waitFor({ state: "detached" });
  const held = (await bugsOf(APOLLO)).find((b) => b.title === "Sprint board loses its filter") as unknown as Record<string, string | null>;
  const tasks = await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/tasks`);
  const sprints = await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/sprints`);
  const milestones = await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/milestones`);
  const me = (list: Array<{ id: string; title?: string; name?: string }>, label: string) => list.find((x) => (x.title ?? x.name) === label)!.id;
  assert.deepEqual([held.taskId, held.sprintId, held.milestoneId], [me(tasks, "Wireframes"), me(sprints, "Sprint 2"), me(milestones, "Build")]);
  assert.ok(held.assigneeId);
});

test("comments past the first page come with Load more comments", async () => {
  const core1 = (await bugsOf(APOLLO)).find((b) => b.bugKey === "CORE-1")!;
  for (let i = 1; i <= 55; i++)
    await apiAs("ada@corvanta.test", "POST", `/projects/${APOLLO}/qa/bugs/${core1.id}/comments`, { content: `Note ${i}`, visibility: "internal" });
  const { page } = await app();
  await openMyBugs(page);
  const dialog = await openBug(page, "CORE-1");
  await dialog.getByRole("tab", { name: /^Comments/ }).click();
  const comments = dialog.getByRole("region", { name: "Comments" });
  await comments.getByText("Note 40", { exact: true }).waitFor();
  assert.equal(await comments.getByText("Note 55", { exact: true }).count(), 0);
  await comments.getByRole("button", { name: "Load more comments" }).click();
  await comments.getByText("Note 55", { exact: true }).waitFor();
  await comments.getByRole("button", { name: "Load more comments" }).waitFor({ state: "detached" });
});

test("My Bugs shows another member's new bug and change without a reload", async () => {
  const { page } = await app();
  await openMyBugs(page);
  await row(page, "CORE-1").waitFor();
  const made = await apiAs("milo@corvanta.test", "POST", `/projects/${APOLLO}/qa/bugs`, { title: "Checkout total off by one" });
  await row(page, made.bugKey).waitFor();
  await apiAs("ada@corvanta.test", "PATCH", `/projects/${APOLLO}/qa/bugs/${made.id}`, { title: "Checkout total off by two" });
  await until("the renamed bug", async () => (await row(page, made.bugKey).textContent())?.includes("off by two"));
});
