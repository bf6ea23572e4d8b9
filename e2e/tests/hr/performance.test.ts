// Performance in the real app: HR runs a review cycle from the hub — creates and activates it, assigns
// a manager review and nominates peers (herself among them, and she declines); the manager submits
// (through the service), HR recommends an increment that shows on the compensation tab "recommended
// by" the reviewer, writes a review with stars and recommends a plan on it, edits and completes that
// plan and terminates another, renames a retired competency (not to a name already taken) and makes
// it active again, and on My Performance acknowledges a review of her own and adds a goal for the
// current cycle. On the cycle page she takes a new cycle from draft to archived, activates a cycle
// past its end, and finds cycles by tab, search, sort and page.
// Then goals: an OKR with key results, a KPI's current value, and a progress drag that reaches the
// service as one request (the double's request log).
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);

type Review = {
  id: string;
  status: string;
  employee: { firstName: string };
  cycle: { name: string } | null;
  type: string;
  reviewerEmployee: { firstName: string } | null;
};

const dialogNamed = (page: Page, name: string) => page.getByRole("dialog", { name });

test("a review cycle: created and activated, reviews assigned and nominated, submitted with stars, recommended, and acknowledged on My Performance", async () => {
  const { page } = await asHana();
  await openDirectory(page);
  await openTab(page, "Performance");
  const view = hub(page).getByTestId("performance");

  await view.getByRole("button", { name: "New cycle" }).click();
  const create = dialogNamed(page, "New review cycle");
  await create.getByLabel("Name *").fill("Autumn Review");
  await create.getByRole("button", { name: "Create cycle" }).click();
  await create.waitFor({ state: "detached" });
  const cycle = view.getByTestId("cycle-row").filter({ hasText: "Autumn Review" });
  await cycle.getByRole("button", { name: "Activate" }).click();
  await cycle.getByRole("button", { name: "Close" }).waitFor();

  await view.getByRole("button", { name: "Assign review" }).click();
  const assign = dialogNamed(page, "Assign review");
  await assign.getByLabel("Cycle *").selectOption({ label: "Autumn Review" });
  await assign.getByLabel("Employee *").selectOption({ label: "Sam Ortiz" });
  await assign.getByLabel("Reviewer").selectOption({ label: "Lena Vogel" });
  await assign.getByRole("button", { name: "Assign" }).click();
  await assign.waitFor({ state: "detached" });
  // HR assigns her own review too, written by Ada.
  await view.getByRole("button", { name: "Assign review" }).click();
  await assign.getByLabel("Cycle *").selectOption({ label: "Autumn Review" });
  await assign.getByLabel("Employee *").selectOption({ label: "Hana Sato" });
  await assign.getByLabel("Reviewer").selectOption({ label: "Ada Lindqvist" });
  await assign.getByRole("button", { name: "Assign" }).click();
  await assign.waitFor({ state: "detached" });

  await view.getByRole("button", { name: "Nominate 360" }).click();
  const nominate = dialogNamed(page, "Nominate 360 reviewers");
  await nominate.getByLabel("Employee *").selectOption({ label: "Sam Ortiz" });
  await nominate.getByLabel("Cycle").selectOption({ label: "Autumn Review" });
  // The reviewed employee is no candidate.
  assert.equal(await nominate.getByRole("checkbox", { name: "Sam Ortiz" }).count(), 0);
  await nominate.getByRole("checkbox", { name: "Milo Fischer" }).check();
  await nominate.getByRole("checkbox", { name: "Nina Brandt" }).check();
  await nominate.getByRole("checkbox", { name: "Hana Sato" }).check();
  await nominate.getByRole("button", { name: "Nominate (3)" }).click();
  await nominate.waitFor({ state: "detached" });
  const autumn = (await apiAs(HANA, "GET", "/hrms/performance/reviews")) as Review[];
  const inAutumn = autumn.filter((r) => r.cycle?.name === "Autumn Review");
  assert.deepEqual(
    inAutumn
      .filter((r) => r.type === "peer")
      .map((r) => r.reviewerEmployee?.firstName)
      .sort(),
    ["Hana", "Milo", "Nina"],
  );

  // The manager and Ada write their reviews.
  const sams = inAutumn.find((r) => r.type === "manager" && r.employee.firstName === "Sam")!;
  const hanas = inAutumn.find((r) => r.employee.firstName === "Hana")!;
  await apiAs("lena@corvanta.test", "PATCH", `/hrms/performance/reviews/${sams.id}`, { overallRating: 4, ratings: { quality: 4 } });
  await apiAs("ada@corvanta.test", "PATCH", `/hrms/performance/reviews/${hanas.id}`, { overallRating: 5, ratings: { teamwork: 5 }, comments: "A calm cycle." });

  // The seeded review HR writes herself: stars by their accessible names, a criterion left at 0.
  await page.reload();
  await page.getByTestId("layout").waitFor();
  await openDirectory(page);
  await openTab(page, "Performance");
  // Her own nomination waits for her; she declines it.
  const request = view.getByTestId("peer-request").filter({ hasText: "Sam Ortiz · Autumn Review" });
  await request.getByRole("button", { name: "Decline" }).click();
  const decline = dialogNamed(page, "Decline peer review");
  await decline.getByText("Decline the peer review for Sam Ortiz?").waitFor();
  await decline.getByRole("button", { name: "Decline" }).click();
  await request.waitFor({ state: "detached" });
  const nina = view.locator('[data-testid="review-row"][data-employee="Nina Brandt"][data-status="pending"]').first();
  await nina.getByRole("button", { name: "Submit review" }).click();
  const write = page.getByRole("dialog", { name: /^Review for Nina Brandt/ });
  await write.getByRole("group", { name: "Overall rating" }).getByRole("button", { name: "3 of 5" }).click();
  await write.getByRole("group", { name: "Quality" }).getByRole("button", { name: "2 of 5" }).click();
  await write.getByLabel("Areas for improvement").fill("Hand-offs");
  await write.getByRole("button", { name: "Submit review" }).click();
  await write.waitFor({ state: "detached" });
  const ninaDone = view.locator('[data-testid="review-row"][data-employee="Nina Brandt"]').filter({ hasText: "3/5" });
  await ninaDone.waitFor();

  await ninaDone.getByRole("button", { name: "Recommend" }).click();
  const pip = dialogNamed(page, "Recommend action");
  await pip.getByLabel("Recommendation").selectOption("pip");
  await pip.getByLabel("PIP objectives * (one per line)").fill("  Weekly hand-off notes \n\n Pair on reviews ");
  await pip.getByRole("button", { name: "Recommend" }).click();
  await pip.waitFor({ state: "detached" });
  await view.locator('[data-testid="review-row"][data-employee="Nina Brandt"]').filter({ hasText: "→ pip" }).waitFor();
  const ninaPlan = view.getByTestId("pip").filter({ hasText: "Nina Brandt" });
  await ninaPlan.filter({ hasText: "0/2 done" }).waitFor();
  // The plan grows an objective and one is done; then it is completed.
  await ninaPlan.getByRole("button", { name: "Edit" }).click();
  const plan = dialogNamed(page, "Edit improvement plan");
  const objectives = plan.getByTestId("objective-row");
  await objectives.nth(0).getByLabel("Status").selectOption({ label: "Done" });
  await plan.getByRole("button", { name: "Add", exact: true }).click();
  await objectives.nth(2).getByLabel("Objective").fill("Shadow a release");
  await plan.getByLabel("Review by").fill("2027-02-01");
  await plan.getByRole("button", { name: "Save" }).click();
  await plan.waitFor({ state: "detached" });
  await ninaPlan.filter({ hasText: "1/3 done" }).waitFor();
  await ninaPlan.getByRole("button", { name: "Complete" }).click();
  await ninaPlan.getByRole("button", { name: "Edit" }).waitFor({ state: "detached" });
  // Jonas's plan ends early, after a confirmation.
  const jonasPlan = view.getByTestId("pip").filter({ hasText: "Jonas" });
  await jonasPlan.getByRole("button", { name: "Terminate" }).click();
  const terminate = dialogNamed(page, "Terminate plan");
  await terminate.getByText("Terminate this improvement plan?").waitFor();
  await terminate.getByRole("button", { name: "Terminate" }).click();
  await jonasPlan.getByRole("button", { name: "Terminate" }).waitFor({ state: "detached" });
  const plans = (await apiAs(HANA, "GET", "/hrms/performance/pips")) as Array<{
    employee: { firstName: string };
    status: string;
    endDate: string | null;
    objectives: Array<{ title: string; status: string }>;
  }>;
  const ninas = plans.find((p) => p.employee.firstName === "Nina")!;
  assert.deepEqual(
    [ninas.status, ninas.endDate?.slice(0, 10), ninas.objectives.map((o) => [o.title, o.status])],
    [
      "completed",
      "2027-02-01",
      [
        ["Weekly hand-off notes", "done"],
        ["Pair on reviews", "pending"],
        ["Shadow a release", "pending"],
      ],
    ],
  );
  assert.equal(plans.find((p) => p.employee.firstName === "Jonas")?.status, "terminated");

  const samRow = view.locator('[data-testid="review-row"][data-employee="Sam Ortiz"]').filter({ hasText: "Autumn Review" }).filter({ hasText: "4/5" });
  await samRow.getByRole("button", { name: "Recommend" }).click();
  const inc = dialogNamed(page, "Recommend action");
  await inc.getByRole("button", { name: "Recommend" }).click();
  await inc.getByText("Enter a proposed CTC above 0.").waitFor();
  await inc.getByLabel("Proposed CTC *").fill("2400000");
  await inc.getByLabel("Note").fill("Autumn increment");
  await inc.getByRole("button", { name: "Recommend" }).click();
  await inc.waitFor({ state: "detached" });
  await samRow.getByText("→ increment").waitFor();
  assert.equal(await samRow.getByRole("button", { name: "Recommend" }).count(), 0, "once only");
  // A retired competency comes back under a new name.
  const competencies = view.getByTestId("competencies");
  await competencies.getByRole("button", { name: "Edit Legacy tooling" }).click();
  const edit = dialogNamed(page, "Edit competency");
  await edit.getByLabel("Name *").fill("code review");
  await edit.getByRole("button", { name: "Save" }).click();
  await edit.getByText("A competency of that name exists").waitFor();
  await edit.getByLabel("Name *").fill("Build tooling");
  await edit.getByLabel("Description").fill("Keeps the build fast");
  await edit.getByRole("checkbox", { name: "Active" }).check();
  await edit.getByRole("button", { name: "Save" }).click();
  await edit.waitFor({ state: "detached" });
  const renamed = competencies.getByTestId("competency").filter({ hasText: "Build tooling · Engineering" });
  await renamed.waitFor();
  assert.doesNotMatch((await renamed.getAttribute("class")) ?? "", /line-through/, "active again");
  await shots(page, "performance-tab");

  await openTab(page, "Compensation");
  const revision = hub(page).getByTestId("revision").filter({ hasText: "Sam Ortiz — increment" }).first();
  await revision.getByRole("button", { name: /Sam Ortiz/ }).click();
  await revision.getByText("Recommended by Lena Vogel").waitFor();
  await revision.getByText("Reason: Autumn increment").waitFor();

  // Her own review, on My Performance.
  await page.getByRole("button", { name: "My Performance", exact: true }).first().click();
  const mine = page.getByTestId("my-performance");
  const focus = mine.getByTestId("focus");
  await focus.getByText("Review ready to acknowledge").waitFor();
  await focus.getByRole("button", { name: "Open review" }).click();
  const detail = dialogNamed(page, "Performance Review");
  await detail.getByText("Manager comments: A calm cycle.").waitFor();
  await detail.getByRole("button", { name: "Acknowledge" }).click();
  await detail.waitFor({ state: "detached" });
  await focus.getByText("Current Cycle").waitFor();
  await mine.getByTestId("overall-rating").getByText("5 / 5").waitFor();
  // A goal of her own, for the current cycle unless she picks another.
  await focus.getByRole("button", { name: "Add a Goal" }).click();
  const goal = dialogNamed(page, "Add performance goal");
  await goal.getByLabel("Goal title *").fill("Improve design delivery");
  await goal.getByLabel("Target completion").fill("2027-03-31");
  const cycleId = await goal.getByLabel("Cycle").inputValue();
  assert.notEqual(cycleId, "", "the current cycle is offered");
  await goal.getByRole("button", { name: "Add goal" }).click();
  await goal.waitFor({ state: "detached" });
  await mine.getByRole("tab", { name: "Goals" }).click();
  await mine.getByTestId("goal").filter({ hasText: "Improve design delivery" }).waitFor();
  const goals = (await apiAs(HANA, "GET", "/hrms/goals?employeeId=e-hr")) as Array<{
    title: string;
    cycleId: string | null;
    targetDate: string | null;
    kind: string;
  }>;
  assert.deepEqual(
    goals.filter((g) => g.title === "Improve design delivery").map((g) => [g.kind, g.cycleId, g.targetDate?.slice(0, 10)]),
    [["goal", cycleId, "2027-03-31"]],
  );
  await shots(page, "my-performance");
  const after = (await apiAs(HANA, "GET", `/hrms/performance/reviews?employeeId=e-hr`)) as Review[];
  assert.equal(after.find((r) => r.id === hanas.id)?.status, "acknowledged");

  // The cycle page: two new cycles, one of them taken from draft to archived.
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Performance Review", exact: true }).first().click();
  const cycles = page.getByTestId("performance-reviews");
  await cycles.getByRole("tab", { name: "All Cycles (7)" }).waitFor({ timeout: 20_000 });
  const newCycle = dialogNamed(page, "New review cycle");
  for (const [title, start, end] of [
    ["Winter Review", "", ""],
    ["Spring Planning", "2099-03-01", "2099-05-31"],
  ]) {
    await cycles.getByRole("button", { name: "Create New Cycle" }).click();
    await newCycle.getByLabel("Name *").fill(title);
    if (start) await newCycle.getByLabel("Start date").fill(start);
    if (end) await newCycle.getByLabel("End date").fill(end);
    await newCycle.getByRole("button", { name: "Create cycle" }).click();
    await newCycle.waitFor({ state: "detached" });
  }
  await cycles.getByRole("tab", { name: "Draft (3)" }).waitFor();
  const search = cycles.getByLabel("Search cycles");
  const rowOf = (cycleName: string) => cycles.getByTestId("cycle-row").filter({ hasText: cycleName });
  const act = async (cycleName: string, action: string, confirm?: string) => {
    await rowOf(cycleName)
      .getByRole("button", { name: `Actions for ${cycleName}` })
      .click();
    await page.getByRole("menuitem", { name: action, exact: true }).click();
    if (!confirm) return;
    const ask = dialogNamed(page, `${action} cycle`);
    await ask.getByText(confirm).waitFor();
    await ask.getByRole("button", { name: action }).click();
    await ask.waitFor({ state: "detached" });
  };
  await search.fill("winter");
  await rowOf("Winter Review").getByText("No period set").waitFor();
  assert.equal(await cycles.getByTestId("cycle-row").count(), 1, "the search finds the one cycle");
  // A review assigned from the page is a manager review: the dialog offers no type.
  await cycles.getByRole("button", { name: "Assign Review" }).click();
  const assignHere = dialogNamed(page, "Assign review");
  assert.equal(await assignHere.getByLabel("Type").count(), 0);
  await assignHere.getByLabel("Cycle *").selectOption({ label: "Winter Review" });
  await assignHere.getByLabel("Employee *").selectOption({ label: "Tara Byrne" });
  await assignHere.getByRole("button", { name: "Assign" }).click();
  await assignHere.waitFor({ state: "detached" });
  const winter = cycles.locator('[data-testid="cycle-row"][data-shown="Draft"]').filter({ hasText: "Winter Review" });
  await winter.getByRole("cell", { name: "1", exact: true }).waitFor();
  await act("Winter Review", "Activate");
  await cycles.locator('[data-testid="cycle-row"][data-shown="In Progress"]').filter({ hasText: "Winter Review" }).waitFor();
  await act("Winter Review", "Close", 'Close cycle "Winter Review"?');
  await cycles.locator('[data-testid="cycle-row"][data-shown="Completed"]').filter({ hasText: "Winter Review" }).waitFor();
  await act("Winter Review", "Archive", 'Archive cycle "Winter Review"?');
  await cycles.locator('[data-testid="cycle-row"][data-shown="Archived"]').filter({ hasText: "Winter Review" }).waitFor();
  await rowOf("Winter Review").getByRole("button", { name: "Actions for Winter Review" }).waitFor({ state: "detached" });

  // A cycle still active after its end reads "Completed" here and offers "Activate", not "Close".
  await search.fill("");
  await cycles.getByRole("tab", { name: "Completed (2)" }).click();
  const overrun = ((await apiAs(HANA, "GET", "/hrms/performance/cycles")) as Array<{ id: string; name: string; status: string }>).find(
    (c) => c.name === "Q3 Check-in",
  )!;
  assert.equal(overrun.status, "active");
  await rowOf("Q3 Check-in").getByRole("button", { name: "Actions for Q3 Check-in" }).click();
  await page.getByRole("menuitem").first().waitFor();
  assert.deepEqual(await page.getByRole("menuitem").allTextContents(), ["Activate", "Archive"]);
  await page.keyboard.press("Escape");
  const cyclePath = `/hrms/performance/cycles/${overrun.id}`;
  await act("Q3 Check-in", "Activate");
  await until("the cycle is activated again", async () => (await double.requests(cyclePath)).some((r) => r.method === "PATCH" && r.status === 200), 10_000);
  await rowOf("Q3 Check-in").filter({ hasText: "Completed" }).waitFor();

  await cycles.getByRole("tab", { name: "Archived (2)" }).click();
  await rowOf("Annual Review 2025").waitFor();
  await rowOf("Winter Review").waitFor();
  // Nine cycles fill a page and a bit; by name, the first page starts at A and the second holds the last.
  await cycles.getByRole("tab", { name: "All Cycles (9)" }).click();
  await cycles.getByLabel("Sort").selectOption("Name A–Z");
  await cycles.getByTestId("cycle-row").first().filter({ hasText: "Annual Review 2025" }).waitFor();
  await cycles.getByText("Showing 1–8 of 9").waitFor();
  await cycles.getByRole("button", { name: "Next page" }).click();
  await cycles.getByText("Showing 9–9 of 9").waitFor();
  assert.deepEqual(await cycles.getByTestId("cycle-row").locator("td:first-child > div:first-child").allTextContents(), ["Winter Review"]);
  await shots(page, "performance-cycles");
});

