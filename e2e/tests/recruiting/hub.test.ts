// The interviews page and the hub in the real app: an interview scheduled and marked "Pass", a
// template of three questions edited and deleted, and a member holding only interview.access.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose, overflowingAround } from "../../lib/layout.js";
import { apiAs } from "../projects/support.js";
import { asRecruiter, openPage, useRecruiterApp } from "./support.js";

useServiceDouble();
const { app } = useRecruiterApp();

test("an interview is scheduled for an eligible candidate and marked Pass", async () => {
  const { page } = await app();
  await openPage(page, "Interviews", "interviews-page");
  await page.getByRole("button", { name: "Schedule Interview" }).click();
  const dialog = page.getByRole("dialog", { name: "Schedule interview" });
  await dialog.getByLabel("Candidate").locator("option", { hasText: "Sam Ortiz" }).waitFor({ state: "attached" });
  const offered = await dialog.getByLabel("Candidate").locator("option").allTextContents();
  // Hired, rejected and already scheduled candidates are not offered.
  for (const hidden of ["Tom Berg", "Ben Holt", "Lena Park", "Omar Haddad", "Priya Nair"]) assert.ok(!offered.includes(hidden), hidden);
  await dialog.getByLabel("Candidate").selectOption({ label: "Sam Ortiz" });
  await dialog.getByLabel("Job opening (optional)").selectOption({ label: "Customer Support Specialist" });
  await dialog.getByLabel("Scheduled at").fill("2030-05-04T10:30");
  await dialog.getByLabel("Duration (minutes)").fill("45");
  await dialog.getByRole("button", { name: "Schedule" }).click();
  await page.getByText("Interview scheduled").waitFor();
  const held = (await asRecruiter("GET", "/interview/sessions")).find((s: { candidate: { name: string } }) => s.candidate.name === "Sam Ortiz");
  assert.deepEqual(
    [held.durationMin, held.interviewType, held.jobOpening.title, held.scheduledAt],
    [45, "video", "Customer Support Specialist", "2030-05-04T08:30:00.000Z"],
  );

  await page.getByLabel("Search interviews").fill("sam");
  const row = page.getByTestId("session-row").filter({ hasText: "Sam Ortiz" });
  // Typed and shown in the organisation's zone (Europe/Berlin), whatever the device's.
  await row.getByText(/10:30\D*–\s*11:15/).waitFor();
  await row.getByRole("button", { name: "Record interview result" }).click();
  const result = page.getByRole("dialog", { name: "Interview result" });
  await result.getByText("Record the outcome for Sam Ortiz.").waitFor();
  await result.getByRole("radio", { name: /Pass/ }).click();
  await result.getByLabel("Notes (optional)").fill("Clear answers");
  await result.getByRole("button", { name: "Save result" }).click();
  await page.getByText("Marked Sam Ortiz as Pass").waitFor();
  await row.getByTestId("session-status").filter({ hasText: "Completed" }).waitFor();
  const done = (await asRecruiter("GET", "/interview/sessions")).find((s: { id: string }) => s.id === held.id);
  assert.deepEqual([done.status, done.result, done.resultNotes], ["completed", "pass", "Clear answers"]);
});

test("a template with three questions is created, edited in order and deleted", async () => {
  const { page } = await app();
  await openPage(page, "Interview Workspace", "interview-hub");
  await page.getByRole("tab", { name: "Templates" }).click();
  await page.getByRole("button", { name: "New template" }).click();
  const dialog = page.getByRole("dialog", { name: "New template" });
  await dialog.getByLabel("Name").fill("Frontend screen");
  await dialog.getByLabel("Difficulty").selectOption("hard");
  await dialog.getByLabel("Duration (min)").fill("45");
  await dialog.getByLabel("Categories (comma-separated)").fill("react, css");
  for (const [i, q] of ["What is a hook?", "", "Explain the cascade", "How do you test a component?"].entries()) {
    await dialog.getByRole("button", { name: "Add" }).click();
    await dialog.getByLabel(`Question ${i + 1}`).fill(q);
    await dialog.getByLabel(`Category ${i + 1}`).fill(i === 2 ? "css" : "react");
  }
  await dialog.getByRole("button", { name: "Save template" }).click();
  const row = page.getByTestId("template-row").filter({ hasText: "Frontend screen" });
  await row.getByText("hard · 45 min · react, css · 3 questions").waitFor();
  const made = (await asRecruiter("GET", "/interview/templates")).find((t: { name: string }) => t.name === "Frontend screen");
  assert.deepEqual(
    made.questions.map((q: { question: string; sortOrder: number }) => [q.sortOrder, q.question]),
    [
      [0, "What is a hook?"],
      [1, "Explain the cascade"],
      [2, "How do you test a component?"],
    ],
  );

  await row.getByRole("button", { name: "Edit" }).click();
  const edit = page.getByRole("dialog", { name: "Edit template" });
  assert.equal(await edit.getByLabel("Question 2").inputValue(), "Explain the cascade");
  await edit.getByLabel("Question 1").fill("");
  await edit.getByRole("button", { name: "Save template" }).click();
  await row.getByText("2 questions", { exact: false }).waitFor();

  await row.getByRole("button", { name: "Delete" }).click();
  await page.getByRole("dialog", { name: 'Delete the template "Frontend screen"?' }).getByRole("button", { name: "Delete" }).click();
  await row.waitFor({ state: "detached" });
  assert.equal(
    (await asRecruiter("GET", "/interview/templates")).some((t: { name: string }) => t.name === "Frontend screen"),
    false,
  );
});

