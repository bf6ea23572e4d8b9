// The assistant in the real app: progressive answers with sources, a failing question, saved
// answers across a restart, a task from an answer, and the action dialog driven by the event.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { control, shots, view, watch } from "./helpers.js";

useServiceDouble();

const openAi = async (page: import("playwright-core").Page) => {
  await page.evaluate(() => (window as any).__corvantaTest?.setActiveView?.("ai"));
  if (!(await view(page, "ai").count())) await page.getByRole("button", { name: "Ask follow-up" }).or(page.getByText("A more productive workspace")).first().click();
  await view(page, "ai").waitFor({ timeout: 10_000 });
};

test("an answer is revealed progressively with its sources; a failing question says sorry; a saved answer survives a restart; a task reaches the double", async () => {
  await control("POST", "/__control/ai", { ask: { longAnswer: true } });
  let app = await launchApp();
  const home = app.home;
  let faults = watch(app.page);
  await signIn(app.page, "ada@corvanta.test");
  await openAi(app.page);
  await app.page.getByTestId("ai-input").fill("How is Apollo?");
  await app.page.getByTestId("ai-input").press("Enter");
  const answer = app.page.getByTestId("ai-answer").first();
  await app.page.getByTestId("ai-sources").first().waitFor({ timeout: 15_000 }).catch(async (e) => {
    await app.page.screenshot({ path: "/work/shots/home/debug-ai.png" });
    throw new Error(String(e) + "\n" + faults.join("\n"));
  });
  await app.page.getByTestId("ai-sources").getByText("Apollo").waitFor({ timeout: 10_000 });
  // Seen part-way, then whole.
  const partial = (await answer.textContent())!.length;
  assert.ok(partial < 8000, `revealed ${partial} at once`);
  let shown = 0;
  for (let i = 0; i < 100 && shown < 8000; i++) {
    shown = (await answer.textContent())?.length ?? 0;
    if (shown < 8000) await app.page.waitForTimeout(100);
  }
  assert.equal(shown, 8000);

  await control("POST", "/__control/ai", { ask: { longAnswer: false, fail: true } });
  await app.page.getByTestId("ai-input").fill("And now?");
  await app.page.getByTestId("ai-input").press("Enter");
  await app.page.getByText(/^Sorry — /).waitFor({ timeout: 10_000 });

  await control("POST", "/__control/ai", { ask: { fail: false } });
  await app.page.getByRole("button", { name: "Summarize what changed today." }).count();
  await app.page.getByTestId("ai-input").fill("Summary please");
  await app.page.getByTestId("ai-input").press("Enter");
  const last = app.page.getByTestId("ai-assistant").last();
  await last.getByText("Summary please").waitFor({ timeout: 10_000 });
  await app.page.waitForTimeout(2500);
  await last.getByRole("button", { name: "Save response" }).click();
  await last.locator('[aria-label="Save response"][aria-pressed="true"]').waitFor();
  await last.getByRole("button", { name: "Create task from response" }).click();
  await app.page.getByTestId("task-confirm").waitFor();
  await app.page.getByRole("button", { name: "Confirm" }).click();
  await app.page.getByTestId("task-confirm").waitFor({ state: "detached", timeout: 10_000 });
  const tasks = (await control("GET", "/__control/requests?path=/tasks")) as Array<{ method: string; status: number }>;
  assert.ok(tasks.some((r) => r.method === "POST" && r.status === 201), JSON.stringify(tasks));
  await shots(app.page, "ai");
  assert.deepEqual(faults, []);
  await app.page.waitForTimeout(600);
  await app.close();

  // Same home, new start (and a new origin port): the saved answer is still saved.
  app = await launchApp({ home });
  faults = watch(app.page);
  await app.page.getByTestId("layout").waitFor({ timeout: 20_000 });
  await openAi(app.page);
  await app.page.getByTestId("ai-input").fill("Summary please");
  await app.page.getByTestId("ai-input").press("Enter");
  const again = app.page.getByTestId("ai-assistant").last();
  await again.getByText("Summary please").waitFor({ timeout: 10_000 });
  await app.page.waitForTimeout(2500);
  await again.locator('[aria-label="Save response"][aria-pressed="true"]').waitFor({ timeout: 10_000 });
  assert.deepEqual(faults, []);
});

test("the action event opens the dialog with its filter; edits reach the double on Confirm; Decline empties and closes it", async () => {
  const app = await launchApp();
  const { page } = app;
  const faults = watch(page);
  await signIn(page, "ada@corvanta.test");
  const seed = await control("GET", "/__control/seed");
  const ada = seed.users.find((u: { email: string }) => u.email === "ada@corvanta.test").id;
  const milo = seed.users.find((u: { email: string }) => u.email === "milo@corvanta.test").id;
  // Wait for the realtime room, then ask.
  for (let i = 0; i < 100; i++) {
    const clients = (await control("GET", "/__control/realtime/clients")) as Array<{ userId: string }>;
    if (clients.some((c) => c.userId === ada)) break;
    await page.waitForTimeout(100);
  }
  await control("POST", "/__control/ai/actions", { id: "act-e2e", userId: ada, actionType: "send_meeting_summary_email", payload: { title: "Launch review", subject: "", summary: "Ship Friday.", participantIds: [ada, milo], guests: [{ name: "", email: "g@example.com" }] } });
  const dialog = page.getByTestId("ai-action-dialog");
  await dialog.waitFor({ timeout: 10_000 });
  await page.getByRole("heading", { name: "send meeting summary email" }).waitFor();
  await dialog.getByText("Guest <g@example.com>").waitFor();
  await dialog.getByLabel("To").selectOption(milo);
  await dialog.getByLabel("Subject").fill("Launch minutes");
  await dialog.getByLabel("Body").fill("Edited body");
  await shots(page, "ai-action-dialog");
  await dialog.getByRole("button", { name: "Confirm" }).click();
  await dialog.getByRole("button", { name: "Show all" }).click({ timeout: 10_000 });
  const decisions = (await control("GET", "/__control/ai/decisions")) as Array<{ id: string; edits: unknown }>;
  assert.deepEqual(decisions.find((d) => d.id === "act-e2e")?.edits, { summary: "Edited body", subject: "Launch minutes", to: [milo], cc: [ada] });
  // Decline what is left; the dialog closes once nothing is pending.
  for (let i = 0; i < 5 && (await dialog.count()); i++) {
    await dialog.getByRole("button", { name: "Decline" }).click().catch(() => undefined);
    await page.waitForTimeout(500);
  }
  await dialog.waitFor({ state: "detached", timeout: 10_000 });
  assert.deepEqual(faults, []);
});
