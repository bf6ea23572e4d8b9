// The rest of the meetings page in the real app: joining by code, id and guest link, the card's
// guest link, join code and e-mail invitation, the AI summary of an ended meeting, a recording
// played from a fetched blob and downloaded through the Save dialog, clearing ended meetings and
// the instant meeting.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asUser, openMeetings, USERS } from "./helpers.js";

const saveDir = mkdtempSync(join(tmpdir(), "corvanta-rec-")) + "/";
useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });

test("the join dialog finds meetings by code and id, and sends a member without access on as a guest", async () => {
  const { page } = await signedIn();
  await openMeetings(page);
  const dialog = page.getByRole("dialog", { name: "Join a meeting" });
  const join = async (text: string) => {
    if (!(await dialog.isVisible())) await page.getByRole("button", { name: /Join Meeting/ }).click();
    await dialog.getByLabel("Link, code, or meeting ID").fill(text);
    await dialog.getByLabel("Link, code, or meeting ID").press("Enter");
  };
  await join("k7m2-p4nq");
  await dialog.waitFor({ state: "detached" });
  assert.deepEqual(
    (await double.requests("/meetings/code/K7M2P4NQ")).map((r) => r.status),
    [200],
  );
  // The meeting opens over the page; back to the meetings page for the next code.
  await page.getByRole("region", { name: "Pre-join" }).getByRole("button", { name: "Back to Meetings" }).click({ timeout: 20_000 });
  await page.getByRole("region", { name: "Pre-join" }).waitFor({ state: "detached" });

  await join("abcde");
  await dialog.getByText("Couldn't find a meeting for that code or link.").waitFor();
  assert.equal((await double.requests("/meetings/code/ABCDE")).length, 0);

  await join("corvanta://join/bm9wZQ.1.aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa");
  await dialog.getByText("That meeting link is invalid or has expired.").waitFor();

  // A call between two others: the link is good, but Ada is no member of it.
  await control("POST", "/__control/meetings", { id: "private-call", title: "Private", type: "call", createdBy: USERS.milo, inviteeIds: [] });
  const link = await (await asUser("milo@corvanta.test"))("POST", "/meetings/private-call/share-link");
  await join(link.url);
  await dialog.getByText("You don't have member access to this meeting.").waitFor();
  await dialog.getByRole("button", { name: "Continue as guest" }).waitFor();
});

test("a card copies its guest link and join code and e-mails guest invitations", async () => {
  const { page } = await signedIn();
  await openMeetings(page);
  const card = page.getByRole("article", { name: "Team standup" });
  const menu = async (item: string) => {
    await card.getByRole("button", { name: "Meeting options" }).click();
    await page.getByRole("menuitem", { name: item }).click();
  };
  await menu("Copy guest link");
  await page.getByText("Guest link copied").waitFor();
  await card.getByText(/corvanta:\/\/join\/.* · expires \d+ \w{3}/).waitFor();
  await menu("Copy guest link");
  await until("a second copy", async () => (await page.getByText("Guest link copied").count()) >= 1);
  // The link is fetched once per meeting while the page lives.
  assert.equal((await double.requests("/meetings/m-standup/share-link")).length, 1);
  await menu("Copy join code");
  await page.getByText("Join code copied").waitFor();

  await menu("Email guest invite");
  const dialog = page.getByRole("dialog", { name: "Email guest invite" });
  await dialog.getByText('"Team standup" lands on their calendar', { exact: false }).waitFor();
  await dialog.getByLabel("Guest emails").fill("Lee@Example.com, kim@example.com;\nlee@example.com");
  await dialog.getByRole("button", { name: "Send invites" }).click();
  await page.getByText("Guest invite emailed to 2 people").waitFor();
  const sent = (await control("GET", "/__control/meetings/guest-invites")) as Array<{ emails: string[] }>;
  assert.deepEqual(
    sent.map((s) => s.emails),
    [["lee@example.com", "kim@example.com"]],
  );
});

test("an ended meeting's AI summary, its recording played and downloaded, then clearing ended meetings", async () => {
  const bytes = Buffer.from("recording-bytes-" + Date.now());
  await control("POST", "/__control/meetings/m-old/recordings", { name: "retro.webm", mimeType: "video/webm", contentBase64: bytes.toString("base64") });
  const { page } = await signedIn();
  await openMeetings(page);
  await page.getByRole("tab", { name: "Past Meetings" }).click();
  const card = page.getByRole("article", { name: "Old retro" });
  await card.getByRole("button", { name: "Meeting options" }).click();
  await page.getByRole("menuitem", { name: "AI summary" }).click();
  const summary = page.getByRole("dialog", { name: "Old retro — summary" });
  await summary.getByText(/^Summary of Meeting: Old retro/).waitFor();
  const asked = (await control("GET", "/__control/requests?path=/ai/summarize")) as unknown[];
  assert.equal(asked.length, 1);
  await page.keyboard.press("Escape");

  await page.getByRole("tab", { name: "Recordings" }).click();
  const group = page.getByRole("region", { name: "Old retro" });
  await group.getByText("1 file").waitFor();
  await group.getByRole("button", { name: "Play" }).click();
  const player = page.getByRole("dialog", { name: "retro.webm" });
  await until("the player's blob", async () => (await player.locator("video").getAttribute("src"))?.startsWith("blob:"));
  await page.keyboard.press("Escape");
  await group.getByRole("button", { name: "Download" }).click();
  await page.getByText("Saved to " + join(saveDir, "retro.webm")).waitFor();
  assert.deepEqual(readFileSync(join(saveDir, "retro.webm")), bytes);

  await page.getByRole("tab", { name: "Past Meetings" }).click();
  await page.getByRole("button", { name: "Clear ended meetings" }).click();
  await page.getByText("No past meetings").waitFor();
});

test("an instant meeting is created with the user's first name and opened", async () => {
  const { page } = await signedIn();
  await openMeetings(page);
  await page.getByRole("button", { name: /Start Instant Meeting/ }).click();
  await until("the instant meeting", async () =>
    ((await (await asUser("ada@corvanta.test"))("GET", "/meetings")) as Array<{ title: string }>).some((m) => m.title === "Ada's meeting"),
  );
  // Opened: its call page is up. Under it, the list has the meeting (Start until the host has
  // joined, Join after, depending on when the list was fetched again).
  await page.locator('[role="dialog"][aria-label="Call"][data-call]').waitFor();
  await page
    .getByRole("article", { name: "Ada's meeting" })
    .getByRole("button", { name: /^(Start|Join)$/ })
    .waitFor();
});
