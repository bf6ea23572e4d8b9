// The social post lists, drawers, inbox and brand watches in the real app against the double: a
// large All Posts list paged by cursor, filters, bulk actions with a failure, the CSV export through
// the Save dialog, the published drawer's figures and live address, replies and mentions.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { control, double, DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { launchApp, type RunningApp } from "../../lib/app.js";
import { signIn } from "../../lib/signin.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { until } from "../../lib/until.js";

useServiceDouble();

const SOFIA = "sofia@corvanta.test";
const NORTHWIND = "000000a1-0000-4000-8000-000000000002";
const toast = (page: Page, text: string) => page.locator("[role=status], [role=alert]").filter({ hasText: text }).first();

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
  // A section with a count is named with it ("Social Inbox 2 open") once the count has come.
  const escaped = label.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  await page
    .getByRole("navigation", { name: "Social sections" })
    .getByRole("button", { name: new RegExp(`^${escaped}( \\d+ \\w+)?$`) })
    .click();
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

test("All Posts over 450 posts pages by cursor, filters and pages, submits in bulk with one failure, and exports the formula title guarded", async () => {
  const { posts: total } = await control("POST", "/__control/social-engage", { generatePosts: 450 });
  const saveDir = mkdtempSync(join(tmpdir(), "corvanta-social-posts-")) + "/";
  const { page } = await signedIn(SOFIA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
  await control("DELETE", "/__control/requests");
  await openSection(page, "All Posts");
  const table = page.getByRole("table", { name: "All Posts" });
  await page.getByText(`${total} posts`, { exact: true }).waitFor();
  const asked = (await double.requests("/social/posts")).filter((r) => r.method === "GET");
  assert.deepEqual(
    asked.map((r: any) => new URLSearchParams(r.query).has("cursor")),
    [false, true, true],
  );

  // Drafts only, the second page of 10, then back to page 1 on a filter change.
  await page.getByRole("combobox", { name: "Status" }).selectOption("draft");
  const drafts = (await api("GET", "/social/posts?take=200&status=draft")) as Array<{ id: string }>;
  await page.getByText(`${drafts.length} posts`, { exact: true }).waitFor();
  await page.getByTestId("pager").getByRole("button", { name: "2", exact: true }).click();
  await table.locator(`[data-post="${drafts[10]!.id}"]`).waitFor();
  await page.getByRole("combobox", { name: "Network" }).selectOption("facebook");
  await page.getByTestId("pager").getByRole("button", { name: "1", exact: true }).and(page.locator("[aria-current]")).waitFor();
  await page.getByRole("combobox", { name: "Network" }).selectOption("");

  // One of the ten submissions fails at the service.
  await double.fault({ path: `/social/posts/${drafts[0]!.id}/submit`, method: "POST", kind: "status", status: 500, times: 1 });
  await page.getByRole("checkbox", { name: "Select page" }).check();
  await page.getByRole("toolbar", { name: "Bulk actions" }).getByRole("button", { name: "Submit for approval" }).click();
  await toast(page, "9 posts updated, 1 failed").waitFor();
  const after = (await api("GET", "/social/posts?take=200&status=draft")) as Array<{ id: string }>;
  assert.equal(after.length, drafts.length - 9);
  assert.ok(after.some((p) => p.id === drafts[0]!.id));
  await shots(page, "all-posts");

  await page.getByRole("combobox", { name: "Status" }).selectOption("");
  await page.getByRole("textbox", { name: "Search posts" }).fill("HYPERLINK");
  await page.getByText("1 posts", { exact: true }).waitFor();
  await page.getByRole("button", { name: "Export CSV" }).click();
  const file = await until("the saved CSV", () => readdirSync(saveDir).find((f) => /^posts-\d{4}-\d{2}-\d{2}\.csv$/.test(f)));
  const lines = readFileSync(join(saveDir, file), "utf8").split("\n");
  assert.equal(lines[0], '"Title","Platforms","Campaign","Content Type","Status","Scheduled / Published","Likes","Comments","Shares","Created By"');
  assert.match(lines[1]!, /^"'=HYPERLINK\(""https:\/\/evil\.example"",""Win, now""\)","","","Text Post","draft","[^"]+","","","","Edda Holm"$/);
  assert.equal(lines.length, 2);
});

test("the published drawer shows figures with their change and opens only the live web address", async () => {
  const links = homeRecordingLinks();
  const { page } = await signedIn(SOFIA, { home: links.home });
  await openSection(page, "Published");
  const row = page.getByRole("table", { name: "Published" }).getByRole("row").filter({ hasText: "Holiday thanks" });
  await row.getByTestId("engagement").filter({ hasText: /♥ \d+/ }).waitFor();
  await row.getByRole("button", { name: "Holiday thanks" }).click();
  const drawer = page.getByRole("complementary", { name: "Post details" });
  const reach = drawer.locator('[data-metric="reach"]');
  await reach.waitFor();
  assert.match(await reach.innerText(), /reach\s+\d+\s+[+-]\d+\.\d%/i);
  await shots(page, "published-drawer");
  // The first target's address is a script: the second target's page opens instead.
  await drawer.getByRole("button", { name: "View on Platform" }).click();
  const opened = await until("the address in the browser", () => links.openedLinks()[0]);
  assert.match(opened, /^https:\/\/instagram\.example\.com\/posts\//);
  await drawer.getByRole("button", { name: "Create Similar" }).click();
  await toast(page, "Created as a new draft").waitFor();
  await page.getByRole("table", { name: "Drafts" }).getByText("Holiday thanks (copy)").waitFor();
});

test("a reply, Send & Resolve lowering the menu's count, an HTML message shown as text, and a watch added, synced, paused and deleted", async () => {
  const { page } = await signedIn(SOFIA);
  await openSection(page, "Social Inbox");
  const menu = page.getByRole("navigation", { name: "Social sections" });
  await menu.getByRole("button", { name: "Social Inbox 2 open" }).waitFor();
  await page
    .getByRole("list", { name: "Conversations" })
    .getByRole("button", { name: /Jo Park/ })
    .click();
  const convo = page.getByRole("region", { name: "Conversation" });
  await convo.getByText("Hi! Is there a discount for <b>nonprofits</b>? <img src=x onerror=alert(1)>").waitFor();
  await convo.getByRole("textbox", { name: "Reply" }).fill("Yes — 30% off for nonprofits.");
  await convo.getByRole("button", { name: "Send & Resolve" }).click();
  await convo.getByText("Yes — 30% off for nonprofits.").waitFor();
  await menu.getByRole("button", { name: "Social Inbox 1 open" }).waitFor();
  await shots(page, "inbox");

  await openSection(page, "Brand Visibility");
  await page.getByRole("textbox", { name: "Keyword or phrase" }).fill("Corvanta");
  await page.getByRole("button", { name: "Add Watch" }).click();
  const watch = page.locator('[data-watch="Corvanta"]');
  await watch.getByRole("button", { name: "Sync" }).click();
  await toast(page, "3 new mentions").waitFor();
  await page.getByRole("list", { name: "Mentions" }).getByText("Trying Corvanta with the team this week").first().waitFor();
  // The seeded mention's markup reads as text.
  await page.getByText('Loving <script>alert("x")</script> the').waitFor();
  await watch.getByRole("button", { name: "Pause" }).click();
  await watch.getByRole("button", { name: "Resume" }).waitFor();
  assert.equal(await watch.getByRole("button", { name: "Sync" }).isDisabled(), true);
  await shots(page, "brand");
  await watch.getByRole("button", { name: "Delete" }).click();
  await page.getByRole("dialog").getByRole("button", { name: "Delete" }).click();
  await watch.waitFor({ state: "detached" });
  const summary = await api("GET", "/social/brand/summary");
  assert.deepEqual([summary.watches, summary.totalMentions], [1, 3]);
});

test("the draft drawer changes networks, campaign, tags and media; an approved post is scheduled from it without a new version; a reschedule sends the post's zone", async () => {
  const { page } = await signedIn(SOFIA);
  const drawer = page.getByRole("complementary", { name: "Post details" });
  type Stored = { id: string; title: string; status: string; currentVersion: number; campaignId: string | null; scheduledAt: string; timezone: string };
  const find = async (status: string, title: string) =>
    (
      (await api("GET", `/social/posts?take=200&status=${status}`)) as Array<
        Stored & { targets: Array<{ accountId: string; provider: string }>; versions: any[] }
      >
    ).find((p) => p.title === title)!;

  await openSection(page, "Drafts");
  await page.getByRole("table", { name: "Drafts" }).getByRole("button", { name: "Spring teaser" }).click();
  // Nothing to save before an edit: a save would make a version that needs approval again.
  assert.equal(await drawer.getByRole("button", { name: "Save Draft" }).isDisabled(), true);
  await drawer.getByRole("button", { name: "Instagram", exact: true }).click();
  await drawer.getByRole("checkbox", { name: "Northwind Labs LinkedIn" }).uncheck();
  await drawer.getByRole("combobox", { name: "Campaign" }).selectOption({ label: "Webinar Series" });
  const tag = drawer.getByRole("textbox", { name: "+ Add Tag" });
  await tag.fill(" #teaser ");
  await tag.press("Enter");
  // The same tag again, left by moving away: kept once.
  await tag.fill("teaser");
  await drawer.getByRole("textbox", { name: "Title" }).click();
  await drawer.getByRole("button", { name: "Choose media" }).click();
  await drawer.getByRole("button", { name: "team-photo.png" }).click();
  await drawer.getByText("2 assets attached — order is preserved on publish.").waitFor();
  await shots(page, "draft-drawer");
  await drawer.getByRole("button", { name: "Save Draft" }).click();
  await toast(page, "Draft saved").waitFor();
  const teaser = await find("draft", "Spring teaser");
  const webinar = ((await api("GET", "/social/campaigns")) as Array<{ id: string; name: string }>).find((c) => c.name === "Webinar Series")!;
  assert.deepEqual(
    [
      teaser.targets.map((t) => t.provider).sort(),
      teaser.campaignId,
      teaser.versions[0].hashtags,
      teaser.versions[0].mediaAssetIds.length,
      teaser.currentVersion,
    ],
    [["facebook", "instagram"], webinar.id, ["SpringLaunch", "teaser"], 2, 2],
  );

  // An approved post untouched in the drawer: scheduled at once, its approved version kept.
  await control("DELETE", "/__control/requests");
  await openSection(page, "All Posts");
  await page.getByRole("textbox", { name: "Search posts" }).fill("Customer story");
  await page.getByRole("table", { name: "All Posts" }).getByRole("button", { name: "Customer story" }).click();
  await drawer.getByLabel("Schedule time").fill("2031-07-01T09:00");
  await drawer.getByRole("button", { name: "Schedule draft" }).click();
  await toast(page, "Post scheduled").waitFor();
  const story = await find("scheduled", "Customer story");
  const shown = new Intl.DateTimeFormat("en-GB", { timeZone: story.timezone, dateStyle: "short", timeStyle: "short" }).format(new Date(story.scheduledAt));
  assert.deepEqual([shown, story.currentVersion], ["01/07/2031, 09:00", 1]);
  assert.deepEqual(
    (await double.requests()).filter((r) => r.method === "PATCH").map((r) => r.path),
    [],
  );

  await openSection(page, "Scheduled");
  await page.getByRole("table", { name: "Scheduled" }).getByRole("button", { name: "Launch day" }).click();
  await drawer.getByText(/^Times use \(GMT-0[45]:00\) Eastern (Standard|Daylight) Time\. Approval stays bound/).waitFor();
  await drawer.getByLabel("New time").fill("2031-07-01T09:00");
  await drawer.getByRole("button", { name: "Reschedule post" }).click();
  await toast(page, "Post rescheduled").waitFor();
  const launch = await find("scheduled", "Launch day");
  // 09:00 in New York in July is 13:00 UTC, whatever zone the machine is in.
  assert.deepEqual([launch.scheduledAt, launch.timezone], ["2031-07-01T13:00:00.000Z", "America/New_York"]);
});
