// Each role's home in the real app against the double: its seeded figures, and a failing card
// that leaves the others standing.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { double, useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { shots, watch } from "./helpers.js";

useServiceDouble();

const text = async (page: import("playwright-core").Page, id: string) => (await page.getByTestId(id).textContent())?.trim();

const cases: Array<[string, string, Array<[string, string]>, string]> = [
    ["ada@corvanta.test", "admin", [["fig-total-users-value", "9"], ["fig-open-tickets-value", "3"], ["fig-total-assets-value", "4"]], "created a user account for Milo Fischer"],
    ["milo@corvanta.test", "member", [["fig-my-tasks-value", "3"], ["fig-active-projects-value", "2"], ["fig-team-members-value", "9"]], "Apollo"],
    ["rhea@corvanta.test", "recruiter", [["fig-total-assigned-value", "3"], ["fig-pending-feedback-value", "1"]], "Omar Haddad"],
    ["eli@corvanta.test", "grid", [], "Apollo"],
];
for (const [email, kind, figures, seen] of cases) {
  test(`${email} gets the ${kind} home with its seeded figures`, async () => {
    const app = await launchApp();
    const faults = watch(app.page);
    await signIn(app.page, email);
    await app.page.locator(`[data-view="home"][data-home="${kind}"]`).waitFor({ timeout: 20_000 });
    for (const [id, want] of figures) {
      await app.page.getByTestId(id).filter({ hasText: want }).waitFor({ timeout: 10_000 });
      assert.equal(await text(app.page, id), want, `${email} ${id}`);
    }
    await app.page.getByText(seen).first().waitFor({ timeout: 10_000 });
    await app.page.getByTestId("brief-points").or(app.page.getByTestId("widget-daily-brief")).first().getByText("Apollo launch plan was completed").waitFor({ timeout: 10_000 });
    await shots(app.page, `home-${kind}`);
    assert.deepEqual(faults, [], email);
  });
}

test("a failing todos request shows that card's error while the others render", async () => {
  await double.fault({ path: "/todos", method: "GET", kind: "status", status: 500, body: { message: "boom" } });
  const app = await launchApp();
  const faults = watch(app.page);
  await signIn(app.page, "ada@corvanta.test");
  await app.page.getByTestId("my-todos").getByText("Couldn't load your todos.").waitFor({ timeout: 30_000 });
  assert.equal(await text(app.page, "fig-total-assets-value"), "4");
  await app.page.getByTestId("ring-tickets").waitFor();
  assert.deepEqual(faults, []);
});

test("check in, take lunch, clear it, check out: done for today", async () => {
  const app = await launchApp();
  const { page } = app;
  const faults = watch(page);
  await signIn(page, "ada@corvanta.test");
  const card = page.getByTestId("check-in");
  await card.getByRole("button", { name: "Check in" }).click();
  await card.getByRole("button", { name: "Check out" }).waitFor({ timeout: 10_000 });
  await card.getByRole("button", { name: "Lunch" }).click();
  await card.getByTestId("attendance-status").getByText("Lunch").waitFor({ timeout: 10_000 });
  await card.getByRole("button", { name: "Lunch" }).click();
  await card.getByTestId("attendance-status").getByText("present").waitFor({ timeout: 10_000 });
  assert.notEqual(await text(page, "checked-in"), "—");
  await card.getByRole("button", { name: "Check out" }).click();
  await card.getByText("Done for today").waitFor({ timeout: 10_000 });
  assert.notEqual(await text(page, "checked-out"), "—");
  await shots(page, "check-in-done");
  assert.deepEqual(faults, []);
});
