// Clearing the review queue and researching: an e-mail added, items resolved, skipped and
// disqualified with the chip counts falling; a batch of research and a report read.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asSales, growthApi, openGrowth, pace, SALES, shots } from "./support.js";
import type { Page } from "playwright-core";

useServiceDouble();
const app = useSignedInApp(SALES);
const openTotal = async () => (await growthApi("GET", "/review?pageSize=1")).total as number;
const allChip = (page: Page, n: number) => page.getByRole("button", { name: `All (${n})`, exact: true });

test("review actions lower the counts; batch research and a report", async () => {
  await asSales();
  await pace({ researchMs: 200 });
  const { page } = await app();
  await openGrowth(page, "Manual Review");
  let total = await openTotal();
  await allChip(page, total).waitFor();
  const noEmail = (await growthApi("GET", "/review?category=NO_EMAIL&pageSize=1")).openByCategory.NO_EMAIL as number;
  await page.getByRole("button", { name: `🔴 no email (${noEmail})` }).click();
  // The previous list stays on screen until the category's own page arrives.
  await until("only missing-email items listed", () =>
    page.locator('li[aria-label^="Review "]').evaluateAll((items) => items.length > 0 && items.every((li) => /no email/i.test(li.textContent ?? ""))),
  );
  const card = page
    .getByRole("listitem")
    .filter({ has: page.getByRole("button", { name: "Add email" }) })
    .first();
  const company = (await card.getByRole("button").first().textContent())!;
  await card.getByRole("button", { name: "Add email" }).click();
  const dialog = page.getByRole("dialog");
  assert.equal(await dialog.getByRole("heading").textContent(), `Add email — ${company}`);
  await dialog.getByLabel("Email").fill("nobody");
  assert.equal(await dialog.getByRole("button", { name: "Add email" }).isDisabled(), true, "an address needs an at-sign");
  await dialog.getByLabel("Email").fill("boss@example.test");
  await dialog.getByText(/^Will attach to: .+/).waitFor();
  await dialog.getByRole("button", { name: "Add email" }).click();
  await page.getByText("Email added").waitFor();
  await page.getByRole("button", { name: `🔴 no email (${noEmail - 1})` }).waitFor();
  await allChip(page, total - 1).waitFor();
  total -= 1;
  await allChip(page, total).click();

  for (const [action, toast] of [
    ["Resolve", "Resolved"],
    ["Skip", "Skipped"],
    ["Disqualify", "Disqualified"],
  ]) {
    await page.getByRole("listitem").getByRole("button", { name: action, exact: true }).first().click();
    await page.getByText(toast, { exact: true }).first().waitFor();
    const now = await until(`${action} lowers the open total`, async () => {
      const t = await openTotal();
      return t < total && t;
    });
    await allChip(page, now).waitFor();
    total = now;
  }
  await shots(page, "review");

  await openGrowth(page, "AI Research");
  const reports = page.getByRole("list", { name: "Research reports" }).getByRole("listitem");
  await reports.first().waitFor();
  const before = await reports.count();
  await page.getByRole("button", { name: "Research all qualified" }).click();
  const queued = Number((await page.getByText(/^Queued research for \d+ companies$/).textContent())!.match(/\d+/)![0]);
  assert.ok(queued > 0);
  await until("the new reports are listed", async () => (await reports.count()) === before + queued);
  await reports.first().click();
  const detail = page.getByTestId("research-detail");
  await detail.getByText("Model: mock-growth-1 · prompt v3 · confidence 72%").waitFor();
  await detail.getByText("Corvanta use cases").waitFor();
  const runs = page.getByRole("list", { name: "Recent AI runs" });
  await runs
    .getByText(/ · \$0\.0023$/)
    .first()
    .waitFor();
  await runs
    .getByText(/^\w+ · — · \d+\+\d+ tok$/)
    .first()
    .waitFor();
  await shots(page, "research");
});
