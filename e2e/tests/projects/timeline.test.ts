// The seeded timeline in the real app: bars, a milestone diamond, the unscheduled group,
// dependency arrows, ISO week labels in Week mode, and "Export" writing the CSV through the host's
// Save dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { control, useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { APOLLO, SHOTS, apiAs } from "./support.js";

useServiceDouble();

test("the seeded timeline draws and exports", async () => {
  const dir = mkdtempSync(join(tmpdir(), "corvanta-timeline-")) + "/";
  // A title a spreadsheet would run as a formula.
  await apiAs("ada@corvanta.test", "POST", "/tasks", { projectId: APOLLO, title: '=HYPERLINK("http://x.test")' });
  const { page } = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: dir } });
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Timeline" }).first().click();
  const chart = page.getByRole("img", { name: "Gantt chart" });
  await chart.locator('[data-kind="bar"]').first().waitFor();
  // Apollo: Design sign-off has only a due date (a diamond); two seeded dependencies draw arrows.
  assert.ok((await chart.locator('[data-kind="milestone"]').count()) >= 1);
  await chart.locator('[data-kind="dependency"]').nth(1).waitFor();
  await page.getByText("Unscheduled").waitFor();
  await page.screenshot({ path: `${SHOTS}/timeline-light.png` });

  await page.getByRole("button", { name: "Week", exact: true }).click();
  await chart
    .locator("text", { hasText: /^W\d+$/ })
    .first()
    .waitFor();
  // Every bar shows its whole title, inside or beside it, or a start cut with "…"; its tooltip holds the whole.
  const labels = await chart
    .locator('[data-kind="bar"]')
    .evaluateAll((bars) => bars.map((b) => [b.querySelector("title")?.textContent ?? "", b.querySelector('[data-kind="bar-label"]')?.textContent ?? ""]));
  assert.ok(labels.length >= 4, JSON.stringify(labels));
  for (const [whole, shown] of labels) assert.ok(shown === whole || (shown.endsWith("…") && whole.startsWith(shown.slice(0, -1))), `${whole}: ${shown}`);
  assert.ok(
    labels.some(([whole, shown]) => whole === "Billing hook" && shown === whole),
    JSON.stringify(labels),
  );
  await page.screenshot({ path: `${SHOTS}/timeline-week-light.png` });

  await page.getByRole("button", { name: "Export" }).click();
  const file = join(dir, "apollo-launch-timeline.csv");
  await until("the exported file", () => existsSync(file));
  const csv = readFileSync(file, "utf8").split("\n");
  assert.equal(csv[0], "Task,Status,Priority,Assignee,Start,Due");
  assert.ok(
    csv.some((l) => l.startsWith('"Wireframes",done,high,"Ada Lindqvist",')),
    csv.join("\n"),
  );
  assert.ok(csv.includes(`"'=HYPERLINK(""http://x.test"")",todo,medium,"",,`), csv.join("\n"));

  await page.evaluate(() => document.documentElement.classList.add("dark"));
  await page.screenshot({ path: `${SHOTS}/timeline-dark.png` });
});

test("a long project's timeline draws the rows scrolled into view", async () => {
  await control("POST", "/__control/projects/bench", { name: "Long project", count: 300 });
  const { page } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Timeline" }).first().click();
  await page.getByLabel("Select project").selectOption({ label: "Long project" });
  const chart = page.getByRole("img", { name: "Gantt chart" });
  const titles = () => chart.locator('[data-kind="bar"]').evaluateAll((bars) => bars.map((b) => b.getAttribute("aria-label") ?? ""));
  await chart.locator('[data-kind="bar"]', { hasText: "Bench task" }).first().waitFor();
  const top = await titles();
  assert.ok(top.length > 0 && top.length < 300, `${top.length} bars at the top`);
  await page.getByTestId("gantt").evaluate((el) => (el.scrollTop = el.scrollHeight));
  await until("other rows drawn at the bottom", async () => {
    const bottom = await titles();
    return bottom.length > 0 && bottom.length < 300 && bottom.every((t) => !top.includes(t));
  });
  // Zoomed in to weeks of wide days, only the week ticks near the scrolled-to part are drawn.
  await page.getByRole("button", { name: "Week", exact: true }).click();
  for (let i = 0; i < 10; i++) await page.getByRole("button", { name: "Zoom in" }).click();
  const weeks = () => chart.locator("text", { hasText: /^W\d+$/ }).allTextContents();
  await page.getByTestId("gantt").evaluate((el) => (el.scrollLeft = 0));
  await until("the first weeks drawn", async () => (await weeks()).length > 0);
  const first = await weeks();
  await page.getByTestId("gantt").evaluate((el) => (el.scrollLeft = el.scrollWidth));
  await until("the last weeks drawn in place of the first", async () => {
    const last = await weeks();
    return last.length > 0 && !last.includes(first[0]!) && !first.includes(last.at(-1)!);
  });
  // The label column stays at the box's left edge, however far the chart is scrolled.
  await page.getByTestId("gantt").evaluate((el) => (el.scrollTop = 0));
  const box = (await page.getByTestId("gantt").boundingBox())!;
  const label = (await page
    .getByTestId("gantt")
    .getByText(/^\d+ tasks$/)
    .first()
    .boundingBox())!;
  assert.ok(label.x >= box.x && label.x + label.width <= box.x + 240, JSON.stringify({ box, label }));
});
