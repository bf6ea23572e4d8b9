// The member and recruiter homes in the real app against the double, each with its seeded figures
// (the administration home and the widget grid have suites of their own).
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { shots, text, view } from "./helpers.js";

useServiceDouble();

// A birthday's "Message" opens the direct conversation with that colleague.
const messageBirthday = async (page: Page) => {
  await page.getByTestId("birthdays").getByText("Today 🎂").waitFor({ timeout: 10_000 });
  await page.getByTestId("birthdays").getByRole("button", { name: "Message" }).first().click();
  await view(page, "dm").waitFor({ timeout: 10_000 });
  assert.deepEqual(
    (await double.requests("/channels/direct")).map((r) => r.status < 300),
    [true],
  );
};

const cases: Array<[string, string, Array<[string, string]>, string[], ((page: Page) => Promise<void>)?]> = [
  [
    "milo@corvanta.test",
    "member",
    [
      ["fig-my-tasks-value", "3"],
      ["fig-active-projects-value", "2"],
      ["fig-team-members-value", "12"],
    ],
    // Apollo Launch has Ada, Mira and Milo: the project row counts the members the service lists.
    ["Apollo launch plan was completed", "Review the roadmap", "3 members · In Progress"],
    messageBirthday,
  ],
  [
    "rhea@corvanta.test",
    "recruiter",
    [
      ["fig-total-assigned-value", "3"],
      ["fig-feedback-submitted-value", "2"],
      ["fig-average-rating-value", "3.5 / 5"],
    ],
    ["Omar Haddad", "Technical Knowledge", "Ben Holt"],
  ],
];
for (const [email, kind, figures, seen, then] of cases) {
  test(`${email} gets the ${kind} home with its seeded figures`, async () => {
    const { page } = await launchApp();
    await signIn(page, email);
    await page.locator(`[data-view="home"][data-home="${kind}"]`).waitFor({ timeout: 20_000 });
    for (const [id, want] of figures) {
      await page.getByTestId(id).filter({ hasText: want }).waitFor({ timeout: 10_000 });
      assert.equal(await text(page, id), want, `${email} ${id}`);
    }
    for (const s of seen) await page.getByText(s).first().waitFor({ timeout: 10_000 });
    await shots(page, `home-${kind}`);
    await then?.(page);
  });
}
