// The content calendar and analytics in the real app against the double: posts placed by the
// organisation's day and hour, the month's overflow, the export through the Save dialog, and the
// analytics charts over 90 days.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { control, DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { launchApp, type RunningApp } from "../../lib/app.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";

useServiceDouble();

const SOFIA = "sofia@corvanta.test";
const NORTHWIND = "000000a1-0000-4000-8000-000000000002";
const ZONE = "America/New_York";

async function shots(page: Page, name: string): Promise<void> {
  const dir = process.env.SOCIAL_SHOTS_DIR;
  if (!dir) return;
  for (const dark of [false, true]) {
    await page.evaluate((d) => document.documentElement.classList.toggle("dark", d), dark);
    await page.screenshot({ path: `${dir}/${name}-${dark ? "dark" : "light"}.png` });
  }
  await page.evaluate(() => document.documentElement.classList.remove("dark"));
}

async function openSection(page: Page, label: string): Promise<void> {
  if (!(await page.locator('[data-testid="page"][data-view="social"]').isVisible())) await page.getByRole("button", { name: "Social", exact: true }).click();
  await page.getByRole("navigation", { name: "Social sections" }).getByRole("button", { name: label, exact: true }).click();
}

async function signedIn(email: string, opts: Parameters<typeof launchApp>[0] = {}): Promise<RunningApp> {
  const app = await launchApp(opts);
  await signIn(app.page, email);
  return app;
}

async function api(method: string, path: string, body?: unknown) {
  const login = await control("POST", "/auth/login", { email: SOFIA, password: "Corvanta-Demo-2024" });
  const res = await fetch(DOUBLE_URL + path, {
    method,
    headers: { authorization: `Bearer ${login.tokens.accessToken}`, "x-organisation-id": NORTHWIND, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return res.status === 204 ? undefined : res.json();
}

/** Today's wall-clock time hh:mm in New York as an instant. */
function newYorkToday(hh: number, mm: number): string {
  const parts = Object.fromEntries(
    new Intl.DateTimeFormat("en-US", { timeZone: ZONE, year: "numeric", month: "numeric", day: "numeric", timeZoneName: "longOffset" })
      .formatToParts(new Date())
      .map((p) => [p.type, p.value]),
  );
  const m = /GMT([+-])(\d{2}):(\d{2})/.exec(parts.timeZoneName!)!;
  const offset = (m[1] === "-" ? -1 : 1) * (Number(m[2]) * 60 + Number(m[3]));
  return new Date(Date.UTC(Number(parts.year), Number(parts.month) - 1, Number(parts.day), hh, mm) - offset * 60_000).toISOString();
}

test("a post at 06:30 in the organisation's zone starts the week at 6, the month shows three and more, and Export saves the guarded CSV", async () => {
  const times = [newYorkToday(6, 30), newYorkToday(7, 0), newYorkToday(9, 0), newYorkToday(10, 0)];
  for (const [i, at] of times.entries()) await api("POST", "/social/posts", { title: `Dawn ${i + 1}`, caption: "x", scheduledAt: at, timezone: ZONE });
  const saveDir = mkdtempSync(join(tmpdir(), "corvanta-social-calendar-")) + "/";
  const { page } = await signedIn(SOFIA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
  await openSection(page, "Calendar");
  const week = page.getByRole("table", { name: "Week" });
  await week.locator('tr[data-hour="6"]').getByText("Dawn 1").waitFor();
  // The grid starts at its earliest post: 6, unless a seeded post (placed at the double's own hour of
  // day) comes earlier this week, as it does when the suite runs before dawn in New York.
  const first = week.locator("tbody tr").first();
  assert.ok(Number(await first.getAttribute("data-hour")) <= 6);
  assert.ok((await first.getByRole("button").count()) > 0, "the week's first row holds a post");
  assert.match(await page.getByTestId("zone-label").innerText(), /^GMT-[45]$/);
  await shots(page, "calendar-week");
  // A chip opens its post's drawer.
  await week.getByRole("button", { name: "Dawn 1" }).click();
  const drawer = page.getByRole("complementary", { name: "Post details" });
  await drawer.getByRole("heading", { name: "Dawn 1" }).waitFor();
  assert.equal(await drawer.getAttribute("data-variant"), "draft");
  await drawer.getByRole("button", { name: "Close" }).click();

  await page.getByRole("tab", { name: "month" }).click();
  const month = page.getByRole("grid", { name: "Month" });
  // Today holds the four posts and whatever the seed has under way: three shown, the rest counted.
  const today = new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(new Date());
  const todayCell = month.locator(`[data-day="${today}"]`);
  await todayCell.getByText(/^\+\d+ more$/).waitFor();
  assert.equal(await todayCell.locator("[data-post]").count(), 3);
  await shots(page, "calendar-month");

  // The hostile title alone: its quote, comma and leading "=" as the spreadsheet must receive them.
  await page.getByRole("textbox", { name: "Search posts" }).fill("HYPERLINK");
  await month.getByText('=HYPERLINK("https://evil.example","Win, now")').waitFor();
  const hostile = (await api("GET", "/social/posts?take=200&status=draft")).find((p: { title: string }) => p.title.startsWith("=HYPERLINK"));
  const when = await page.evaluate((at) => new Date(at).toLocaleString(), hostile.scheduledAt);
  await page.getByRole("button", { name: "Export" }).click();
  const file = await until("the saved CSV", () => readdirSync(saveDir).find((f) => /^scheduled-posts-\d{4}-\d{2}-\d{2}\.csv$/.test(f)));
  assert.equal(
    readFileSync(join(saveDir, file), "utf8"),
    '"Title","Platforms","Scheduled At","Campaign","Status","Created By"\n' +
      `"'=HYPERLINK(""https://evil.example"",""Win, now"")","","${when}","","draft","Edda Holm"`,
  );
});

test("analytics over 90 days draws 31 reach points per network and 14 follower bars", async () => {
  const { page } = await signedIn(SOFIA);
  await openSection(page, "Analytics");
  await page.getByRole("combobox", { name: "Range" }).selectOption("90");
  const reach = page.getByTestId("reach-chart");
  await reach.locator("[data-series]").first().waitFor();
  const perSeries = await reach
    .locator("[data-series]")
    .evaluateAll((gs) => gs.map((g) => [g.getAttribute("data-series"), g.querySelectorAll("[data-point]").length]));
  assert.deepEqual(perSeries, [
    ["Facebook", 31],
    ["Instagram", 31],
  ]);
  assert.equal(await page.getByTestId("followers-chart").locator("[data-bar]").count(), 14);
  // Each chart names its series by colour.
  const legend = (chart: string) =>
    page
      .getByRole("list", { name: `${chart} legend` })
      .getByRole("listitem")
      .allInnerTexts();
  assert.deepEqual(await legend("Reach per network"), ["Facebook", "Instagram"]);
  assert.deepEqual(await legend("New followers per network"), ["Facebook", "Instagram", "LinkedIn", "X (Twitter)"]);
  await shots(page, "analytics");
  await page.getByRole("tab", { name: "Audience" }).click();
  await page.getByText("Detailed Audience reporting will appear here as analytics snapshots are collected from connected accounts.").waitFor();
});
