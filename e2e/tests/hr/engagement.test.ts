// Engagement in the real app: HR builds a survey with the four kinds of question and publishes it,
// launches a multiple-choice poll, announces to her department and rewards an employee; an employee
// answers the survey anonymously on his own My Engagement; HR, as an employee herself, answers it on My
// Engagement and votes two options in one vote, then reads the results and the engagement score.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { launchApp } from "../../lib/app.js";
import { useSignedInApp } from "../../lib/shared.js";
import { signIn } from "../../lib/signin.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const asHana = useSignedInApp(HANA);

interface Survey {
  id: string;
  title: string;
  questions: Array<{ id: string; type: string }>;
}

test("Engagement: HR publishes a survey, a poll, an announcement and a reward; answers arrive anonymously; results and the engagement score show", async () => {
  const page = (await asHana()).page;
  await openDirectory(page);
  await openTab(page, "Engagement");
  const tab = hub(page).getByTestId("engagement-tab");

  await tab.getByRole("button", { name: "New survey" }).click();
  const build = page.getByRole("dialog", { name: "Create survey" });
  await build.getByLabel("Title *").fill("Team pulse");
  await build.getByLabel("Type", { exact: true }).selectOption("pulse");
  await build.getByLabel("Question 1", { exact: true }).fill("How energised do you feel?");
  for (const [n, text, type] of [
    [2, "How likely are you to recommend the team?", "score"],
    [3, "Is the workload fair?", "choice"],
    [4, "What would help most?", "text"],
  ] as const) {
    await build.getByRole("button", { name: "+ Add question" }).click();
    await build.getByLabel(`Question ${n}`, { exact: true }).fill(text);
    await build.getByLabel(`Question ${n} type`).selectOption(type);
  }
  await build.getByLabel("Question 3 options").waitFor();
  assert.equal(await build.getByLabel("Question 3 options").inputValue(), "Yes, No");
  // A question left without text is not sent.
  await build.getByRole("button", { name: "+ Add question" }).click();
  await build.getByRole("button", { name: "Create" }).click();
  await build.waitFor({ state: "detached" });
  const row = tab.getByTestId("survey-row").filter({ hasText: "Team pulse" });
  await row.getByText("PULSE · anonymous · 0 responses").waitFor();
  await row.getByRole("button", { name: "Publish" }).click();
  await row.getByRole("button", { name: "Respond" }).waitFor();

  await tab.getByRole("button", { name: "New poll" }).click();
  const pollDialog = page.getByRole("dialog", { name: "New poll" });
  await pollDialog.getByLabel("Question *").fill("Which workshops should we run?");
  await pollDialog.getByLabel("Option 1").fill("Writing");
  await pollDialog.getByLabel("Option 2").fill("Public speaking");
  await pollDialog.getByRole("button", { name: "+ Option" }).click();
  await pollDialog.getByLabel("Option 3").fill("Negotiation");
  await pollDialog.getByLabel("Allow multiple choices").check();
  await pollDialog.getByRole("button", { name: "Launch poll" }).click();
  await pollDialog.waitFor({ state: "detached" });
  await tab.getByTestId("poll").filter({ hasText: "Which workshops should we run?" }).getByText("0 votes").waitFor();

  await tab.getByRole("button", { name: "Announce" }).click();
  const announce = page.getByRole("dialog", { name: "New announcement" });
  await announce.getByLabel("Title *").fill("People team lunch");
  await announce.getByLabel("Message *").fill("Friday at noon, on us.");
  await announce.getByLabel("Audience").selectOption("department");
  await announce.getByLabel("Department").selectOption({ label: "People" });
  await announce.getByRole("button", { name: "Publish" }).click();
  await announce.waitFor({ state: "detached" });
  await tab
    .getByTestId("announcement")
    .filter({ hasText: "People team lunch" })
    .getByText(/· Department$/)
    .waitFor();
  // Delivered to the department's members only.
  const samSees = (await apiAs(SAM, "GET", "/hrms/engagement/announcements")) as Array<{ title: string }>;
  assert.ok(!samSees.some((a) => a.title === "People team lunch"));

  await tab.getByRole("button", { name: "Give reward" }).click();
  const reward = page.getByRole("dialog", { name: "Give a reward" });
  await reward.getByLabel("Employee *").selectOption({ label: "Sam Ortiz" });
  await reward.getByLabel("Badge (e.g. star_performer)").fill("customer_hero");
  await reward.getByLabel("Reason *").fill("Rescued the launch demo.");
  assert.equal(await reward.getByLabel("Points").inputValue(), "50");
  await reward.getByRole("button", { name: "Give" }).click();
  await reward.waitFor({ state: "detached" });
  await tab.getByTestId("reward").filter({ hasText: "Rescued the launch demo." }).getByText("+50 pts").waitFor();
  // On the hub a click on an option is the vote.
  const lunch = tab.getByTestId("poll").filter({ hasText: "Which day suits the team lunch?" });
  await lunch.getByText("5 votes").waitFor();
  await lunch.getByRole("button", { name: /^Thursday/ }).click();
  await lunch.getByText("6 votes · you voted").waitFor();
  assert.equal(await lunch.getByRole("button", { name: /^Friday/ }).isDisabled(), true);
  await shots(page, "engagement-tab");

  // The other party: an employee, whose self-service role opens My Engagement, answers in his own app.
  const survey = ((await apiAs(SAM, "GET", "/hrms/engagement/surveys?self=true")) as Survey[]).find((s) => s.title === "Team pulse")!;
  assert.deepEqual(
    survey.questions.map((q) => q.type),
    ["rating", "score", "choice", "text"],
  );
  const sam = await launchApp();
  try {
    await signIn(sam.page, SAM);
    await sam.page.getByRole("button", { name: "My Engagement", exact: true }).first().click();
    const his = sam.page.locator('[data-testid="page"][data-view="my-engagement"]');
    await his.getByTestId("my-survey").filter({ hasText: "Team pulse" }).getByRole("button", { name: "Take survey" }).click({ timeout: 20_000 });
    const answer = sam.page.getByRole("dialog", { name: "Team pulse" });
    await answer.getByRole("group", { name: "How energised do you feel?" }).getByRole("button", { name: "4", exact: true }).click();
    await answer.getByRole("group", { name: "How likely are you to recommend the team?" }).getByRole("button", { name: "7", exact: true }).click();
    await answer.getByLabel("Is the workload fair?").selectOption("No");
    await answer.getByLabel("What would help most?").fill("Fewer meetings.");
    await answer.getByRole("button", { name: "Submit response" }).click();
    await answer.waitFor({ state: "detached" });
    await his.getByTestId("my-survey").filter({ hasText: "Team pulse" }).getByText("Completed").waitFor();
    await shots(sam.page, "my-engagement-employee");
  } finally {
    await sam.close();
  }
  await row.getByText("PULSE · anonymous · 1 responses").waitFor({ timeout: 20_000 });

  await page.getByRole("button", { name: "My Engagement", exact: true }).first().click();
  const mine = page.locator('[data-testid="page"][data-view="my-engagement"]');
  const card = mine.getByTestId("my-survey").filter({ hasText: "Team pulse" });
  await card.getByText("Awaiting response").waitFor({ timeout: 20_000 });
  await card.getByText("4 questions · Anonymous responses").waitFor();
  await card.getByRole("button", { name: "Take survey" }).click();
  const respond = page.getByRole("dialog", { name: "Team pulse" });
  await respond.getByText("Anonymous — your identity is not stored with the response.").waitFor();
  await respond.getByRole("group", { name: "How energised do you feel?" }).getByRole("button", { name: "4", exact: true }).click();
  await respond.getByRole("group", { name: "How likely are you to recommend the team?" }).getByRole("button", { name: "7", exact: true }).click();
  await respond.getByLabel("Is the workload fair?").selectOption("Yes");
  await respond.getByRole("button", { name: "Submit response" }).click();
  await respond.waitFor({ state: "detached" });
  await card.getByText("Completed").waitFor();
  await card.getByRole("button", { name: "Response submitted" }).waitFor();

  await mine.getByRole("tab", { name: "Polls" }).click();
  const poll = mine.getByTestId("my-poll").filter({ hasText: "Which workshops should we run?" });
  await poll.getByText("Select one or more options").waitFor();
  await poll.getByLabel("Writing").check();
  await poll.getByLabel("Negotiation").check();
  await poll.getByRole("button", { name: "Submit vote" }).click();
  await poll.getByText("Voted").waitFor();
  await poll.getByText("2 votes").waitFor();
  const stored = (
    (await apiAs(HANA, "GET", "/hrms/engagement/polls")) as Array<{ id: string; question: string; options: Array<{ text: string; votes: number }> }>
  ).find((p) => p.question === "Which workshops should we run?")!;
  // Both options went in one vote.
  assert.equal((await double.requests(`/hrms/engagement/polls/${stored.id}/votes`)).filter((r) => r.method === "POST").length, 1);
  assert.deepEqual(
    stored.options.map((o) => [o.text, o.votes]),
    [
      ["Writing", 1],
      ["Public speaking", 0],
      ["Negotiation", 1],
    ],
  );
  await mine.getByRole("tab", { name: "Announcements" }).click();
  await mine.getByTestId("announcement").filter({ hasText: "People team lunch" }).getByText("today · Your department").waitFor();
  assert.equal(await mine.getByTestId("announcement").filter({ hasText: "Engineering all-hands" }).count(), 0);
  await shots(page, "my-engagement");

  await page.evaluate(() => (window as unknown as { __corvantaTest: { openView(v: string): Promise<void> } }).__corvantaTest.openView("engagement"));
  const eng = page.locator('[data-testid="page"][data-view="engagement"]');
  // The latest survey is the pulse: rating 4 of 5 and score 7 of 10 make 75.
  await eng.getByTestId("card-score-value").getByText("75", { exact: true }).waitFor({ timeout: 20_000 });
  await eng.getByTestId("top-recognized").getByText("Sam Ortiz").waitFor();
  await shots(page, "engagement-overview");
  // Recognitions count in the chosen period: the quarter holds five, all time one more.
  await eng.getByTestId("card-recognitions-value").getByText("5", { exact: true }).waitFor();
  await eng.getByLabel("Period").selectOption("all");
  await eng.getByTestId("card-recognitions-value").getByText("6", { exact: true }).waitFor();
  await eng.getByRole("tab", { name: "Polls" }).click();
  const workshops = eng.getByTestId("poll").filter({ hasText: "Which workshops should we run?" });
  await workshops.getByText("Multiple choices allowed", { exact: false }).waitFor();
  await workshops.getByRole("button", { name: "Actions for Which workshops should we run?" }).click();
  await page.getByRole("menuitem", { name: "Close poll" }).click();
  await workshops.getByText("2 votes · Closed · Multiple choices allowed", { exact: false }).waitFor();
  await eng.getByRole("tab", { name: "Surveys" }).click();
  await eng.getByRole("button", { name: "Actions for Team pulse" }).click();
  await page.getByRole("menuitem", { name: "View results" }).click();
  const results = page.getByRole("dialog", { name: "Team pulse — results" });
  await results.getByText("Aggregated responses only.").waitFor();
  await results.getByText("2 responses").waitFor();
  const q = (text: string) => results.getByTestId("result-question").filter({ hasText: text });
  await q("How energised do you feel?").getByText("2 answers · avg 4.0").waitFor();
  await q("Is the workload fair?").getByText("Yes: 1").waitFor();
  await q("What would help most?").getByRole("listitem").filter({ hasText: "Fewer meetings." }).waitFor();
  await shots(page, "engagement-results");
  await page.keyboard.press("Escape");
  await results.waitFor({ state: "detached" });
  await eng.getByRole("button", { name: "Actions for Team pulse" }).click();
  await page.getByRole("menuitem", { name: "Close" }).click();
  await eng.getByTestId("survey-row").filter({ hasText: "Team pulse" }).getByTestId("status-badge").getByText("closed", { exact: true }).waitFor();
  const raw = JSON.stringify(await apiAs(HANA, "GET", `/hrms/engagement/surveys/${survey.id}/results`));
  for (const name of ["Sam", "Hana", "e-sam", "e-hr"]) assert.ok(!raw.includes(name), name);
});
