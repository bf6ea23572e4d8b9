// Learning in the real app: HR creates a course with its material, assigns it to two employees with a
// due date and authors its quiz with a blank option; the employee starts the course, "Continue" hands
// the material to the desktop's browser, completes a course without material, self-enrols, fails the
// quiz, retakes it with the best score shown, and records a certification that shows as expiring.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { useSignedInApp } from "../../lib/shared.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const URL = "https://learn.corvanta.test/incident-drill";
const asHana = useSignedInApp(HANA);
const links = homeRecordingLinks();
let sam: RunningApp | undefined;
after(() => sam?.close());
// Days on the organisation's calendar, which "Expires in {n} days" counts from.
const BERLIN = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin" });
const day = (n: number) => BERLIN.format(new Date(Date.now() + n * 86_400_000));

test("Training: HR builds and assigns a course with its quiz; the employee starts, continues, completes, enrols, retakes the quiz and records a certification", async () => {
  const hr = (await asHana()).page;
  await openDirectory(hr);
  await openTab(hr, "Learning");
  const view = hub(hr).getByTestId("learning");
  await view.getByRole("button", { name: "Create Course" }).click();
  const course = hr.getByRole("dialog", { name: "New course" });
  await course.getByLabel("Title *").fill("Incident Drill");
  await course.getByLabel("Type").selectOption("mandatory");
  await course.getByLabel("Duration (min)").fill("90");
  await course.getByLabel("Content URL").fill(URL);
  await course.getByRole("button", { name: "Create" }).click();
  await course.waitFor({ state: "detached" });

  await view.getByRole("tab", { name: "Courses" }).click();
  const row = view.getByTestId("course-row").filter({ hasText: "Incident Drill" });
  await row.getByText("Incident Drill · 90m").waitFor();
  await row.getByRole("button", { name: "Assign" }).click();
  const assign = hr.getByRole("dialog", { name: "Assign course" });
  await assign.getByLabel("Sam Ortiz").check();
  await assign.getByLabel("Milo Fischer").check();
  await assign.getByLabel("Due date").fill(day(14));
  await assign.getByRole("button", { name: "Assign (2)" }).click();
  await assign.waitFor({ state: "detached" });
  await row.getByRole("cell", { name: "2", exact: true }).waitFor();

  await view.getByRole("button", { name: "New Assessment" }).click();
  const quiz = hr.getByRole("dialog", { name: "New assessment" });
  await quiz.getByLabel("Title *").fill("Incident Drill Quiz");
  await quiz.getByLabel("Linked course").selectOption({ label: "Incident Drill" });
  await quiz.getByRole("button", { name: "Create" }).click();
  await quiz.getByRole("alert").getByText("Add at least one question.").waitFor();
  await quiz.getByRole("button", { name: "Add question" }).click();
  await quiz.getByRole("button", { name: "Add question" }).click();
  await quiz.getByLabel("Question 1", { exact: true }).fill("Who do you call first?");
  // The first option stays blank; the mark moves onto the second.
  await quiz.getByLabel("Question 1 option 2", { exact: true }).fill("Security desk");
  await quiz.getByTestId("author-question").first().getByRole("button", { name: "Option", exact: true }).click();
  await quiz.getByLabel("Question 1 option 3", { exact: true }).fill("A friend");
  await quiz.getByLabel("Question 1 option 2 is correct").check();
  await quiz.getByLabel("Question 2", { exact: true }).fill("Is the drill optional?");
  await quiz.getByLabel("Question 2 option 1", { exact: true }).fill("Yes");
  await quiz.getByLabel("Question 2 option 2", { exact: true }).fill("No");
  await quiz.getByLabel("Question 2 option 2 is correct").check();
  await quiz.getByRole("button", { name: "Create" }).click();
  await quiz.waitFor({ state: "detached" });
  const stored = (await apiAs(HANA, "GET", "/hrms/learning/assessments")) as Array<{ title: string; questions: unknown }>;
  assert.deepEqual(stored.find((a) => a.title === "Incident Drill Quiz")?.questions, [
    { question: "Who do you call first?", options: ["Security desk", "A friend"], answerIndex: 0 },
    { question: "Is the drill optional?", options: ["Yes", "No"], answerIndex: 1 },
  ]);
  await shots(hr, "learning");

  sam = await launchApp({ home: links.home });
  const page = sam.page;
  await signIn(page, SAM);
  await page.getByRole("button", { name: "My Learning", exact: true }).first().click();
  const mine = page.locator('[data-testid="page"][data-view="my-learning"]');
  const training = (title: string) => mine.getByTestId("training-row").filter({ hasText: title });
  await training("Incident Drill").getByText("Not Started").waitFor({ timeout: 20_000 });

  await training("Incident Drill").getByRole("button", { name: "Start" }).click();
  await training("Incident Drill").getByText("In Progress").waitFor();
  await training("Incident Drill").getByRole("button", { name: "Continue" }).click();
  await until("the course material handed to the browser", () => links.openedLinks().includes(URL), 10_000);

  await training("Data Privacy Basics").getByRole("button", { name: "Continue" }).click();
  await training("Data Privacy Basics").getByText("Completed").waitFor();
  await training("Data Privacy Basics").getByRole("button", { name: "Retake" }).waitFor();

  await mine.getByLabel("Status").selectOption("completed");
  await training("Effective Communication").getByRole("button", { name: "Review" }).waitFor();
  assert.equal(await training("Incident Drill").count(), 0);
  await mine.getByLabel("Status").selectOption("all");

  await training("Incident Drill").getByRole("button", { name: "Incident Drill" }).click();
  const panel = mine.getByTestId("training-panel");
  await panel.getByRole("tab", { name: "Assessments" }).click();
  await panel.getByText("2 questions · pass 70%").waitFor();
  await panel.getByRole("button", { name: "Take" }).click();
  const take = page.getByRole("dialog", { name: "Incident Drill Quiz" });
  await take.getByText("Pass score: 70%. Answer all questions and submit.").waitFor();
  const submit = take.getByRole("button", { name: "Submit answers" });
  await take.getByRole("radiogroup", { name: "Who do you call first?" }).getByLabel("Security desk").check();
  assert.equal(await submit.isDisabled(), true);
  await take.getByRole("radiogroup", { name: "Is the drill optional?" }).getByLabel("Yes").check();
  await submit.click();
  await take.getByText("You scored 50% — not passed.").waitFor();
  await take.getByRole("button", { name: "Close" }).click();
  await panel.getByText("2 questions · pass 70% · best 50%").waitFor();

  await panel.getByRole("button", { name: "Retake" }).click();
  await take.getByRole("radiogroup", { name: "Who do you call first?" }).getByLabel("Security desk").check();
  await take.getByRole("radiogroup", { name: "Is the drill optional?" }).getByLabel("No").check();
  await submit.click();
  await take.getByText("You scored 100% — passed.").waitFor();
  await take.getByRole("button", { name: "Close" }).click();
  await panel.getByText("2 questions · pass 70% · best 100%").waitFor();

  await mine.getByRole("tab", { name: "Course Catalogue" }).click();
  const card = (title: string) => mine.getByTestId("course-card").filter({ hasText: title });
  await card("Incident Drill").getByRole("button", { name: "Assigned by HR" }).waitFor();
  await card("Leadership Essentials").getByRole("button", { name: "Self Enroll" }).click();
  await card("Leadership Essentials").getByRole("button", { name: "Enrolled" }).waitFor();

  await mine.getByRole("tab", { name: /^Certifications/ }).click();
  await mine.getByRole("button", { name: "Add certification" }).click();
  const cert = page.getByRole("dialog", { name: "Add certification" });
  await cert.getByLabel("Name *").fill("Fire Warden");
  await cert.getByLabel("Issuer").fill("Safety Council");
  await cert.getByLabel("Issued").fill(day(-300));
  await cert.getByLabel("Expires").fill(day(20));
  await cert.getByRole("button", { name: "Save" }).click();
  await cert.waitFor({ state: "detached" });
  await mine.getByTestId("cert-row").filter({ hasText: "Fire Warden" }).getByText("Expires in 20 days").waitFor();
  await mine.getByRole("tab", { name: "My Training" }).click();
  await training("Leadership Essentials").getByText("Not Started").waitFor();
  await shots(page, "my-learning");
});
