// The meetings page in the real app: scheduling a meeting that then shows in Upcoming, the next
// seven days and the month calendar, its .ics saved through the host's Save dialog, and a due
// meeting raising the reminder banner and the desktop notification.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asUser, openMeetings, ORG, USERS, watchNotifications } from "./helpers.js";

const saveDir = mkdtempSync(join(tmpdir(), "corvanta-ics-")) + "/";
useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
const notifications = await watchNotifications();
after(() => notifications.stop());

const utc = (iso: string) => iso.replace(/[-:]/g, "").replace(/\.\d{3}/, "");

test("a scheduled meeting shows in Upcoming and the calendar, and its .ics is saved through the Save dialog", async () => {
  const { page } = await signedIn();
  await openMeetings(page);
  await page.getByRole("button", { name: /Schedule Meeting/ }).click();
  const dialog = page.getByRole("dialog", { name: "Schedule meeting" });
  // The proposed start, about an hour ahead, is read on the organisation's clock (Europe/Berlin, not
  // this machine's UTC), which every other time of the app is shown on.
  const proposed = await dialog.getByLabel("Date & time").inputValue();
  const berlin = (t: number) =>
    new Intl.DateTimeFormat("sv-SE", { timeZone: "Europe/Berlin", dateStyle: "short", timeStyle: "short" }).format(t).replace(" ", "T");
  assert.ok(proposed >= berlin(Date.now() + 45 * 60_000), `proposed ${proposed}, now ${berlin(Date.now())} in Berlin`);
  await dialog.getByPlaceholder("e.g. Product standup").fill("Design review; Q3, final");
  await dialog.getByPlaceholder("What's this meeting about?").fill("Walk through the mock-ups");
  await dialog.getByLabel("Duration").selectOption("45");
  await dialog.getByPlaceholder("Search people…").fill("Hana");
  await dialog.getByRole("checkbox").first().check();
  // Hana is out for two weeks in the seed: the hint names her and the picker marks her.
  await dialog.getByText("Busy at this time: Hana Sato").waitFor();
  await dialog.getByText("Busy", { exact: true }).waitFor();
  await dialog.getByRole("button", { name: "Schedule", exact: true }).click();
  await page.getByText("Meeting scheduled").waitFor();

  const meetings = (await (await asUser("ada@corvanta.test"))("GET", "/meetings")) as Array<Record<string, any>>;
  const m = meetings.find((x) => x.title === "Design review; Q3, final")!;
  assert.deepEqual([m.durationMinutes, m.invitees.map((i: { userId: string }) => i.userId).length, new Date(m.scheduledAt).getUTCMinutes() % 15], [45, 1, 0]);

  const card = page.getByRole("article", { name: "Design review; Q3, final" });
  await card.waitFor();
  await card.getByText(/In (\d+ min|\dh)/).waitFor();
  await page.getByRole("region", { name: "Upcoming in next 7 days" }).getByText("Design review; Q3, final").waitFor();
  // Days are the organisation's (or, without a zone, this machine's, as the app's).
  const orgs = (await (await asUser("ada@corvanta.test"))("GET", "/organisations")) as Array<{ id: string; timezone: string | null }>;
  const zone = orgs.find((o) => o.id === ORG)?.timezone ?? undefined;
  const day = new Intl.DateTimeFormat("en-CA", { timeZone: zone, year: "numeric", month: "2-digit", day: "2-digit" }).format(new Date(m.scheduledAt));
  const cell = page.getByRole("region", { name: "Calendar" }).getByRole("button", { name: day, exact: true });
  assert.equal(await cell.getAttribute("data-marked"), "true");
  // Focus, not hover: the list above can grow as the card arrives and move the cell from under a pointer.
  await cell.focus();
  await page.getByRole("tooltip").getByText("Design review; Q3, final").waitFor();
  await cell.click();
  await page.getByText("Filtered by day ✕").waitFor();

  await card.getByRole("button", { name: "Meeting options" }).click();
  await page.getByRole("menuitem", { name: "Add to calendar" }).click();
  const cal = page.getByRole("dialog", { name: "Add to calendar" });
  await cal.getByLabel("Reminder").selectOption("60");
  await cal.getByRole("button", { name: "Download .ics" }).click();
  const file = join(saveDir, "Design_review_Q3_final.ics");
  await page.getByText("Saved to " + file).waitFor();
  const text = readFileSync(file, "utf8");
  const end = new Date(Date.parse(m.scheduledAt) + 45 * 60_000).toISOString();
  const lines = text.split("\r\n");
  assert.match(lines[6]!, /^DTSTAMP:\d{8}T\d{6}Z$/);
  lines[6] = "DTSTAMP";
  assert.deepEqual(lines, [
    "BEGIN:VCALENDAR",
    "VERSION:2.0",
    "PRODID:-//Corvanta//Meetings//EN",
    "CALSCALE:GREGORIAN",
    "BEGIN:VEVENT",
    `UID:${m.id}@corvanta`,
    "DTSTAMP",
    `DTSTART:${utc(m.scheduledAt)}`,
    `DTEND:${utc(end)}`,
    "SUMMARY:Design review\\; Q3\\, final",
    "DESCRIPTION:Walk through the mock-ups",
    "BEGIN:VALARM",
    "ACTION:DISPLAY",
    "TRIGGER:-PT60M",
    "DESCRIPTION:Design review\\; Q3\\, final",
    "END:VALARM",
    "END:VEVENT",
    "END:VCALENDAR",
  ]);
  assert.ok(!text.endsWith("\r\n"));
});

test("a due meeting raises the banner and the desktop notification once; Dismiss removes it", async () => {
  const { page } = await signedIn();
  await page.getByTestId("layout").waitFor({ timeout: 20_000 });
  const title = "Due sync " + Date.now();
  await control("POST", "/__control/meetings", { title, scheduledInMinutes: -5, durationMinutes: 30, createdBy: USERS.milo, inviteeIds: [USERS.ada] });
  const banner = page.getByRole("alert", { name: "Reminder " + title });
  await banner.getByText("Scheduled for now").waitFor({ timeout: 40_000 });
  await until("the desktop notification", () => notifications.seen().find((n) => n.title === "Meeting starting" && n.body === `"${title}" is ready to join.`));
  await banner.getByRole("button", { name: "Dismiss" }).click();
  await banner.waitFor({ state: "detached" });
  assert.equal(notifications.seen().filter((n) => n.body.includes(title)).length, 1);
});
