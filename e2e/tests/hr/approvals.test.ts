// Approvals in the real app: the line manager decides a submitted requisition from "My Inbox" with a
// note (a dismissed rejection prompt sends nothing), after which it waits for HR; HR saves a workflow
// with conditions, and the busy requisition workflow offers no delete.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

const LENA = "lena@corvanta.test";

useServiceDouble();
const asLena = useSignedInApp(LENA);
const asHana = useSignedInApp(HANA);

const openApprovals = async (page: Page) => {
  await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("approvals"));
  const v = page.locator('[data-testid="page"][data-view="approvals"]');
  await v.waitFor({ timeout: 20_000 });
  return v;
};

test("the line manager approves a requisition from her inbox with a note, and it waits for HR", async () => {
  const draft = await apiAs(HANA, "POST", "/hrms/requisitions", { title: "Growth Analyst", hiringManagerEmployeeId: "e-sam", headcount: 1 });
  await apiAs(HANA, "POST", `/hrms/requisitions/${draft.id}/submit`, {});
  const { page } = await asLena();
  const v = await openApprovals(page);
  await v.getByRole("tab", { name: "My Inbox (2)" }).waitFor();
  const row = v.getByTestId("approval-row").filter({ hasText: "Growth Analyst" });
  await row.getByText("Manager (1/2)").waitFor();

  // A dismissed rejection prompt from the row menu sends nothing.
  await row.getByRole("button", { name: /^Actions for APR-/ }).click();
  await page.getByRole("menuitem", { name: "Reject" }).click();
  const prompt = page.getByRole("dialog", { name: "Reject request" });
  await prompt.getByRole("button", { name: "Cancel" }).click();
  await prompt.waitFor({ state: "detached" });

  await row.getByRole("button", { name: /^APR-/ }).click();
  const panel = v.getByTestId("approval-panel");
  await panel.getByText("Employment Type").waitFor(); // a context fact, its camel case split
  await panel.getByLabel("Note (optional — shared as a comment)").fill("Fits the plan");
  await panel.getByRole("button", { name: "Approve" }).click();
  await v.getByRole("tab", { name: "My Inbox (1)" }).waitFor();
  await shots(page, "approvals-inbox");

  await v.getByRole("tab", { name: "All Requests" }).click();
  const all = v.getByTestId("approval-row").filter({ hasText: "Growth Analyst" });
  await all.getByText("HR (2/2)").waitFor();
  await all.getByRole("button", { name: /^APR-/ }).click();
  await panel.getByRole("tab", { name: "Comments (1)" }).click();
  await panel.getByText("Fits the plan").waitFor();
  await panel.getByText(/^Step 1 · approved · /).waitFor();
  const decisions = (await double.requests()).filter((r) => r.method === "POST" && r.path.endsWith("/decide"));
  assert.deepEqual(
    decisions.map((r) => r.status),
    [200],
  );
  const req = await apiAs(HANA, "GET", `/hrms/requisitions/${draft.id}`);
  assert.equal(req.status, "submitted");
});

test("HR saves a workflow with conditions; the busy requisition workflow offers no delete", async () => {
  const { page } = await asHana();
  await openDirectory(page);
  await openTab(page, "Approvals");
  const h = hub(page);
  await h.getByRole("tab", { name: "Workflow Definitions" }).click();
  const defs = h.getByTestId("workflow-definitions");
  await defs.getByTestId("workflow-card").getByText("Requisition approval").waitFor();
  await defs.getByRole("button", { name: "More for Requisition approval" }).click();
  await page.getByRole("menuitem", { name: "Deactivate" }).waitFor();
  assert.equal(await page.getByRole("menuitem", { name: "Delete" }).count(), 0);
  await page.keyboard.press("Escape");

  await defs.getByRole("button", { name: "Expense Claim (0)" }).click();
  await defs.getByText("No Expense Claim workflow").waitFor();
  await defs.getByRole("button", { name: "Create Workflow" }).click();
  const dialog = page.getByRole("dialog", { name: "New approval workflow" });
  await dialog.getByLabel("Workflow name").fill("Large claims");
  await dialog.getByRole("button", { name: "Add step" }).click();
  await dialog.getByLabel("Step 2 label").fill("Finance");
  await dialog.getByLabel("Step 2 role name").fill("HR Manager");
  await dialog.getByRole("button", { name: "Add step" }).click(); // left unlabelled: dropped
  await dialog.getByLabel("Conditions (optional JSON — only requests matching all conditions use this workflow)").fill("[{path:");
  await dialog.getByRole("button", { name: "Create workflow" }).click();
  await dialog.getByRole("alert").getByText('Conditions must be valid JSON (e.g. [{"path":"entity.amount","op":"gt","value":50000}]).').waitFor();
  await dialog
    .getByLabel("Conditions (optional JSON — only requests matching all conditions use this workflow)")
    .fill('[{"path":"entity.amount","op":"gt","value":50000}]');
  await dialog.getByRole("button", { name: "Create workflow" }).click();
  await dialog.waitFor({ state: "detached" });
  const card = defs.getByTestId("workflow-card");
  await card.getByText("2 approval step(s) · Applies when conditions match").waitFor();
  await card.getByTestId("workflow-settings").getByText("1 rule(s)").waitFor();
  await defs.getByRole("button", { name: "Expense Claim (1)" }).waitFor();
  await shots(page, "approval-workflows");
  const created = (await double.requests()).filter((r) => r.method === "POST" && r.path === "/hrms/approvals/workflows");
  assert.deepEqual(
    created.map((r) => r.status),
    [201],
  );
  const saved = (await apiAs(HANA, "GET", "/hrms/approvals/workflows")).find((w: { name: string }) => w.name === "Large claims");
  assert.deepEqual(saved.conditions, [{ path: "entity.amount", op: "gt", value: 50000 }]);
  assert.deepEqual(
    saved.steps.map((s: { label: string; approverKind: string; approverRef: string | null }) => [s.label, s.approverKind, s.approverRef]),
    [
      ["Manager", "manager", null],
      ["Finance", "role", "HR Manager"],
    ],
  );
});
