// The Agent tab against the double's simulated agent: a run for a linked task walks its statuses to
// Completed, its edit step opens the changed file, and the run opens a pull request; an active run
// is cancelled; a failing run shows its error; the organisation's AI policy can turn runs off.
import { beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import type { Locator, Page } from "playwright-core";
import { control } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { APOLLO, tasksOf } from "../projects/support.js";
import { PAYMENTS, apiAs, connectPayments, editorShows, openWorkspace, useRestCodeApp } from "./support.js";

const ADA = "ada@corvanta.test";
const W = `/code/workspaces/${PAYMENTS}`;
const app = useRestCodeApp(ADA);
const stepDelay = (ms: number) => control("POST", "/__control/code/agent/step-delay", { ms });
beforeEach(connectPayments);

async function agentTab(page: Page) {
  await openWorkspace(page, "Payments API");
  const panel = page.getByRole("complementary", { name: "Workspace panel" });
  await panel.getByRole("tab", { name: "Agent" }).click();
  return panel;
}
async function runAgent(panel: Locator, prompt: string, o: { task?: string; pr?: boolean } = {}) {
  const form = panel.getByRole("form", { name: "New agent run" });
  await form.getByLabel("Prompt").fill(prompt);
  if (o.task) await form.getByLabel("Task").selectOption({ label: o.task });
  if (o.pr === false) await form.getByLabel("Create branch + pull request").uncheck();
  await form.getByRole("button", { name: "Run agent" }).click();
  return panel.getByRole("region", { name: "Agent run" });
}

test("a run for a linked task walks to Completed, its edit step opens the changed file and the run shows its pull request", async () => {
  const task = (await tasksOf(APOLLO)).find((t) => t.status !== "done")!;
  await apiAs(ADA, "POST", `${W}/task-links`, { taskId: task.id });
  await stepDelay(1500);
  const { page } = await app();
  const panel = await agentTab(page);
  await panel.getByText("No agent runs yet. Describe a task above — the agent plans, edits, runs checks and can open a PR for review.").waitFor();
  const form = panel.getByRole("form", { name: "New agent run" });
  assert.equal(await form.getByLabel("Create branch + pull request").isChecked(), true, "on by default");
  assert.equal(
    await form.getByLabel("Prompt").getAttribute("placeholder"),
    "Describe the change, e.g. “Implement password reset using the existing mail service”",
  );
  assert.deepEqual(await form.getByLabel("Task").locator("option").allInnerTexts(), ["No linked task", task.title]);

  // Every status the selected run shows, in the order shown.
  await page.evaluate(`(() => {
    window.__agentSeen = [];
    new MutationObserver(() => {
      const t = document.querySelector("[data-testid=agent-run-status]")?.textContent;
      if (t && window.__agentSeen[window.__agentSeen.length - 1] !== t) window.__agentSeen.push(t);
    }).observe(document.body, { subtree: true, childList: true, characterData: true });
  })()`);
  const run = await runAgent(panel, "Validate the currency in src/charge.ts", { task: task.title });
  await run.getByText("Working…").waitFor();
  await run.getByRole("button", { name: "Cancel" }).waitFor();
  await until("the run completes", async () => (await run.getByTestId("agent-run-status").textContent()) === "Completed", 60_000);
  const seen = (await page.evaluate("window.__agentSeen")) as string[];
  const order = ["Queued", "Planning", "Editing", "Verifying", "Opening PR", "Completed"];
  assert.ok(seen.length >= 2 && seen.every((s, i) => i === 0 || order.indexOf(s) > order.indexOf(seen[i - 1]!)), `statuses in order: ${seen}`);
  assert.equal(await run.getByText("Working…").count(), 0);
  assert.equal(await run.getByRole("button", { name: "Cancel" }).count(), 0);
  await run.getByText(/^agent\/validate-the-currency-in-src-/).waitFor();
  await run.getByText(/Opened pull request #1/).waitFor();
  assert.deepEqual(
    await run
      .getByRole("list", { name: "Steps" })
      .locator("li")
      .evaluateAll((els) => els.map((e) => e.getAttribute("data-status"))),
    ["done", "done", "done", "done"],
  );

  await run.getByRole("button", { name: "Edit src/charge.ts" }).click();
  await editorShows(page, "src/charge.ts", (t) => t.startsWith("// Agent: Validate the currency in src/charge.ts\nexport function charge"));

  const row = panel.getByRole("region", { name: "Runs" }).getByRole("button", { name: /Validate the currency/ });
  await row.getByText("· 1 file").waitFor();
  await row.getByRole("img", { name: "Pull request opened" }).waitFor();
  assert.equal((await tasksOf(APOLLO)).find((t) => t.id === task.id)!.status, "in_review", "the pull request took the linked task to review");
});

test("Cancel stops an active run", async () => {
  await stepDelay(60_000);
  const { page } = await app();
  const panel = await agentTab(page);
  const run = await runAgent(panel, "Rewrite the README", { pr: false });
  await run.getByTestId("agent-run-status").getByText("Queued").waitFor();
  assert.equal(await run.getByText(/^agent\//).count(), 0, "no branch without a pull request");
  await run.getByRole("button", { name: "Cancel" }).click();
  await run.getByTestId("agent-run-status").getByText("Cancelled").waitFor();
  assert.equal(await run.getByText("Working…").count(), 0);
  assert.equal(await run.getByRole("button", { name: "Cancel" }).count(), 0);
  await panel
    .getByRole("region", { name: "Runs" })
    .getByRole("button", { name: /Rewrite the README/ })
    .getByText("· 0 files")
    .waitFor();
});

test("a failed run shows its error; the AI policy turns runs off", async () => {
  await stepDelay(200);
  await control("POST", "/__control/code/agent/fail", { error: "Model quota exhausted" });
  const { page } = await app();
  const run = await runAgent(await agentTab(page), "Add refunds");
  await run.getByTestId("agent-run-status").getByText("Failed").waitFor({ timeout: 30_000 });
  await run.getByRole("alert").getByText("Model quota exhausted").waitFor();
  assert.deepEqual(
    await run
      .getByRole("list", { name: "Steps" })
      .locator("li")
      .evaluateAll((els) => els.map((e) => e.getAttribute("data-status"))),
    ["failed"],
  );

  await control("POST", "/__control/interview/ai-policy", { codeAssistant: false });
  await app();
  const panel = await agentTab(page);
  const form = panel.getByRole("form", { name: "New agent run" });
  await form.getByLabel("Prompt").fill("Add refunds again");
  assert.equal(await form.getByRole("button", { name: "Run agent" }).isDisabled(), true);
});
