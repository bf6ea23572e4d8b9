// The Git tab against the double's simulated provider: save a connection with the test token and
// connect the private repository; pull a branch; an edit still waiting for its save goes into the
// commit, whose sha the toast shows; comparing two branches lists the changed files.
import { beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { PAYMENTS, apiAs, connectPayments, editorOf, fileOnServer, openFile, openWorkspace, showCode } from "./support.js";

const TOKEN = "ghp_corvanta_test_token";
useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
beforeEach(async () => {
  await showCode("ada@corvanta.test");
  await control("POST", "/__control/code/collab-tokens", { refuse: true });
});

test("connect with the token, pull a branch, edit and commit, compare two branches", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await page
    .getByRole("navigation", { name: "Workspace shortcuts" })
    .getByRole("button", { name: /Source Control/ })
    .click();
  const panel = page.getByRole("complementary", { name: "Workspace panel" });
  await panel.getByText("Connect a git repository to sync code, browse branches, and create pull requests.").waitFor();

  const token = panel.getByLabel("Access token");
  assert.equal(await token.getAttribute("type"), "password");
  await token.fill("ghp_wrong");
  await panel.getByRole("button", { name: "Save connection" }).click();
  await page.getByText("The provider refused this token").waitFor();
  assert.equal(await token.inputValue(), "", "a refused token leaves the form too");
  await token.fill(TOKEN);
  await panel.getByRole("button", { name: "Save connection" }).click();
  await page.getByText("Connection saved").first().waitFor();
  assert.equal(await token.inputValue(), "");
  assert.equal(await panel.getByLabel("Provider connection").locator("option:checked").textContent(), "GitHub");
  await panel.getByRole("button", { name: "Choose repository →" }).click();
  const repo = panel.getByRole("button", { name: /acme\/payments-api/ });
  await repo.getByText("private").waitFor();
  await repo.click();
  await page.getByText("Connected acme/payments-api").first().waitFor();

  await panel.getByLabel("Branch", { exact: true }).selectOption("feature/refunds");
  await panel.getByRole("button", { name: "Pull into workspace" }).click();
  await page.getByText("Pulled 5 files from feature/refunds").first().waitFor();
  await page.getByRole("complementary", { name: "Explorer" }).getByRole("button", { name: "src/refund.ts", exact: true }).waitFor();

  await openFile(page, "README.md");
  await editorOf(page, "README.md").locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type("Edited.");
  // Committed before the save timer runs: the edit must still be in the commit.
  await panel.getByLabel("Commit message").fill("Refund notes");
  await panel.getByRole("button", { name: "Commit" }).click();
  const toast = await until("the commit toast", async () => {
    const t = await page
      .getByText(/^Committed 5 files → feature\/refunds \([0-9a-f]{7}\)$/)
      .first()
      .textContent()
      .catch(() => null);
    return t ?? undefined;
  });
  const commits = (await apiAs("ada@corvanta.test", "GET", `/code/workspaces/${PAYMENTS}/repository/commits?ref=feature/refunds`)) as Array<{
    sha: string;
    message: string;
  }>;
  assert.equal(commits[0]!.message, "Refund notes");
  assert.ok(toast.includes(`(${commits[0]!.sha.slice(0, 7)})`));
  assert.ok((await fileOnServer(PAYMENTS, "README.md")).content.includes("Edited."));
  const committed = (await apiAs("ada@corvanta.test", "GET", `/code/workspaces/${PAYMENTS}/repository/file?path=README.md&ref=feature/refunds`)) as {
    content: string;
  };
  assert.ok(committed.content.includes("Edited."), "the pending edit is in the commit");
  await panel
    .getByText(`${commits[0]!.sha.slice(0, 7)}`)
    .first()
    .waitFor();

  await panel.getByLabel("Base branch").selectOption("main");
  await panel.getByLabel("Head branch").selectOption("main");
  await panel.getByText("No differences.").waitFor();
  await panel.getByLabel("Head branch").selectOption("feature/refunds");
  const added = panel.getByLabel("Changed src/refund.ts");
  await added.waitFor();
  assert.equal((await added.innerText()).replace(/\s+/g, " "), "A src/refund.ts +3 −0");
  await panel.getByLabel("Changed README.md").waitFor();
});

test("the header's branch menu checks out a branch: tabs close, the branch becomes the workspace's", async () => {
  await connectPayments();
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "src/charge.ts");
  await page.getByRole("button", { name: "Branch", exact: true }).click();
  const menu = page.getByRole("menu");
  await menu.getByText("default").waitFor();
  await menu.getByRole("menuitem", { name: "feature/refunds" }).click();
  await page.getByText("Checked out feature/refunds (5 files)").first().waitFor();
  await until("every tab closed", async () => (await page.getByRole("tablist", { name: "Open files" }).getByRole("tab").count()) === 0);
  await page.getByRole("button", { name: "Branch", exact: true }).getByText("feature/refunds").waitFor();
  await page.getByRole("complementary", { name: "Explorer" }).getByRole("button", { name: "src/refund.ts", exact: true }).waitFor();
  const w = (await apiAs("ada@corvanta.test", "GET", `/code/workspaces/${PAYMENTS}`)) as { defaultBranch: string };
  assert.equal(w.defaultBranch, "feature/refunds");
  await page.getByRole("button", { name: "Sync workspace with feature/refunds" }).click();
  await page.getByText("Synced 5 files from feature/refunds").first().waitFor();
});
