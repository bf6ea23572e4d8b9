// Pull requests against the double's simulated provider: open one from the header with a reviewer
// and a linked task, see readiness wait for the approval and the CI run and turn READY, merge it
// and find the task done; view its diff side by side; run an AI review, turn a finding into a
// suggestion, decide and reopen another; compare two branches and open a file's diff.
import { beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { until } from "../../lib/until.js";
import { APOLLO, tasksOf } from "../projects/support.js";
import { PAYMENTS, apiAs, connectPayments, openWorkspace, useRestCodeApp } from "./support.js";

const ADA = "ada@corvanta.test";
const W = `/code/workspaces/${PAYMENTS}`;
const app = useRestCodeApp(ADA);
beforeEach(connectPayments);

const panelOf = (page: Page) => page.getByRole("complementary", { name: "Workspace panel" });

test("open a request from the header, approval and CI make it READY, merge it and its linked task is done; its diff opens", async () => {
  await apiAs(ADA, "PATCH", W, { ciCommands: { test: "npm test" } });
  const task = (await tasksOf(APOLLO)).find((t) => t.status !== "done")!;
  await apiAs(ADA, "POST", `${W}/task-links`, { taskId: task.id });
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await page.getByRole("button", { name: "Open pull requests" }).click();
  await page.getByRole("menu").getByText("No open pull requests.").waitFor();
  await page.keyboard.press("Escape");

  await page.getByRole("button", { name: "Create PR" }).click();
  const form = panelOf(page).getByRole("form", { name: "New pull request" });
  await form.getByLabel("PR title").fill("Refunds");
  await form.getByLabel("Source branch").selectOption("feature/refunds");
  await form.getByLabel("Target branch").selectOption("main");
  const reviewers = form.getByLabel("Reviewers");
  assert.equal(await reviewers.getByRole("button", { name: "Ada Lindqvist" }).count(), 0, "I am not offered as my own reviewer");
  await reviewers.getByRole("button", { name: "Milo Fischer" }).click();
  await form.getByRole("button", { name: task.title }).click();
  await form.getByRole("button", { name: "Create PR" }).click();
  await page.getByText("Pull request created").first().waitFor();
  assert.equal((await tasksOf(APOLLO)).find((t) => t.id === task.id)!.status, "in_review");

  const pr = panelOf(page).getByLabel("Pull request #1");
  await pr.getByText("Milo Fischer").waitFor();
  const readiness = pr.getByRole("region", { name: "Merge readiness" });
  await readiness
    .getByLabel("Blockers")
    .getByText(/Approval required/)
    .waitFor();
  assert.equal(await pr.getByRole("button", { name: "Merge" }).count(), 0, "not mergeable yet");
  assert.equal(await pr.getByRole("button", { name: "Approve" }).count(), 0, "the author does not review");

  // Another member approves; the CI run finishes; readiness follows by realtime.
  const prs = (await apiAs(ADA, "GET", `${W}/pull-requests`)) as Array<{ id: string }>;
  await apiAs("milo@corvanta.test", "POST", `${W}/pull-requests/${prs[0]!.id}/review`, { decision: "approved" });
  await until("readiness READY", async () => (await readiness.getByTestId("readiness-status").textContent()) === "READY");
  await readiness.getByText("Ready for human merge decision").waitFor();
  assert.equal((await readiness.getByText("req").count()) >= 3, true, "every required check is marked");

  await pr.getByRole("button", { name: "View diff" }).click();
  await pr
    .getByRole("region", { name: "Changed files" })
    .getByRole("button", { name: /src\/refund\.ts/ })
    .click();
  const diff = page.getByTestId("diff-view");
  await diff.getByText("main → feature/refunds").waitFor();
  await diff.locator(".cm-merge-b .cm-content").getByText("refunded: true", { exact: false }).waitFor();
  assert.equal((await diff.locator(".cm-merge-a .cm-content").innerText()).trim(), "", "the file is new: the base side is empty");
  await diff.getByRole("button", { name: "Close diff" }).click();

  await pr.getByRole("button", { name: "Merge" }).click();
  await panelOf(page)
    .getByRole("button", { name: /#1 Refunds/ })
    .getByText(/^Merged/)
    .waitFor();
  assert.equal((await tasksOf(APOLLO)).find((t) => t.id === task.id)!.status, "done");
  const commits = (await apiAs(ADA, "GET", `${W}/repository/commits?ref=main`)) as Array<{ message: string }>;
  assert.equal(commits[0]!.message, "Merge pull request #1 from feature/refunds");
});

test("review another's request, run the AI review, turn a finding into a suggestion, decide and reopen one", async () => {
  const milo = "milo@corvanta.test";
  await apiAs(milo, "POST", `${W}/repository/pull`, { ref: "feature/refunds" });
  await apiAs(milo, "PUT", `${W}/files`, { path: "src/refund.ts", content: "// TODO: audit\nexport const r = (s: string) => eval(s);\n", expectedVersion: 1 });
  await apiAs(milo, "POST", `${W}/repository/commit`, { message: "Parse", branch: "feature/refunds" });
  await apiAs(milo, "POST", `${W}/pull-requests`, { title: "Parse refunds", sourceBranch: "feature/refunds", targetBranch: "main", reviewerIds: [] });
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await page.getByRole("button", { name: "Open pull requests" }).click();
  await page.getByRole("menuitem", { name: "#1 Parse refunds" }).click();
  const pr = panelOf(page).getByLabel("Pull request #1");
  await pr.getByText("by Milo Fischer", { exact: false }).waitFor();
  await pr.getByText("No reviewers").waitFor();
  assert.equal(await pr.getByRole("button", { name: "Close" }).count(), 1, "a manager may close another's request");

  await pr.getByRole("button", { name: "Approve" }).click();
  await until("Approve disabled once given", () => pr.getByRole("button", { name: "Approve" }).isDisabled());
  await until("Request changes still offered", async () => !(await pr.getByRole("button", { name: "Request changes" }).isDisabled()));

  const review = pr.getByRole("region", { name: "AI review" });
  await review.getByText("Not reviewed yet.").waitFor();
  await review.getByRole("button", { name: "Run review" }).click();
  const evalFinding = review.getByLabel("Finding Use of eval");
  await evalFinding.getByText("src/refund.ts:2").waitFor();
  assert.equal(await review.getByTestId("open-findings").textContent(), "2");
  await review.getByRole("button", { name: "Re-review" }).waitFor();
  await evalFinding.getByRole("button", { name: "Create suggestion" }).click();
  await page.getByText("Suggestion created").first().waitFor();
  const suggestions = (await apiAs(ADA, "GET", `${W}/suggestions`)) as Array<{ proposedText: string }>;
  assert.equal(suggestions[0]!.proposedText, "export const r = (s: string) => JSON.parse(s);");

  await review.getByLabel("Finding Unfinished work (TODO)").getByRole("button", { name: "Dismiss" }).click();
  await review.getByRole("button", { name: "Show 1 decided" }).click();
  await until("one open finding", async () => (await review.getByTestId("open-findings").textContent()) === "1");
  await review.getByLabel("Finding Unfinished work (TODO)").getByRole("button", { name: "Reopen" }).click();
  await until("two open findings again", async () => (await review.getByTestId("open-findings").textContent()) === "2");
});

test("compare two branches and open a changed file's diff side by side", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await page
    .getByRole("navigation", { name: "Workspace shortcuts" })
    .getByRole("button", { name: /Source Control/ })
    .click();
  const panel = panelOf(page);
  await panel.getByLabel("Base branch").selectOption("main");
  await panel.getByLabel("Head branch").selectOption("feature/refunds");
  await panel.getByLabel("Changed README.md").click();
  const diff = page.getByTestId("diff-view");
  await diff.getByText("README.md", { exact: true }).waitFor();
  await diff.locator(".cm-merge-b .cm-content").getByText("Now with refunds.").waitFor();
  await diff.locator(".cm-merge-a .cm-content").getByText("# Payments API").waitFor();
  assert.equal(await diff.locator(".cm-merge-b .cm-content").getAttribute("contenteditable"), "false", "read-only");
  // A shortcut page takes the diff's place.
  await page.getByRole("navigation", { name: "Workspace shortcuts" }).getByRole("button", { name: "Deployments" }).click();
  await page.getByRole("heading", { name: "Deployments" }).waitFor();
});