test("a member with only interview.access sees the hub without create actions; a forged create is refused", async () => {
  await control("POST", "/__control/home/role", { name: "Recruiter", permissions: ["dashboard.view", "interview.access", "interview.job.view"] });
  const { page } = await app();
  await page.getByRole("button", { name: "Interview Workspace", exact: true }).first().click();
  await page.getByTestId("interview-hub").waitFor({ timeout: 20_000 });
  await page.getByText("Recruiting and interview management.").waitFor();
  assert.deepEqual(await page.getByRole("tab").allTextContents(), ["Overview", "Job openings"]);
  await page.getByRole("tab", { name: "Job openings" }).click();
  await page.getByTestId("job-row").first().waitFor();
  assert.equal(await page.getByRole("button", { name: "Create New Job" }).count(), 0);
  assert.equal(await page.getByRole("button", { name: "Edit job" }).count(), 0);
  const forged = await apiAs("rhea@corvanta.test", "POST", "/interview/jobs", { title: "Forged", status: "open" });
  assert.deepEqual([forged.message, forged.code], ["Insufficient permissions", "FORBIDDEN"]);
});

test("the recruiter home opens the job form and the candidate form", async () => {
  const { page } = await app();
  const home = page.getByTestId("recruiter-home");
  await home.waitFor({ timeout: 20_000 });
  await home.getByRole("button", { name: "Post a New Job" }).click();
  const job = page.getByRole("dialog", { name: "New Job Opening" });
  await job.getByText("Post a new position to the recruitment pipeline.").waitFor();
  await job.getByRole("button", { name: "Cancel" }).click();
  await job.waitFor({ state: "detached" });
  await home.getByRole("button", { name: "Add Candidate" }).click();
  await page.getByRole("dialog", { name: "Add candidate" }).getByText("Add a new candidate and optionally link them to a job opening.").waitFor();
});

test("under an own scope the hub speaks of the member's own schedule and lists their pending evaluations", async () => {
  await control("POST", "/__control/home/role", {
    name: "Recruiter",
    permissions: ["dashboard.view", "interview.*"],
    dataScopes: [{ module: "interview", scope: "own" }],
  });
  const { page } = await app();
  await page.getByRole("button", { name: "Interview Workspace", exact: true }).first().click();
  await page.getByText("Your applications and interview schedule.").waitFor({ timeout: 20_000 });
  await page.getByRole("tab", { name: "Evaluations" }).click();
  const pending = page.getByRole("listitem").filter({ hasText: "Ivy Chen" });
  await pending.getByText("AI generated").waitFor();
  await pending.getByText("Product Designer").waitFor();
});

test("in a 1280 × 800 window the interviews table keeps a gap between every two columns and the side column its place", async () => {
  const { page } = await app();
  await openPage(page, "Interviews", "interviews-page");
  await atSize(page, 1280, 800, async () => {
    await page.getByTestId("session-row").filter({ hasText: "Ben Holt" }).waitFor();
    assert.deepEqual(await cellsTooClose(page.getByTestId("sessions-table"), "tr[data-testid=session-row]"), []);
    // Nothing around the side column is pushed wider than the window.
    assert.deepEqual(await overflowingAround(page.getByTestId("todays-schedule")), []);
  });
});
