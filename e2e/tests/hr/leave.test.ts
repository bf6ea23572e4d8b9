// Leave and the HR calendar in the real app: HR places a private and an organisation-wide event; a
// self-service employee's request goes through his manager ("awaiting hr") and HR onto his calendar,
// and another pending one is cancelled; with a leave workflow the approvals engine decides who acts at
// each step; HR pays an encashment and edits the leave policy.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const LENA = "lena@corvanta.test";
const asSam = useSignedInApp(SAM);
const asHana = useSignedInApp(HANA);

const view = (page: Page, name: string) => page.locator(`[data-testid="page"][data-view="${name}"]`);
async function open(page: Page, label: string, name: string) {
  await page.getByRole("button", { name: label, exact: true }).first().click();
  await view(page, name).waitFor({ timeout: 20_000 });
}
/** Today on the organisation's calendar (Berlin), n days on. */
function orgDay(n = 0): string {
  return new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin", year: "numeric", month: "2-digit", day: "2-digit" }).format(
    new Date(Date.now() + n * 86_400_000),
  );
}

test("HR creates a private and an organisation-wide event; both sit on today and are listed as upcoming", async () => {
  const { page } = await asHana();
  await open(page, "Calendar", "calendar");
  const v = view(page, "calendar");
  const today = orgDay();
  for (const [title, visibility] of [
    ["Dentist follow-up", "Only me"],
    ["Summer party", "Whole organisation"],
  ] as const) {
    await v.locator(`[data-testid="day-cell"][data-day="${today}"]`).click();
    const dialog = page.getByRole("dialog", { name: "New calendar event" });
    await dialog.getByText("Organisation-wide events appear on everyone's HR calendar.").waitFor();
    assert.equal(await dialog.getByLabel("Date *").inputValue(), today);
    await dialog.getByLabel("Title *").fill(title);
    await dialog.getByLabel("Visibility").selectOption({ label: visibility });
    await dialog.getByRole("button", { name: "Create" }).click();
    await dialog.waitFor({ state: "detached" });
    await v.locator(`[data-testid="day-cell"][data-day="${today}"]`).getByText(title).waitFor();
  }
  const upcoming = v.getByTestId("upcoming-item");
  await upcoming.filter({ hasText: "Dentist follow-up" }).getByText("private", { exact: true }).waitFor();
  await upcoming.filter({ hasText: "Summer party" }).getByText("org", { exact: true }).waitFor();
  // Sam sees the organisation's event, never Hana's private one.
  const seen = await apiAs(SAM, "GET", `/hrms/calendar?from=${today}T00:00:00.000Z&to=${orgDay(1)}T23:59:59.000Z`);
  const titles = seen.events.map((e: { title: string }) => e.title);
  assert.ok(titles.includes("Summer party") && !titles.includes("Dentist follow-up"), titles.join());
  await shots(page, "hr-calendar");
});

test("a request approved by the manager and by HR is marked and upcoming; another pending one is cancelled", async () => {
  const { page } = await asSam();
  await open(page, "My Leaves", "my-leaves");
  const v = view(page, "my-leaves");
  const from = orgDay(2);
  const to = orgDay(3);
  await v.getByRole("button", { name: "Apply Leave" }).first().click();
  const dialog = page.getByRole("dialog", { name: "Apply for leave" });
  await dialog.getByLabel("Leave type *").selectOption({ label: "Annual" });
  await dialog.getByLabel("From *").fill(to);
  await dialog.getByLabel("To *").fill(from);
  await dialog.getByText("End date must be on or after the start date.").waitFor();
  assert.ok(await dialog.getByRole("button", { name: "Submit" }).isDisabled());
  await dialog.getByLabel("From *").fill(from);
  await dialog.getByLabel("To *").fill(to);
  await dialog.getByText("2 days requested.").waitFor();
  await dialog.getByRole("button", { name: "Submit" }).click();
  await dialog.waitFor({ state: "detached" });

  const mine = await apiAs(SAM, "GET", "/hrms/leave/requests?mine=true&status=pending");
  const request = mine.find((r: { startDate: string }) => r.startDate === from);
  assert.equal(request.days, 2);
  await apiAs(LENA, "POST", `/hrms/leave/requests/${request.id}/approve`, {});
  await v.getByRole("tab", { name: "My Requests" }).click();
  const card = v.getByTestId("request-card").filter({ hasText: "Annual" }).and(v.locator('[data-status="manager_approved"]'));
  await card.getByText("awaiting hr").waitFor({ timeout: 20_000 });
  assert.ok(await card.getByRole("button", { name: "Cancel request" }).isDisabled());
  await apiAs(HANA, "POST", `/hrms/leave/requests/${request.id}/approve`, {});

  await v.getByRole("tab", { name: "Calendar View" }).click();
  await v.getByTestId("upcoming-leaves").getByTestId("request-card").filter({ hasText: "Annual" }).waitFor({ timeout: 20_000 });
  if (from.slice(0, 7) !== orgDay().slice(0, 7)) await v.getByRole("button", { name: "Next month" }).click();
  await v.locator(`[data-testid="leave-day"][data-day="${from}"][data-mark="approved"]`).waitFor();
  await shots(page, "my-leaves");

  await v.getByRole("tab", { name: "My Requests" }).click();
  const casual = v.getByTestId("request-card").and(v.locator('[data-status="pending"]')).filter({ hasText: "Casual" });
  await casual.getByRole("button", { name: "Cancel request" }).click();
  await v.getByTestId("request-card").and(v.locator('[data-status="cancelled"]')).filter({ hasText: "Personal errand" }).waitFor();
  const cancels = (await double.requests()).filter((r) => r.path.startsWith("/hrms/leave/requests/") && r.path.endsWith("/cancel")).map((r) => r.status);
  assert.deepEqual(cancels, [200]);
});

