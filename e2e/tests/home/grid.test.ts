// The widget grid in the real app: every widget with its seeded content for an outside collaborator
// granted them all, the two recruiting widgets hidden when every interview scope is "own", and
// "Delete ended" clearing the ended meetings after its confirmation.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { shots, view } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("eli@corvanta.test");

const EVERY_WIDGET = [
  "dashboard.view",
  "dashboard.widget.view",
  "collaboration.access",
  "collaboration.channel.view",
  "collaboration.message.view",
  "collaboration.meeting.view",
  "collaboration.meeting.delete",
  "collaboration.project.view",
  "collaboration.task.view",
  "hrms.attendance.view",
  "hrms.leave.view",
  "hrms.leave.apply",
  "hrms.analytics.view",
  "hrms.leave.approve",
  "hrms.employee.view",
  "interview.job.view",
  "interview.candidate.view",
  "interview.interview.view",
  "interview.interview.evaluate",
];
const grant = (dataScopes: Array<{ module: string; scope: string }> = []) =>
  control("POST", "/__control/home/role", { name: "External", permissions: EVERY_WIDGET, dataScopes });

test("every widget shows its seeded content", async () => {
  await grant();
  const { page } = await signedIn();
  await page.locator('[data-view="home"][data-home="grid"]').waitFor({ timeout: 20_000 });
  const expectations: Array<[string, string]> = [
    ["widget-daily-brief", "Apollo launch plan was completed"],
    ["check-in", "Check in"],
    ["widget-my-leave", "7 / 12 left"],
    ["widget-my-leave", "1 pending"],
    ["widget-upcoming-meetings", "Team standup"],
    // An outside collaborator sees only the project shared with the client.
    ["widget-recent-projects", "Client Portal"],
    ["widget-my-tasks", "No tasks"],
    ["widget-hrms-overview", "Pending corrections"],
    ["widget-pending-hr-approvals", "Attendance correction"],
    ["widget-pending-hr-approvals", "Milo Fischer · Annual"],
    ["widget-open-positions", "Backend engineer"],
    ["widget-candidate-pipeline", "Shortlisted"],
    ["widget-interviews-today", "Omar Haddad"],
    ["widget-pending-evaluations", "1 interview evaluation awaiting review."],
    ["widget-people", "12 members in this organisation."],
    ["widget-recent-conversations", "Picking this up again."],
  ];
  for (const [id, seen] of expectations) await page.getByTestId(id).getByText(seen).first().waitFor({ timeout: 10_000 });
  await shots(page, "home-grid");
  // The latest message of someone else leads to the direct conversation with its sender.
  await page.getByTestId("widget-recent-conversations").getByText("Picking this up again.").click();
  await view(page, "dm").waitFor({ timeout: 10_000 });
  const direct = (await double.requests("/channels/direct")).map((r) => r.status);
  assert.ok(direct.length === 1 && direct[0]! < 300, JSON.stringify(direct));
});

test("with every interview scope own, open positions and the pipeline are hidden", async () => {
  await grant([{ module: "interview", scope: "own" }]);
  const { page } = await signedIn();
  await page.getByTestId("widget-interviews-today").getByText("Omar Haddad").waitFor({ timeout: 20_000 });
  await page.getByTestId("widget-pending-evaluations").waitFor();
  assert.equal(await page.getByTestId("widget-open-positions").count(), 0);
  assert.equal(await page.getByTestId("widget-candidate-pipeline").count(), 0);
});

test("Delete ended asks first, then removes the ended meetings", async () => {
  await grant();
  const { page } = await signedIn();
  const card = page.getByTestId("widget-upcoming-meetings");
  await card.getByRole("button", { name: "Delete ended" }).click({ timeout: 20_000 });
  const dialog = page.getByRole("dialog", { name: "Delete ended meetings" });
  await dialog.getByText("Delete 1 ended meeting? This cannot be undone.").waitFor();
  await dialog.getByRole("button", { name: "Delete", exact: true }).click();
  await card.getByRole("button", { name: "Delete ended" }).waitFor({ state: "detached", timeout: 10_000 });
  // The double logs a request as its answer goes out, which the page may see first.
  const deletes = await until("the delete in the request log", async () => {
    const list = (await double.requests("/meetings/ended")).filter((r) => r.method === "DELETE").map((r) => r.status);
    return list.length ? list : undefined;
  });
  assert.deepEqual(deletes, [200]);
  await card.getByText("Team standup").waitFor();
});
