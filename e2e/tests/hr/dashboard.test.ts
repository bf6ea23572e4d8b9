// The HR manager's home in the real app: the day's summary points when the assistant's brief has none,
// the recommendation, home's check-in panel, a card opening its view, one list failing with its own
// retry while the others render; then HR analytics with the payroll total in rupees and a drill-down
// filtered by department.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);

test("the HR dashboard as HR's home: summary points, the recommendation, brief and check-in panels, cards, a failing list's own retry; analytics in rupees with a filtered drill-down", async () => {
  await control("POST", "/__control/ai", { digest: "failure" });
  await double.fault({ path: "/todos", method: "GET", kind: "status", status: 500, body: { message: "To-dos are down" }, times: 2 });
  const { page } = await asHana();
  await page.getByRole("button", { name: "Home", exact: true }).first().click();
  const dash = page.locator('[data-testid="page"][data-view="hr-dashboard"]');
  await dash.getByRole("heading", { name: /^Good (morning|afternoon|evening), Hana$/ }).waitFor({ timeout: 20_000 });
  await dash.getByText("Here's what you need to know about your people today.").waitFor();

  const brief = dash.getByTestId("daily-brief");
  await brief.getByText(/^Team attendance is \d+% today\.$/).waitFor({ timeout: 20_000 });
  await brief.getByText(/^Payroll ".+" is [a-z ]+\.$/).waitFor();
  await dash
    .getByTestId("hr-recommendation")
    .filter({ hasText: /^[A-Z].*\.$/ })
    .waitFor();
  await dash.getByTestId("check-in").getByText("Quick Check In").waitFor();
  await dash
    .getByTestId("card-total")
    .filter({ hasText: /Total Employees\d+/ })
    .waitFor();

  // The to-dos failed twice: only their panel offers a retry, the others have rendered.
  const tasks = dash.getByTestId("hr-tasks");
  await tasks.getByRole("button", { name: "Retry" }).click({ timeout: 20_000 });
  await tasks
    .getByText(/No open tasks\.|No date|\d{4}/)
    .first()
    .waitFor();
  await dash.getByTestId("leave-overview").getByRole("button", { name: "Retry" }).waitFor({ state: "detached" });
  await dash
    .getByTestId("pending-approvals")
    .getByText(/Nothing waiting for approval\.|Pending|Awaiting HR/)
    .first()
    .waitFor();
  await shots(page, "hr-dashboard");

  await dash.getByTestId("card-total").click();
  await page.locator('[data-testid="page"][data-view="employees"]').waitFor();
  // Back home: the lists are read as the view is entered, each once (the page mounting on reads
  // already under way or done does not ask again).
  const lists = ["/hrms/leave/requests", "/todos", "/hrms/payroll/periods", "/hrms/attendance/corrections"];
  const asked = async () => Promise.all(lists.map(async (p) => (await double.requests(p)).length));
  const before = await asked();
  await page.getByRole("button", { name: "Home", exact: true }).first().click();
  await page.locator('[data-testid="page"][data-view="hr-dashboard"][data-settled="true"]').waitFor();
  assert.deepEqual(
    (await asked()).map((n, i) => n - before[i]!),
    lists.map(() => 1),
    "each list asked once on returning home",
  );
  await dash.getByRole("button", { name: "View Reports" }).click();

  const hub = page.locator('[data-testid="page"][data-view="hrms"]');
  const analytics = hub.getByTestId("hr-analytics-view");
  await analytics
    .getByTestId("payroll-total")
    .filter({ hasText: /^₹[\d,]+\.\d\d$/ })
    .waitFor({ timeout: 20_000 });
  const drill = analytics.getByTestId("drill-down");
  await drill.getByLabel("Domain").selectOption("leave");
  await drill.getByLabel("Department").selectOption({ label: "Engineering" });
  await until("the drill-down asked for Engineering", async () =>
    (await double.requests("/hrms/analytics/domain/leave")).some((r) => r.status === 200 && r.query?.includes("departmentId=dep-eng")),
  );
  await drill.getByTestId("drill-entry").first().waitFor();
  await shots(page, "hr-analytics");
  const unfiltered = (await double.requests("/hrms/analytics/domain/leave")).filter((r) => !r.query);
  assert.equal(unfiltered.length, 1, "the domain first asked without filters");
});
