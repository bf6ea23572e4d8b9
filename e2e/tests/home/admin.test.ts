// The administration home in the real app: its figures, what needs attention, the activity feed,
// a failing card beside working ones, and the check-in card's whole day.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { shots, text } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

test("the administration home shows its seeded figures, attention list and activity", async () => {
  const { page } = await signedIn();
  await page.locator('[data-view="home"][data-home="admin"]').waitFor({ timeout: 20_000 });
  for (const [id, want] of [
    ["fig-total-users-value", "12"],
    ["fig-open-tickets-value", "3"],
    ["fig-total-assets-value", "4"],
  ] as const) {
    await page.getByTestId(id).filter({ hasText: want }).waitFor({ timeout: 10_000 });
  }
  const attention = page.getByTestId("needs-attention");
  for (const line of [
    "1 critical ticket overdue",
    "11 users awaiting asset assignment",
    "2 onboardings not started",
    "1 asset under maintenance",
    "2 unread notifications",
  ]) {
    await attention.getByText(line).waitFor({ timeout: 10_000 });
  }
  await page.getByTestId("recent-activity").getByText("Ada Lindqvist created a user account for Milo Fischer").waitFor({ timeout: 10_000 });
  const brief = page.getByTestId("daily-brief");
  await brief.getByTestId("brief-points").getByText("Apollo launch plan was completed").waitFor({ timeout: 10_000 });
  await shots(page, "home-admin");
  // The details group the same items by section, in place of the points: each bullet once.
  await brief.getByRole("button", { name: "View Details" }).click();
  await brief.getByTestId("brief-details").getByText("Highlights").waitFor();
  assert.equal(await brief.getByText("Apollo launch plan was completed").count(), 1);
  await shots(page, "home-admin-brief-details");
  await brief.getByRole("button", { name: "Hide Details" }).click();
  await brief.getByTestId("brief-points").waitFor();
});

test("a failing todos request shows that card's error while the others render", async () => {
  await double.fault({ path: "/todos", method: "GET", kind: "status", status: 500, body: { message: "boom" } });
  const { page } = await signedIn();
  await page.getByTestId("my-todos").getByText("Couldn't load your todos.").waitFor({ timeout: 30_000 });
  await page.getByTestId("fig-total-assets-value").filter({ hasText: "4" }).waitFor();
  await page.getByTestId("ring-tickets").waitFor();
  await page.getByTestId("check-in").getByRole("button", { name: "Check in" }).waitFor();
});

test("check in, take lunch, clear it, check out: done for today", async () => {
  const { page } = await signedIn();
  const card = page.getByTestId("check-in");
  await card.getByRole("button", { name: "Check in" }).click();
  await card.getByRole("button", { name: "Check out" }).waitFor({ timeout: 10_000 });
  await card.getByRole("button", { name: "Lunch" }).click();
  await card.getByTestId("attendance-status").getByText("Lunch").waitFor({ timeout: 10_000 });
  await card.getByRole("button", { name: "Lunch" }).click();
  // Back at work: the day's status, late once the check-in came after 09:30 on the organisation's clock.
  await card
    .getByTestId("attendance-status")
    .getByText(/^(present|late)$/)
    .waitFor({ timeout: 10_000 });
  assert.notEqual(await text(page, "checked-in"), "—");
  await card.getByRole("button", { name: "Check out" }).click();
  await card.getByText("Done for today").waitFor({ timeout: 10_000 });
  assert.notEqual(await text(page, "checked-out"), "—");
  await shots(page, "check-in-done");
});
