// HR hires through a requisition: a draft made in the dialog is submitted, the line manager's step is
// decided, HR's reject prompt dismissed sends nothing, HR approves, the opening is posted and shown on
// the recruiting jobs tab; the list is saved as CSV through the Save dialog, and at 1280 × 800 the
// table keeps its gaps.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { double, useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, ORG } from "../admin/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

const LENA = "lena@corvanta.test";
const dir = mkdtempSync(join(tmpdir(), "requisitions-"));

useServiceDouble();
const signedIn = useSignedInApp(HANA, { env: { CORVANTA_TEST_SAVE_PATH: dir + "/" } });

test("a requisition runs from draft through both approval steps to a posted opening, and the list is exported", async () => {
  const { page } = await signedIn();
  // HR also reads recruiting's openings here, to follow the posted one.
  const roles: Array<{ id: string; name: string; rolePermissions: Array<{ permissionId: string }> }> = await apiAs(ADA, "GET", `/organisations/${ORG}/roles`);
  const hr = roles.find((r) => r.name === "HR Manager")!;
  await apiAs(ADA, "PATCH", `/organisations/${ORG}/roles/${hr.id}`, {
    permissionIds: [...hr.rolePermissions.map((p) => p.permissionId), "interview.job.view", "interview.candidate.view"],
  });
  await page.reload();
  await page.getByTestId("layout").waitFor({ timeout: 20_000 });
  await openDirectory(page);
  await openTab(page, "Requisitions");
  const h = hub(page);
  const table = h.getByTestId("requisition-table");
  await table.getByTestId("requisition-row").first().waitFor();
  await atSize(page, 1280, 800, async () => {
    assert.deepEqual(await cellsTooClose(table, "tr[data-testid=requisition-row]"), []);
  });

  await h.getByRole("button", { name: "New Requisition" }).click();
  const dialog = page.getByRole("dialog", { name: "New job requisition" });
  await dialog.getByLabel("Title *").fill("Platform SRE");
  await dialog.getByLabel("Department").selectOption({ label: "Engineering" });
  await dialog.getByLabel("Hiring manager").selectOption({ label: "Sam Ortiz" });
  await dialog.getByLabel("Headcount").fill("2");
  await dialog.getByRole("button", { name: "Create draft" }).click();
  await dialog.waitFor({ state: "detached" });
  const row = table.getByTestId("requisition-row").filter({ hasText: "Platform SRE" });
  await row.getByText("Draft", { exact: true }).waitFor();

  await row.getByRole("button", { name: "Platform SRE" }).click();
  const panel = h.getByTestId("requisition-panel");
  await panel.getByRole("button", { name: "Submit", exact: true }).click();
  await row.getByText("Submitted", { exact: true }).waitFor();

  // Sam's manager decides the first step from her inbox.
  const inbox: Array<{ id: string; context: { title: string } }> = await apiAs(LENA, "GET", "/hrms/approvals/inbox");
  const request = inbox.find((i) => i.context.title === "Platform SRE")!;
  const decided = await apiAs(LENA, "POST", `/hrms/approvals/instances/${request.id}/decide`, { decision: "approve", note: "Team needs it" });
  assert.equal(decided.currentStep, 1);

  // The service's HR sync refreshes the open panel.
  await panel.getByRole("tab", { name: "Approvals" }).click();
  const steps = panel.getByTestId("approval-step");
  await steps.nth(0).getByText("approved").waitFor();
  await steps.nth(1).getByText("Awaiting").waitFor();
  await panel.getByText(/step 1 · .* — Team needs it/).waitFor();

  // Dismissing the rejection prompt sends nothing.
  await panel.getByRole("button", { name: "Reject" }).click();
  const prompt = page.getByRole("dialog", { name: "Reject requisition" });
  await prompt.getByLabel("Rejection reason (optional):").waitFor();
  await prompt.getByRole("button", { name: "Cancel" }).click();
  await prompt.waitFor({ state: "detached" });
  await panel.getByRole("button", { name: "Approve" }).click();
  await panel.getByRole("button", { name: "Post opening" }).click();
  await panel.getByRole("tab", { name: "Details" }).click();
  await panel
    .getByTestId("posting-status")
    .getByText(/^Posted · Job [0-9A-Z-]{8}$/)
    .waitFor();
  const calls = (await double.requests()).filter((r) => r.method === "POST" && /^\/hrms\/requisitions\/[^/]+\/(reject|approve|post)$/.test(r.path));
  assert.deepEqual(
    calls.map((r) => [r.path.split("/").pop(), r.status]),
    [
      ["approve", 200],
      ["post", 200],
    ],
  );
  await shots(page, "requisition-panel");

  await h.getByRole("button", { name: "Export" }).click();
  const csv = await until("requisitions.csv", () => {
    try {
      return readFileSync(join(dir, "requisitions.csv"), "utf8");
    } catch {
      return undefined;
    }
  });
  const lines = csv.split("\n");
  assert.equal(lines[0], '"Requisition","Title","Department","Location","Type","Headcount","Filled","Target Start","Status"');
  assert.match(lines[1]!, /^"REQ-\d{4}-[0-9A-Z]{3}","Platform SRE","Engineering","","Full Time","2","0","","Open"$/);

  await panel.getByRole("tab", { name: "Job Opening" }).click();
  await panel.getByRole("button", { name: "View Job" }).click();
  const jobs = page.getByTestId("interview-hub");
  await jobs.getByRole("tab", { name: "Job openings", selected: true }).waitFor({ timeout: 20_000 });
  await jobs.getByText("Platform SRE").first().waitFor();
});