test("with a leave workflow, HR's approval waits for the manager's step, then HR's approval in the queue ends the request", async () => {
  await apiAs(HANA, "POST", "/hrms/approvals/workflows", {
    name: "Leave",
    entityType: "leave_request",
    steps: [
      { label: "Manager", approverKind: "manager" },
      { label: "HR", approverKind: "role", approverRef: "HR Manager" },
    ],
  });
  const from = orgDay(4);
  const request = await apiAs(SAM, "POST", "/hrms/leave/requests", { leaveTypeId: "lt-annual", startDate: from, endDate: from, reason: "Workflow trip" });
  const { page } = await asHana();
  await open(page, "My Leaves", "my-leaves");
  const v = view(page, "my-leaves");
  await v.getByRole("tab", { name: "Approvals" }).click();
  const row = v.getByTestId("approval-row").filter({ hasText: "Workflow trip" });
  await row.getByRole("button", { name: "Approve" }).click();
  await page.getByText("This request is not waiting for your decision").waitFor();
  await apiAs(LENA, "POST", `/hrms/leave/requests/${request.id}/approve`, {});
  await row.getByText("awaiting hr").waitFor({ timeout: 20_000 });
  await shots(page, "leave-workflow");
  await row.getByRole("button", { name: "Approve" }).click();
  await row.waitFor({ state: "detached" });
  const done = (await apiAs(SAM, "GET", "/hrms/leave/requests?mine=true")).find((r: { id: string }) => r.id === request.id);
  assert.equal(done.status, "approved");
  const decided = await apiAs(HANA, "GET", "/hrms/approvals/instances?status=approved");
  assert.ok(decided.some((i: { entityId: string }) => i.entityId === request.id));
});

test("HR pays an encashment, adds a leave type and a holiday, and a used type is deactivated instead of deleted", async () => {
  const { page } = await asHana();
  await open(page, "My Leaves", "my-leaves");
  const v = view(page, "my-leaves");
  await v.getByRole("tab", { name: "Approvals" }).click();
  const row = v.getByTestId("encashment-row").filter({ hasText: "Arjun Patel" });
  await row.getByRole("button", { name: "Approve" }).click();
  await row.getByRole("button", { name: "Mark paid" }).click();
  await row.waitFor({ state: "detached" });
  const paid = (await apiAs(HANA, "GET", "/hrms/leave/encashments?status=paid")).map((x: { employeeName: string }) => x.employeeName);
  assert.ok(paid.includes("Arjun Patel"));

  await open(page, "Leaves", "leaves");
  await view(page, "leaves").getByRole("button", { name: "Manage Policies" }).click();
  const dialog = page.getByRole("dialog", { name: "Leave Policies" });
  await dialog.getByLabel("Name", { exact: true }).fill("Volunteering");
  await dialog.getByLabel("Code").fill("VOL");
  await dialog.getByLabel("Quota").fill("3");
  await dialog.getByLabel("Period").selectOption({ label: "Per year" });
  await dialog.getByLabel("Credited").selectOption({ label: "Upfront" });
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await dialog.getByTestId("type-row").filter({ hasText: "Volunteering" }).getByText("3/yr · upfront").waitFor();

  await dialog.getByRole("button", { name: "Delete Work From Home" }).click();
  await page.getByText('"Work From Home" has balances or requests — deactivated instead of deleted.').waitFor();
  await dialog.getByTestId("type-row").filter({ hasText: "Work From Home" }).getByText("Inactive").waitFor();

  await dialog.getByRole("tab", { name: "Holidays" }).click();
  await dialog.getByLabel("Holiday name").fill("Harvest Festival");
  await dialog.getByLabel("Date").fill(orgDay(20));
  await dialog.getByRole("button", { name: "Add", exact: true }).click();
  await dialog.getByTestId("holiday-row").filter({ hasText: "Harvest Festival" }).waitFor();
  await shots(page, "leave-policies");
  await until("the holiday stored", async () => (await apiAs(HANA, "GET", "/hrms/holidays")).some((h: { name: string }) => h.name === "Harvest Festival"));
});
