// The timesheet pages in the real app. HR reads the month as an attendance grid (leave, a holiday and
// overtime), a day in the side panel, switches to the week and saves the CSV through the Save dialog;
// at 1280 × 800 the grid scrolls inside its own section. Sam's locked week offers "Request to
// Unlock", then "Unlock Requested"; HR approves the request in the grid's queue; Sam's week unlocks,
// he logs an entry, edits it in its cell and switches billable off.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { atSize } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-hr-timesheets-")) + "/";
const asHana = useSignedInApp(HANA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
const asSam = useSignedInApp(SAM);

const view = (page: Page, name: string) => page.locator(`[data-testid="page"][data-view="${name}"]`);
async function open(page: Page, label: string, name: string) {
  await page.getByRole("button", { name: label, exact: true }).first().click();
  await view(page, name).waitFor({ timeout: 20_000 });
}

/** A day on the organisation's calendar (Berlin), `n` days from today. */
function day(n: number): string {
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin", year: "numeric", month: "2-digit", day: "2-digit" }).format(new Date());
  return new Date(Date.parse(`${today}T12:00:00Z`) + n * 86_400_000).toISOString().slice(0, 10);
}
function monday(): string {
  const t = Date.parse(`${day(0)}T12:00:00Z`);
  return new Date(t - ((new Date(t).getUTCDay() + 6) % 7) * 86_400_000).toISOString().slice(0, 10);
}
const plus = (d: string, n: number) => new Date(Date.parse(`${d}T12:00:00Z`) + n * 86_400_000).toISOString().slice(0, 10);

test("the month's grid with leave, a holiday and overtime, a day in the panel, the week and the export", async () => {
  const { page } = await asHana();
  await open(page, "All Timesheets", "timesheets");
  const v = view(page, "timesheets");
  const grid = v.getByTestId("timesheet-grid");
  await grid.locator('[data-kind="overtime"]').first().waitFor();
  await v.getByTestId("card-overtime").waitFor();

  // Tara is on approved leave today.
  await v.getByLabel("Search employee").fill("Tara");
  await grid.locator(`[data-testid="grid-row"][data-employee="Tara Byrne"] [data-day="${day(0)}"][data-kind="leave"]`).waitFor();

  // The company offsite twelve days ago, before Mateo joined: a holiday in his row.
  const offsite = day(-12);
  if (offsite.slice(0, 7) !== day(0).slice(0, 7)) await v.getByRole("button", { name: "Previous period" }).click();
  await v.getByLabel("Search employee").fill("Mateo");
  const cell = grid.locator(`[data-testid="grid-row"][data-employee="Mateo Silva"] [data-day="${offsite}"]`);
  await cell.and(page.locator('[data-kind="holiday"]')).waitFor();
  await cell.click();
  const panel = v.getByTestId("grid-panel");
  await panel.getByText("Holiday — Company Offsite").waitFor();
  // The day view moves within the period.
  const step = plus(offsite, 1).slice(0, 7) === offsite.slice(0, 7) ? 1 : -1;
  await panel.getByRole("button", { name: step > 0 ? "Next day" : "Previous day" }).click();
  const long = new Date(`${plus(offsite, step)}T12:00:00Z`).toLocaleDateString("en-US", {
    weekday: "long",
    day: "numeric",
    month: "long",
    year: "numeric",
    timeZone: "UTC",
  });
  await panel.getByTestId("day-view-date").getByText(long, { exact: true }).waitFor();
  await panel.getByRole("tab", { name: "Summary" }).click();
  await panel.getByText("Hours in period").waitFor();
  await shots(page, "hr-timesheet-grid");

  await v.getByRole("button", { name: "week", exact: true }).click();
  await v
    .getByTestId("period-label")
    .getByText(`${monday()} – ${plus(monday(), 6)}`)
    .waitFor();
  await v.getByLabel("Search employee").fill("");
  await grid.getByTestId("grid-row").first().waitFor();
  await v.getByRole("button", { name: "Export" }).click();
  const name = `timesheets-${monday()}-to-${plus(monday(), 6)}.csv`;
  const csv = await until(name, () => {
    try {
      return readFileSync(join(saveDir, name), "utf8");
    } catch {
      return undefined;
    }
  });
  const header = csv.split("\n")[0]!;
  assert.equal(header, ['"Employee"', '"Department"', ...[0, 1, 2, 3, 4, 5, 6].map((i) => `"${plus(monday(), i)}"`), '"Total (min)"'].join(","));

  await v.getByRole("button", { name: "month", exact: true }).click();
  await atSize(page, 1280, 800, async () => {
    const scroller = v.getByTestId("grid-scroller");
    await until("the grid to scroll inside its section", () =>
      scroller.evaluate((el) => {
        const page = el.closest('[data-testid="page"]')!;
        return el.scrollWidth > el.clientWidth && page.scrollWidth <= page.clientWidth;
      }),
    );
  });
});

test("a locked week asks to unlock; HR approves; the entry is logged, edited in its cell and made non-billable", async () => {
  const sam = (await asSam()).page;
  await open(sam, "My Timesheet", "my-timesheet");
  const mine = view(sam, "my-timesheet");
  await mine.getByText("No time logged this week — entry is locked until HR approves access.").waitFor();
  await mine.getByRole("button", { name: "Request to Unlock" }).click();
  const ask = sam.getByRole("dialog", { name: "Request to Unlock Time Entry" });
  await ask.getByLabel("Reason").fill("Client workshop week");
  await ask.getByRole("button", { name: "Send Request" }).click();
  await ask.waitFor({ state: "detached" });
  await mine.getByRole("button", { name: "Unlock Requested" }).and(sam.locator(":disabled")).waitFor();

  const hana = (await asHana()).page;
  await open(hana, "All Timesheets", "timesheets");
  const v = view(hana, "timesheets");
  await v.getByRole("tab", { name: /^Approvals/ }).click();
  const request = v.getByTestId("access-request-row").filter({ hasText: "Client workshop week" });
  await request.getByText(`${monday()} – ${plus(monday(), 6)}`).waitFor();
  await request.getByRole("button", { name: "Approve" }).click();
  await request.waitFor({ state: "detached" });

  await sam.reload();
  await sam.getByTestId("layout").waitFor({ timeout: 20_000 });
  await open(sam, "My Timesheet", "my-timesheet");
  await mine.getByRole("button", { name: "Add Entry" }).click();
  const add = sam.getByRole("dialog", { name: "Add Time Entry" });
  await add.getByLabel("Label *").fill("Workshop prep");
  await add.getByLabel("Hours").fill("2");
  await add.getByLabel("Minutes").fill("30");
  await add.getByRole("button", { name: "Save Entry" }).click();
  await add.waitFor({ state: "detached" });
  const entry = mine.getByTestId("task-row").filter({ hasText: "Workshop prep" }).getByTestId("entry-cell");
  await entry.getByText("2h 30m").waitFor();
  await mine.getByTestId("card-billable").getByText("100% of total").waitFor();

  await entry.click();
  const editor = sam.getByRole("dialog", { name: /^Workshop prep — / });
  await editor.getByLabel("Hours").fill("3");
  await editor.getByRole("button", { name: "Save" }).click();
  await mine.getByTestId("task-row").filter({ hasText: "Workshop prep" }).getByTestId("entry-cell").getByText("3h").waitFor();
  await editor.getByLabel("Billable").uncheck();
  await mine.getByTestId("card-billable").getByText("0% of total").waitFor();
  const patches = (await double.requests()).filter((r) => r.method === "PATCH" && r.path.startsWith("/time-entries/")).map((r) => r.status);
  assert.deepEqual(patches, [200, 200]);
  await shots(sam, "my-timesheet");
});
