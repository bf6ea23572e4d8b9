// Internal CI follows a pull request's head: a request whose CI fails (a file marked "ci:fail")
// reads blocked; fixing the file and committing it to the source branch from the Git tab runs the
// CI again and readiness turns READY.
import { beforeEach, test } from "node:test";
import { until } from "../../lib/until.js";
import { PAYMENTS, apiAs, connectPayments, editorOf, editorShows, openFile, openWorkspace, useRestCodeApp } from "./support.js";

const ADA = "ada@corvanta.test";
const MILO = "milo@corvanta.test";
const W = `/code/workspaces/${PAYMENTS}`;
const app = useRestCodeApp(ADA);
beforeEach(connectPayments);

test("a commit that fixes the failing file runs CI again and readiness turns READY", async () => {
  await apiAs(ADA, "PATCH", W, { ciCommands: { test: "npm test" } });
  await apiAs(MILO, "POST", `${W}/repository/pull`, { ref: "feature/refunds" });
  await apiAs(MILO, "PUT", `${W}/files`, { path: "src/refund.ts", content: "// ci:fail\n", expectedVersion: 1 });
  await apiAs(MILO, "POST", `${W}/repository/commit`, { message: "Break refunds", branch: "feature/refunds" });
  const pr = (await apiAs(MILO, "POST", `${W}/pull-requests`, {
    title: "Refunds",
    sourceBranch: "feature/refunds",
    targetBranch: "main",
    reviewerIds: [],
  })) as { id: string };
  await apiAs(ADA, "POST", `${W}/pull-requests/${pr.id}/review`, { decision: "approved" });

  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await page.getByRole("button", { name: "Open pull requests" }).click();
  await page.getByRole("menuitem", { name: "#1 Refunds" }).click();
  const panel = page.getByRole("complementary", { name: "Workspace panel" });
  const readiness = panel.getByLabel("Pull request #1").getByRole("region", { name: "Merge readiness" });
  await readiness
    .getByLabel("Blockers")
    .getByText(/CI: test failed/)
    .waitFor();

  await openFile(page, "src/refund.ts");
  await editorOf(page, "src/refund.ts").locator(".cm-content").click();
  // Typed straight over the whole coloured text: no inline style may reach the page.
  await page.keyboard.press("Control+a");
  await page.keyboard.type("export const refunds = true;");
  await editorShows(page, "src/refund.ts", (t) => !t.includes("ci:fail"));
  await page
    .getByRole("navigation", { name: "Workspace shortcuts" })
    .getByRole("button", { name: /Source Control/ })
    .click();
  await panel.getByLabel("Branch", { exact: true }).selectOption("feature/refunds");
  await panel.getByLabel("Commit message").fill("Fix refunds");
  await panel.getByRole("button", { name: "Commit" }).click();
  await page
    .getByText(/^Committed \d+ files → feature\/refunds/)
    .first()
    .waitFor();

  await page.getByRole("button", { name: "Open pull requests" }).click();
  await page.getByRole("menuitem", { name: "#1 Refunds" }).click();
  await until("readiness READY", async () => (await readiness.getByTestId("readiness-status").textContent()) === "READY");
});
