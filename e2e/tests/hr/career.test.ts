// Career in the real app: HR builds a path of three levels and appends a fourth, and nominates a
// successor for a key role; the employee replaces their goal with one on the new path, sees where they
// stand on it (their designation matched by title), adds a skill and sees the training due next; HR
// then finds the new goal and the new skill in its lists, marks the goal achieved, promotes the
// successor and renames the path.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../../lib/app.js";
import { useSignedInApp } from "../../lib/shared.js";
import { signIn } from "../../lib/signin.js";
import { useServiceDouble } from "../../lib/double.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const asHana = useSignedInApp(HANA);
let sam: RunningApp | undefined;
after(() => sam?.close());

test("Career: HR builds a four-level path and nominates a successor; the employee replaces their goal, sees their progress and adds a skill; HR closes the goal and the plan", async () => {
  const hr = (await asHana()).page;
  await openDirectory(hr);
  await openTab(hr, "Career");
  const view = hub(hr).getByTestId("career");
  await view.getByTestId("card-roles").getByText("1 ready now").waitFor();

  await view.getByRole("button", { name: "Create Career Path" }).click();
  const create = hr.getByRole("dialog", { name: "New career path" });
  await create.getByLabel("Name *").fill("Platform track");
  await create.getByLabel("Levels (one per line)").fill("Associate Engineer\n\n  Engineer \nSenior Software Engineer");
  await create.getByRole("button", { name: "Create" }).click();
  await create.waitFor({ state: "detached" });
  await view.getByRole("tab", { name: "Career Paths" }).click();
  const card = view.getByTestId("path-card").filter({ hasText: "Platform track" });
  await card.getByText("3 levels · 0 pursuing").waitFor();
  await card.getByRole("button", { name: "Add level to Platform track" }).click();
  const level = hr.getByRole("dialog", { name: "Add level" });
  await level.getByLabel("New level title").fill("Staff Engineer");
  await level.getByRole("button", { name: "Add level" }).click();
  await level.waitFor({ state: "detached" });
  await card.getByText("4. Staff Engineer").waitFor();

  await view.getByRole("tab", { name: "Succession Planning" }).click();
  await view.getByRole("button", { name: "Nominate" }).click();
  const nominate = hr.getByRole("dialog", { name: "New succession plan" });
  await nominate.getByLabel("Role *").fill("Staff Engineer");
  await nominate.getByLabel("Candidate *").selectOption({ label: "Sam Ortiz" });
  await nominate.getByLabel("Readiness").selectOption("ready_now");
  await nominate.getByRole("button", { name: "Nominate" }).click();
  await nominate.waitFor({ state: "detached" });
  const plan = view.getByTestId("plan-row").filter({ hasText: "Staff Engineer" });
  await plan.getByText("Ready", { exact: true }).waitFor();
  await plan.getByText("Senior Software Engineer").waitFor();
  await view.getByTestId("card-roles").getByText("2 ready now").waitFor();
  await shots(hr, "career");

  sam = await launchApp();
  const page = sam.page;
  await signIn(page, SAM);
  await page.getByRole("button", { name: "My Career", exact: true }).first().click();
  const mine = page.locator('[data-testid="page"][data-view="my-career"]');
  const goal = mine.getByTestId("my-goal");
  await goal.getByText("Become a Senior Engineer").waitFor({ timeout: 20_000 });
  // A member without the manage right sees no succession planning.
  assert.equal(await mine.getByRole("tab", { name: "Succession Planning" }).count(), 0);

  await mine.getByRole("tab", { name: "Career Paths" }).click();
  await mine.getByTestId("path-card").filter({ hasText: "Platform track" }).getByRole("button", { name: "Change goal" }).click();
  const set = page.getByRole("dialog", { name: "Set career goal" });
  await set.getByText("Pick a path and target level — replaces your current active goal.").waitFor();
  assert.equal(await set.getByLabel("Target level").inputValue(), "");
  await set.getByRole("button", { name: "Set goal" }).click();
  await set.waitFor({ state: "detached" });

  await mine.getByRole("tab", { name: "Overview" }).click();
  // No target level: progress against the path's four levels, the third held by title.
  await goal.getByText("Grow along Platform track").waitFor();
  await goal.getByTestId("goal-progress").getByText("75%").waitFor();
  assert.equal(await goal.getByTestId("goal-current").textContent(), "Senior Software Engineer");
  assert.equal(await goal.getByTestId("goal-next").textContent(), "Staff Engineer");
  const goals = (await apiAs(SAM, "GET", "/hrms/career/goals")) as Array<{ path: { name: string }; status: string }>;
  assert.deepEqual(goals.map((g) => `${g.path.name}: ${g.status}`).sort(), ["Engineering IC track: dropped", "Platform track: active"]);

  await mine.getByTestId("upcoming-development").getByText("Security Awareness").waitFor();
  const skills = mine.getByTestId("my-skills");
  await skills.getByText("No skills recorded.").waitFor();
  // The skills in demand are drawn by their own section over the skills Sam can see: none yet.
  const demand = mine.getByTestId("top-skills");
  await demand.getByText("No skill data in scope.").waitFor();
  await skills.getByRole("button", { name: "Manage Skills" }).click();
  const manage = page.getByRole("dialog", { name: "Manage skills" });
  await manage.getByLabel("Skill", { exact: true }).fill("Kubernetes");
  await manage.getByLabel("Proficiency").selectOption("advanced");
  await manage.getByLabel("Years").fill("2");
  await manage.getByRole("button", { name: "Add skill" }).click();
  await manage.getByRole("list", { name: "Your skills" }).getByText("Kubernetes").waitFor();
  await manage.getByRole("button", { name: "Done" }).click();
  await skills.getByTestId("my-skill").filter({ hasText: "Kubernetes" }).getByText("Proficient").waitFor();
  // The section reads the matrix again once the change is saved: Sam's new skill is all there is.
  await demand.getByTestId("top-skill").filter({ hasText: "Kubernetes" }).getByText("100%").waitFor();
  await shots(page, "my-career");

  // HR's lists follow the employee's changes.
  await view.getByRole("tab", { name: "Employee Goals" }).click();
  await view.getByTestId("goal-row").filter({ hasText: "Sam Ortiz" }).filter({ hasText: "Platform track" }).getByText("On Track").waitFor();
  await view.getByRole("tab", { name: "Skill Matrix" }).click();
  await view.getByTestId("matrix-row").filter({ hasText: "Sam Ortiz" }).getByText("Kubernetes · Proficient").waitFor();

  // HR marks the goal achieved, the successor promoted, and renames the path.
  await view.getByRole("tab", { name: "Employee Goals" }).click();
  const samGoal = view.getByTestId("goal-row").filter({ hasText: "Platform track" });
  await samGoal.getByRole("button", { name: "Edit goal of Sam Ortiz" }).click();
  const edit = hr.getByRole("dialog", { name: "Edit career goal" });
  await edit.getByLabel("Status").selectOption("achieved");
  await edit.getByRole("button", { name: "Save" }).click();
  await edit.waitFor({ state: "detached" });
  await samGoal.getByText("Achieved").waitFor();
  await view.getByRole("tab", { name: "Succession Planning" }).click();
  await plan.getByRole("button", { name: "Edit plan of Sam Ortiz for Staff Engineer" }).click();
  const editPlan = hr.getByRole("dialog", { name: "Edit succession plan" });
  await editPlan.getByLabel("Status").selectOption("promoted");
  await editPlan.getByRole("button", { name: "Save" }).click();
  await editPlan.waitFor({ state: "detached" });
  await plan.getByText("Promoted").waitFor();
  await view.getByTestId("card-roles").getByText("1 ready now").waitFor();
  await view.getByRole("tab", { name: "Career Paths" }).click();
  await card.getByRole("button", { name: "Edit Platform track" }).click();
  const editPath = hr.getByRole("dialog", { name: "Edit career path" });
  await editPath.getByLabel("Name *").fill("Platform engineering track");
  await editPath.getByRole("button", { name: "Save" }).click();
  await editPath.waitFor({ state: "detached" });
  await view.getByTestId("path-card").filter({ hasText: "Platform engineering track" }).getByText("4 levels · 0 pursuing").waitFor();
});
