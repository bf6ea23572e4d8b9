// The assistant in the real app: progressive answers with sources, a failing question, saved
// answers across a restart, a task from an answer, and the action dialog driven by the event.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { control, shots, view } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

const openAi = async (page: Page) => {
  await page.getByText("A more productive workspace").click({ timeout: 20_000 });
  await view(page, "ai").waitFor({ timeout: 10_000 });
};
const ask = async (page: Page, q: string) => {
  await page.getByTestId("ai-input").fill(q);
  await page.getByTestId("ai-input").press("Enter");
};
/** The last answer, once its whole text is shown. */
const answered = async (page: Page, ending: string) => {
  const last = page.getByTestId("ai-assistant").last();
  await until("the whole answer", async () => (await last.getByTestId("ai-answer").textContent())?.endsWith(ending));
  return last;
};

test("an answer is revealed progressively with its sources; a failing question says sorry; a saved answer survives a restart; a task reaches the double", async () => {
  await control("POST", "/__control/ai", { ask: { longAnswer: true } });
  let app = await signedIn();
  await openAi(app.page);
  await ask(app.page, "How is Apollo?");
  const answer = app.page.getByTestId("ai-answer").first();
  await app.page.getByTestId("ai-sources").getByText("Apollo").waitFor({ timeout: 15_000 });
  // Seen part-way (a multiple of the 100-character step), then whole.
  const partial = (await answer.textContent())!.length;
  assert.ok(partial < 8000 && partial % 100 === 0, `revealed ${partial} at once`);
  await until("8,000 characters shown", async () => (await answer.textContent())?.length === 8000);

  await control("POST", "/__control/ai", { ask: { longAnswer: false, fail: true } });
  await ask(app.page, "And now?");
  await app.page.getByText(/^Sorry — /).waitFor({ timeout: 10_000 });

  await control("POST", "/__control/ai", { ask: { fail: false } });
  await ask(app.page, "Summary please");
  const last = await answered(app.page, "example.com/apollo.");
  // Shown as text: the markup in the answer is not rendered and its link is not live.
  assert.match((await last.getByTestId("ai-answer").textContent())!, /<b>Apollo<\/b>/);
  assert.equal(await last.locator("a, b").count(), 0);
  await last.getByRole("button", { name: "Save response" }).click();
  await last.locator('[aria-label="Save response"][aria-pressed="true"]').waitFor();
  await last.getByRole("button", { name: "Create task from response" }).click();
  await app.page.getByTestId("task-confirm").waitFor();
  await app.page.getByRole("button", { name: "Confirm" }).click();
  await app.page.getByTestId("task-confirm").waitFor({ state: "detached", timeout: 10_000 });
  const tasks = (await control("GET", "/__control/requests?path=/tasks")) as Array<{ method: string; status: number }>;
  assert.ok(
    tasks.some((r) => r.method === "POST" && r.status === 201),
    JSON.stringify(tasks),
  );
  await shots(app.page, "ai");
  await app.close();

  // Same home, new start (and a new origin port): the saved answer is still saved.
  app = await signedIn();
  await openAi(app.page);
  await ask(app.page, "Summary please");
  const again = await answered(app.page, "example.com/apollo.");
  await again.locator('[aria-label="Save response"][aria-pressed="true"]').waitFor({ timeout: 10_000 });
});

test("the action event opens the dialog with its filter; edits reach the double on Confirm; Decline empties and closes it", async () => {
  const { page } = await signedIn();
  const seed = await control("GET", "/__control/seed");
  const ada = seed.users.find((u: { email: string }) => u.email === "ada@corvanta.test").id;
  const milo = seed.users.find((u: { email: string }) => u.email === "milo@corvanta.test").id;
  await control("POST", "/__control/ai/actions", {
    id: "act-e2e",
    userId: ada,
    actionType: "send_meeting_summary_email",
    payload: { title: "Launch review", subject: "", summary: "Ship Friday.", participantIds: [ada, milo], guests: [{ name: "", email: "g@example.com" }] },
  });
  // The page's socket may still be joining its room after the reload: say it again until heard.
  const dialog = page.getByTestId("ai-action-dialog");
  await until("the dialog opened by the event", async () => {
    if (await dialog.isVisible()) return true;
    await control("POST", "/__control/realtime/emit", {
      event: "ai.action.requested",
      payload: { id: "act-e2e", actionType: "send_meeting_summary_email" },
      room: "user:" + ada,
    });
    return dialog.waitFor({ timeout: 1_000 }).then(
      () => true,
      () => false,
    );
  });
  await page.getByRole("heading", { name: "send meeting summary email" }).waitFor();
  await dialog.getByText("Guest <g@example.com>").waitFor();
  await dialog.getByLabel("To").selectOption(milo);
  await dialog.getByLabel("Subject").fill("Launch minutes");
  await dialog.getByLabel("Body").fill("Edited body");
  await shots(page, "ai-action-dialog");
  await dialog.getByRole("button", { name: "Confirm" }).click();
  await until("the confirmation", async () => ((await control("GET", "/__control/ai/decisions")) as Array<{ id: string }>).some((d) => d.id === "act-e2e"));
  const decisions = (await control("GET", "/__control/ai/decisions")) as Array<{ id: string; edits: unknown }>;
  assert.deepEqual(decisions.find((d) => d.id === "act-e2e")?.edits, { summary: "Edited body", subject: "Launch minutes", to: [milo], cc: [ada] });
  // The seeded meeting summary is the next of that type; then show all and decline what is left.
  await dialog.getByText("Weekly sync").waitFor({ timeout: 10_000 });
  await dialog.getByRole("button", { name: "Show all" }).click();
  for (const title of ["Follow up on the roadmap", "Weekly sync"]) {
    await dialog.getByTestId("ai-action-title").getByText(title).waitFor({ timeout: 10_000 });
    await dialog.getByRole("button", { name: "Decline" }).click();
  }
  await dialog.waitFor({ state: "detached", timeout: 10_000 });
  const declined = ((await control("GET", "/__control/ai/decisions")) as Array<{ decision: string }>).filter((d) => d.decision === "decline");
  assert.equal(declined.length, 2);
});
