// The social workspace in the real app against the double: connecting accounts through the system
// browser and back, composing with library media and the assistant, review by an approver, the
// media library's uploads, thumbnails, share address and download, and ideas and campaigns.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { control, double, DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { launchApp, type RunningApp } from "../../lib/app.js";
import { signIn } from "../../lib/signin.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { until } from "../../lib/until.js";
import { openLink } from "../projects/support.js";

useServiceDouble();

const SOFIA = "sofia@corvanta.test";
const ARLO = "arlo@corvanta.test";
const NORTHWIND = "000000a1-0000-4000-8000-000000000002";
const toast = (page: Page, text: string) => page.locator("[role=status], [role=alert]").filter({ hasText: text }).first();

/** Screenshots in both schemes when SOCIAL_SHOTS_DIR is set. */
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
  await page.getByRole("navigation", { name: "Social sections" }).getByRole("button", { name: label }).click();
}

async function signedIn(email: string, opts: Parameters<typeof launchApp>[0] = {}): Promise<RunningApp> {
  const app = await launchApp(opts);
  await signIn(app.page, email);
  return app;
}

/** The double's record of the social workspace, as its owner sees it. */
async function api(email: string, method: string, path: string, body?: unknown) {
  const login = await control("POST", "/auth/login", { email, password: "Corvanta-Demo-2024" });
  const res = await fetch(DOUBLE_URL + path, {
    method,
    headers: { authorization: `Bearer ${login.tokens.accessToken}`, "x-organisation-id": NORTHWIND, "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  return res.status === 204 ? undefined : res.json();
}

/** The consent page's answer: the app link it sends the browser to. */
async function consent(url: string): Promise<string> {
  const res = await fetch(url, { redirect: "manual" });
  return res.headers.get("location")!;
}

test("connecting Facebook pages through the browser, renewing the expired X account, and hand-offs that fail", async () => {
  const links = homeRecordingLinks();
  const { page } = await signedIn(SOFIA, { home: links.home });
  await openSection(page, "Social Accounts");
  const connected = page.getByRole("list", { name: "Connected accounts" });
  await connected.getByText("Northwind Community").waitFor();
  await shots(page, "accounts");

  await page.getByRole("button", { name: "Connect with Facebook" }).click();
  await toast(page, "Finish connecting in your browser — you'll be brought back to the app.").waitFor();
  const url = await until("the consent address in the browser", () => links.openedLinks()[0]);
  assert.match(url, /^http:\/\/localhost:\d+\/social\/oauth\/consent\?state=/);
  const back = await consent(url);
  assert.match(back, /^corvanta:\/\/social\/connect\?status=select&connect=/);
  assert.equal(await openLink(links.home, back), 0);

  const dialog = page.getByRole("dialog", { name: "Choose accounts to connect" });
  await dialog.getByText("Facebook returned 2 accounts — select which to link to Corvanta.").waitFor();
  const confirm = dialog.getByRole("button", { name: "Connect 2 accounts" });
  await dialog.getByRole("checkbox").first().uncheck();
  await dialog.getByRole("checkbox").last().uncheck();
  assert.equal(await dialog.getByRole("button", { name: "Connect 0 accounts" }).isDisabled(), true);
  await dialog.getByRole("checkbox").last().check();
  await shots(page, "accounts-choose");
  await dialog.getByRole("button", { name: "Connect 1 account" }).click();
  await toast(page, "1 account connected.").waitFor();
  await connected.getByText("Northwind Careers").waitFor();
  assert.equal(await connected.getByText("Northwind Events").count(), 0);
  assert.equal(await confirm.count(), 0);

  // Renewing the expired X account: cancelled once (the pending connection goes), then confirmed.
  const xRow = connected.getByRole("listitem").filter({ hasText: "@northwind ·" });
  await xRow.getByTestId("account-health").filter({ hasText: "Re-auth Needed" }).waitFor();
  const renew = async (n: number) => {
    await xRow.getByRole("button", { name: "Re-authenticate" }).click();
    const link = await consent(await until("the renewal's consent address", () => links.openedLinks()[n]));
    assert.equal(await openLink(links.home, link), 0);
    await dialog.getByText("X (Twitter) returned 1 account — select which to link to Corvanta.").waitFor();
  };
  await renew(1);
  await dialog.getByRole("button", { name: "Cancel" }).click();
  await until("the abandoned connection deleted", async () => (await control("POST", "/__control/social", {})).pending.length === 0);
  await renew(2);
  await dialog.getByRole("button", { name: "Connect 1 account" }).click();
  await xRow.getByTestId("account-health").filter({ hasText: "Connected" }).waitFor();

  // A hand-off whose connection is not this member's cannot be loaded.
  assert.equal(await openLink(links.home, "corvanta://social/connect?status=select&connect=not-a-token"), 0);
  await dialog.getByRole("alert").filter({ hasText: "Connection not found" }).waitFor();
  await dialog.getByRole("button", { name: "Close" }).click();
  await dialog.waitFor({ state: "detached" });

  // The network answers with an error instead of accounts.
  await control("POST", "/__control/social", { connectError: "no_accounts" });
  await page.getByRole("button", { name: "Connect with LinkedIn" }).click();
  const refused = await until("the last consent address", () => links.openedLinks()[3]);
  assert.equal(await openLink(links.home, await consent(refused)), 0);
  await toast(page, "Social account connect failed: the provider returned no manageable accounts.").waitFor();
  assert.equal(await page.getByRole("dialog", { name: "Choose accounts to connect" }).count(), 0);
});

test("a post for two Facebook pages and LinkedIn with two library media goes through review twice", async () => {
  const sofia = await signedIn(SOFIA);
  const page = sofia.page;
  await openSection(page, "Compose");
  const chips = page.getByLabel("Platforms", { exact: true });
  for (const name of ["Facebook", "LinkedIn", "X (Twitter)"]) await chips.getByRole("button", { name }).click();
  await chips.getByText("4 accounts selected").waitFor();

  await page.getByRole("tab", { name: "3. Media" }).click();
  const grid = page.getByRole("list", { name: "Media" });
  await grid.getByRole("button", { name: "growth-chart.png" }).click();
  await grid.getByRole("button", { name: "spring-hero.png" }).click();
  await page.getByText("2 assets attached — order is preserved on publish.").waitFor();
  assert.deepEqual(await grid.getByTestId("pick-order").allTextContents(), ["2", "1"]);

  await page.getByRole("tab", { name: "1. Content" }).click();
  await page.getByLabel("AI prompt").fill("Spring release");
  await page.getByRole("button", { name: "Generate Caption" }).click();
  await toast(page, "Caption generated").waitFor();
  const preview = page.getByTestId("post-preview");
  await preview.locator("span.text-primary", { hasText: "#Productivity" }).waitFor();
  // X allows 280 characters: the smallest limit of the chosen accounts.
  assert.match((await page.getByTestId("caption-counter").textContent())!, /^\d+\/280$/);
  await preview.getByTestId("preview-medium").waitFor();

  // Scheduling without a time sends nothing and opens the Schedule step.
  const before = (await double.requests()).length;
  await page.getByRole("button", { name: "Schedule", exact: true }).click();
  await toast(page, "Pick a date & time on the Schedule step first").waitFor();
  await page.getByRole("tab", { name: "4. Schedule", selected: true }).waitFor();
  assert.deepEqual(
    (await double.requests()).slice(before).filter((r) => r.path.startsWith("/social/posts")),
    [],
  );

  await page.getByRole("tab", { name: "5. Review" }).click();
  await page.getByRole("button", { name: "Validate targets" }).click();
  const checks = page.getByRole("list", { name: "Validation" });
  await checks.getByText("X (Twitter) · Northwind Labs: Access token expired — re-authenticate the account").waitFor();
  await checks.getByText("Facebook · Northwind Community: Ready to publish").waitFor();
  await shots(page, "compose-review");
  await chips.getByRole("button", { name: "X (Twitter)" }).click();
  await page.getByRole("button", { name: "Submit for Approval" }).click();
  await toast(page, "Submitted for approval").waitFor();

  const posts = await api(SOFIA, "GET", "/social/posts?status=pending_approval");
  const post = posts.find((p: any) => p.versions[0].caption.startsWith("Spring release"));
  assert.ok(post, "the submitted post");
  assert.deepEqual(post.targets.map((t: any) => t.account.displayName).sort(), ["Northwind Community", "Northwind Labs", "Northwind Labs"]);
  assert.deepEqual(post.targets.map((t: any) => t.provider).sort(), ["facebook", "facebook", "linkedin"]);
  const media = await api(SOFIA, "GET", "/social/media");
  const idOf = (name: string) => media.find((m: any) => m.name === name).id;
  assert.deepEqual(post.versions[0].mediaAssetIds, [idOf("growth-chart.png"), idOf("spring-hero.png")]);
  assert.deepEqual(post.versions[0].hashtags, ["launch", "Productivity"]);

  // The approver asks for changes on the first version.
  const arlo = await signedIn(ARLO);
  await openSection(arlo.page, "Approvals");
  const queue = arlo.page.getByRole("list", { name: "Approvals" });
  await queue.getByRole("button", { name: /^Spring release/ }).click();
  const details = arlo.page.getByRole("complementary", { name: "Approval details" });
  await details.getByText("Waiting for approval").waitFor();
  await details.getByRole("button", { name: "Request changes" }).click();
  await details.getByPlaceholder("What should change?").fill("Name the release in the first line");
  await details.getByRole("button", { name: "Confirm Request" }).click();
  await toast(arlo.page, "Post updated").waitFor();

  // The author edits: a new version, submitted again.
  await page.getByRole("tab", { name: "1. Content" }).click();
  await page.getByLabel("Caption").fill("Spring release 4.2 is here. #launch");
  await page.getByRole("button", { name: "Submit for Approval" }).click();
  await toast(page, "Submitted for approval").waitFor();

  await arlo.page.reload();
  await openSection(arlo.page, "Approvals");
  await queue.getByRole("button", { name: /^Spring release 4\.2/ }).click();
  // Validating saved the first version and submitting the second; the edit made the third.
  await details.getByText("v3", { exact: true }).waitFor();
  await details.getByRole("button", { name: "Approve" }).click();
  await toast(arlo.page, "Post updated").waitFor();
  await arlo.page.getByRole("tab", { name: /^Approved/ }).click();
  await queue.getByRole("button", { name: /^Spring release 4\.2/ }).click();
  await details.getByPlaceholder("Add a comment…").fill("Ready for Monday");
  await details.getByRole("button", { name: "Comment" }).click();
  await details.getByText("Ready for Monday").waitFor();
  await shots(arlo.page, "approvals");

  const done = await api(SOFIA, "GET", `/social/posts/${post.id}`);
  assert.equal(done.status, "approved");
  assert.deepEqual(
    done.approvals.map((a: any) => [a.status, a.version, a.comments.map((c: any) => c.body)]),
    [
      ["approved", 3, ["Ready for Monday"]],
      ["changes_requested", 2, ["Name the release in the first line"]],
    ],
  );
});

test("the media library uploads an image and a video, falls back to the whole image, shares the web address and downloads the bytes", async () => {
  const saveDir = mkdtempSync(join(tmpdir(), "corvanta-social-save-")) + "/";
  const media = await api(SOFIA, "GET", "/social/media");
  const chart = media.find((m: any) => m.name === "growth-chart.png");
  // The chart's thumbnail is not ready: every try fails, and the whole image is shown instead.
  await double.fault({ method: "GET", path: `/files/${chart.fileId}/preview`, kind: "status", status: 404, times: 3 });
  const { page } = await signedIn(SOFIA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
  await openSection(page, "Media Library");
  const grid = page.getByRole("list", { name: "Media" });

  const image = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAQAAAADCAYAAAC09K7GAAAAF0lEQVR4AWOUqzjxnwEJMDGgASYGNAAAcfECY2yQE+cAAAAASUVORK5CYII=", "base64");
  await page.getByTestId("media-upload-input").setInputFiles([
    { name: "booth.png", mimeType: "image/png", buffer: image },
    { name: "walkthrough.mp4", mimeType: "video/mp4", buffer: Buffer.alloc(3000, 1) },
  ]);
  await toast(page, "Upload complete").waitFor();
  await grid.getByRole("button", { name: "booth.png" }).getByTestId("media-thumbnail").waitFor();
  await grid.getByRole("button", { name: "walkthrough.mp4" }).getByTestId("media-thumbnail").waitFor();

  await grid.getByRole("button", { name: "growth-chart.png" }).getByTestId("media-thumbnail").waitFor({ timeout: 15_000 });
  const asked = (await double.requests()).filter((r) => r.path.startsWith(`/files/${chart.fileId}/`)).map((r) => `${r.path.split("/").pop()} ${r.status}`);
  assert.deepEqual(asked.slice(0, 4), ["preview 404", "preview 404", "preview 404", "download 200"]);
  await shots(page, "media");

  await grid.getByRole("button", { name: "booth.png" }).click();
  const details = page.getByRole("complementary", { name: "Asset details" });
  await details.getByRole("button", { name: "Share" }).click();
  await toast(page, "File URL copied").waitFor();
  const booth = (await api(SOFIA, "GET", "/social/media")).find((m: any) => m.name === "booth.png");
  // The web app's address (the profile's, pointed at the double here), not the window's loopback origin.
  const webApp = DOUBLE_URL.replace("127.0.0.1", "localhost");
  assert.equal(execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" }), `${webApp}/files/${booth.fileId}/download`);

  await details.getByRole("button", { name: "Download" }).click();
  const saved = await until("the saved file", () => {
    try {
      return readFileSync(join(saveDir, "booth.png"));
    } catch {
      return undefined;
    }
  });
  assert.deepEqual(saved, image);
});

test("AI ideas become a draft in Compose, and a campaign is created from the timeline and ended", async () => {
  const { page } = await signedIn(SOFIA);
  await openSection(page, "Workspace");
  await page.getByText("Published: 1 · Failed: 1 · Scheduled: 1 · Awaiting approval: 1").waitFor();
  await shots(page, "overview");
  await openSection(page, "Content Ideas");
  await page.getByRole("button", { name: "Generate with AI" }).click();
  await toast(page, "3 idea(s) generated and saved").waitFor();
  const ideas = page.getByRole("list", { name: "Ideas" });
  const idea = ideas.getByRole("listitem").filter({ hasText: "Customer spotlight: a team that halved its status meetings" });
  await ideas.getByText("Five shortcuts that save every member an hour a week").waitFor();
  assert.equal(await ideas.getByText("Recap", { exact: true }).count(), 0);
  await shots(page, "ideas");
  await idea.getByRole("button", { name: "Create Draft" }).click();
  await toast(page, "Draft created — continue in Compose").waitFor();
  await page.getByRole("heading", { name: "Create Post" }).waitFor();
  assert.equal(await page.getByLabel("Title").inputValue(), "Customer spotlight: a team that halved its status meetings");
  assert.equal(await page.getByLabel("Caption").inputValue(), "AI generated");

  await openSection(page, "Campaigns");
  await page.getByRole("tab", { name: "timeline" }).click();
  const timeline = page.getByRole("region", { name: "Campaign timeline" });
  await timeline.getByRole("button", { name: "Spring Launch" }).waitFor();
  await timeline.getByRole("button", { name: "Add" }).click();
  const dialog = page.getByRole("dialog", { name: "Create Campaign" });
  await dialog.getByLabel("Name").fill("Autumn Roadshow");
  const day = (d: number) => new Date(Date.now() + d * 86_400_000).toISOString().slice(0, 10);
  await dialog.getByLabel("Start date").fill(day(-2));
  await dialog.getByLabel("End date").fill(day(12));
  await dialog.getByLabel("LinkedIn").check();
  await dialog.getByRole("button", { name: "Create Campaign" }).click();
  await toast(page, "Campaign created").waitFor();
  await timeline.getByRole("button", { name: "Autumn Roadshow" }).click();
  const drawer = page.getByRole("complementary", { name: "Campaign details" });
  await drawer
    .getByTestId("campaign-state")
    .filter({ hasText: /^Active \(1[23] days left\)$/ })
    .waitFor();
  await shots(page, "campaigns");
  await drawer.getByRole("button", { name: "End Campaign" }).click();
  await drawer
    .getByTestId("campaign-state")
    .filter({ hasText: /^Completed$/ })
    .waitFor();
  const made = (await api(SOFIA, "GET", "/social/campaigns")).find((c: any) => c.name === "Autumn Roadshow");
  assert.deepEqual([made.status, made.targetPlatforms], ["completed", ["linkedin"]]);
});