test("goals: an OKR with key results, a KPI's current value, and a progress drag that sends one request", async () => {
  const { page } = await asHana();
  await openDirectory(page);
  await openTab(page, "Performance");
  const goals = hub(page).getByTestId("goals");

  await goals.getByRole("button", { name: "New goal" }).click();
  const dialog = dialogNamed(page, "New goal");
  await dialog.getByLabel("Kind").selectOption({ label: "OKR" });
  await dialog.getByLabel("Title *").fill("Keep customers");
  await dialog.getByLabel('Key results (one per line, "title | target | unit")').fill("Reduce churn | 5 | %\nNPS interviews");
  await dialog.getByRole("button", { name: "Create goal" }).click();
  await dialog.waitFor({ state: "detached" });
  const okr = goals.getByTestId("goal").filter({ hasText: "Keep customers" });
  await okr.getByText("Reduce churn · 0/5 %").waitFor();
  await okr.getByText("NPS interviews · 0/—").waitFor();
  await okr.getByLabel("Current value of Reduce churn").fill("2");
  await okr.getByLabel("Current value of Reduce churn").press("Tab");
  await okr.getByText("Reduce churn · 2/5 %").waitFor();

  await goals.getByRole("button", { name: "New goal" }).click();
  await dialog.getByLabel("Kind").selectOption({ label: "KPI" });
  await dialog.getByLabel("Title *").fill("Faster shipping");
  await dialog.getByLabel("Target *").fill("8");
  await dialog.getByRole("button", { name: "Create goal" }).click();
  await dialog.getByText("A KPI needs a metric and a target.").waitFor();
  await dialog.getByLabel("Metric *").fill("Release cadence");
  await dialog.getByRole("button", { name: "Create goal" }).click();
  await dialog.waitFor({ state: "detached" });
  const kpi = goals.getByTestId("goal").filter({ hasText: "Faster shipping" });
  await kpi.getByLabel("Current", { exact: true }).fill("2");
  await kpi.getByLabel("Current", { exact: true }).press("Tab");
  await kpi.getByText("2/8 Release cadence").waitFor();

  // A drag across the range: requests go out on release only.
  const mine = ((await apiAs(HANA, "GET", "/hrms/goals")) as Array<{ id: string; title: string }>).find((g) => g.title === "Faster shipping")!;
  const path = `/hrms/goals/${mine.id}`;
  const before = (await double.requests(path)).filter((r) => r.method === "PATCH").length;
  const range = kpi.getByLabel("Update progress");
  const box = (await range.boundingBox())!;
  await page.mouse.move(box.x + 2, box.y + box.height / 2);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.8, box.y + box.height / 2, { steps: 20 });
  await page.mouse.up();
  const shown = Number(await range.inputValue());
  await until(
    "the progress is stored",
    async () => ((await apiAs(HANA, "GET", "/hrms/goals")) as Array<{ id: string; progress: number }>).find((g) => g.id === mine.id)?.progress === shown,
    10_000,
  );
  const patches = (await double.requests(path)).filter((r) => r.method === "PATCH").length - before;
  assert.equal(patches, 1, "one request for the whole drag");
  await shots(page, "performance-goals");
});
