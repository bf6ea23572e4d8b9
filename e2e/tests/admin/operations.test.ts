// The operations tables as an administrator works them, over another member's records: a channel
// renamed, a project edited and archived, another deleted after its confirmation, a live meeting
// ended and the ended ones cleared, a file deleted after its confirmation. The link pages: the
// Recruitment section embeds recruiting's jobs board and its links open the hub at their tab; the
// HRMS and Analytics links open their areas.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, openSection, section, shots } from "./support.js";

const MILO = "milo@corvanta.test";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

type Named = { id: string; name?: string; title?: string; status?: string; originalName?: string };

test("rename a channel, edit, archive and delete projects, end a live meeting, clear the ended ones and delete a file", async () => {
  // Milo's private channel and his projects: Ada is in none of them, yet administers them all.
  const channel: Named = await apiAs(MILO, "POST", "/channels", { name: "ops-room", type: "private" });
  const project: Named = await apiAs(MILO, "POST", "/projects", { name: "Doomed Initiative" });
  const kept: Named = await apiAs(MILO, "POST", "/projects", { name: "Roadmap Refresh" });
  const live: Named = await apiAs(ADA, "POST", "/meetings", { title: "Ops standup" });
  await apiAs(ADA, "POST", `/meetings/${live.id}/start`);
  const { page } = await signedIn();

  await openSection(page, "Collaboration");
  const channels = page.getByTestId("channels-card");
  const row = channels.getByTestId("table-row").filter({ hasText: "ops-room" });
  await row.getByLabel("Private").waitFor();
  await channels.getByLabel("Channel type").selectOption("public");
  await row.waitFor({ state: "detached" });
  await channels.getByLabel("Channel type").selectOption("");
  await row.getByRole("button", { name: "Edit channel ops-room" }).click();
  const edit = page.getByRole("dialog", { name: "Edit channel" });
  await edit.getByLabel("Name").fill("ops-war-room");
  await edit.getByRole("button", { name: "Save" }).click();
  await channels.getByTestId("table-row").filter({ hasText: "ops-war-room" }).waitFor();
  assert.equal(((await apiAs(ADA, "GET", "/channels")) as Named[]).find((c) => c.id === channel.id)?.name, "ops-war-room");

  await openSection(page, "Work Management");
  const projects = page.getByTestId("projects-card");
  const filter = projects.getByLabel("Project filter");
  await projects.getByRole("button", { name: "Edit project Roadmap Refresh" }).click();
  const editor = page.getByRole("dialog", { name: "Edit project" });
  await editor.getByLabel("Name").fill("Roadmap 2027");
  await editor.getByLabel("Status").selectOption("on-hold");
  await editor.getByRole("button", { name: "Save" }).click();
  await editor.waitFor({ state: "detached" });
  await filter.selectOption({ label: "Status: on hold" });
  const roadmap = projects.getByTestId("table-row").filter({ hasText: "Roadmap 2027" });
  await roadmap.getByText("on-hold").waitFor();
  await roadmap.getByRole("button", { name: "Archive Roadmap 2027" }).click();
  await roadmap.waitFor({ state: "detached" });
  await filter.selectOption({ label: "Archived" });
  await roadmap.getByText("archived").waitFor();
  const stored = ((await apiAs(MILO, "GET", "/projects")) as Named[]).find((p) => p.id === kept.id);
  assert.deepEqual([stored?.name, stored?.status], ["Roadmap 2027", "archived"]);
  await filter.selectOption({ label: "Active" });
  await projects.getByRole("button", { name: "Delete project Doomed Initiative" }).click();
  const ask = page.getByRole("dialog", { name: "Delete project" });
  await ask.getByText('Delete the project "Doomed Initiative"? This cannot be undone.').waitFor();
  await ask.getByRole("button", { name: "Delete" }).click();
  await projects.getByTestId("table-row").filter({ hasText: "Doomed Initiative" }).waitFor({ state: "detached" });
  assert.ok(!((await apiAs(ADA, "GET", "/projects")) as Named[]).some((p) => p.id === project.id));

  await openSection(page, "Meetings");
  const meetings = page.getByTestId("meetings-card");
  await meetings.getByLabel("Meeting status").selectOption("live");
  await meetings.getByRole("button", { name: "End Ops standup" }).click();
  await page.getByRole("dialog", { name: "End meeting" }).getByRole("button", { name: "End" }).click();
  await meetings.getByTestId("table-row").filter({ hasText: "Ops standup" }).waitFor({ state: "detached" });
  await meetings.getByLabel("Meeting status").selectOption("ended");
  await meetings.getByTestId("table-row").filter({ hasText: "Ops standup" }).waitFor();
  const ended = ((await apiAs(ADA, "GET", "/meetings")) as Named[]).filter((m) => m.status === "ended").length;
  assert.ok(ended >= 2, "the seeded ended meeting and the one just ended");
  await shots(page, "meetings");
  await meetings.getByRole("button", { name: `Clear ${ended} ended` }).click();
  const clear = page.getByRole("dialog", { name: "Clear ended meetings" });
  await clear.getByText(`Delete ${ended} ended meetings? This cannot be undone.`).waitFor();
  await clear.getByRole("button", { name: "Clear" }).click();
  await meetings.getByText("No meetings").waitFor();
  assert.equal(((await apiAs(ADA, "GET", "/meetings")) as Named[]).filter((m) => m.status === "ended").length, 0);

  await openSection(page, "Files & Storage");
  await page.getByTestId("storage-bar").first().waitFor();
  await page.getByText(/^Per-member quota: /).waitFor();
  await page.getByTestId("placeholder-card").filter({ hasText: "External share links" }).waitFor();
  const files = page.getByTestId("files-card");
  const first = files.getByTestId("table-row").first();
  await first.waitFor();
  const name = (await first.locator("td").first().textContent())!;
  const before: Named[] = await apiAs(ADA, "GET", "/files");
  const target = before.find((f) => f.originalName === name)!;
  await shots(page, "files");
  await first.getByRole("button", { name: `Delete file ${name}` }).click();
  const del = page.getByRole("dialog", { name: "Delete file" });
  await del.getByText(`Delete "${name}"? This cannot be undone.`).waitFor();
  await del.getByRole("button", { name: "Delete" }).click();
  await until("the file gone", async () => !((await apiAs(ADA, "GET", "/files")) as Named[]).some((f) => f.id === target.id));
});

test("the link pages: recruiting's board embedded and its links at their tab; HRMS and Analytics open their areas", async () => {
  const { page } = await signedIn();
  await openSection(page, "Recruitment");
  const board = page.getByTestId("board-recruiting.jobs");
  await board.getByRole("heading", { name: "Job openings" }).waitFor();
  // The board is recruiting's own: its job list, not a link.
  await board
    .getByRole("button", { name: /new job/i })
    .first()
    .waitFor();
  await shots(page, "recruitment");

  const link = (name: string) =>
    section(page)
      .getByRole("button", { name: new RegExp("^" + name) })
      .first();
  const hubTab = page.getByRole("tablist", { name: "Interview" }).getByRole("tab", { selected: true });
  const hrTab = (id: string) => page.locator(`[data-testid="hr-tab"][data-tab="${id}"]`);
  // [section, link, what opens]
  const journeys: Array<[string, string, () => Promise<void>]> = [
    ["Recruitment", "Evaluations", () => hubTab.filter({ hasText: "Evaluations" }).waitFor()],
    ["Recruitment", "Templates", () => hubTab.filter({ hasText: "Templates" }).waitFor()],
    ["HRMS", "Leave", () => hrTab("leave").waitFor()],
    ["HRMS", "Open HR overview", () => hrTab("overview").waitFor()],
    ["Analytics", "HR analytics", () => hrTab("analytics").waitFor()],
    ["Analytics", "Recruitment analytics", () => hubTab.filter({ hasText: "Overview" }).waitFor()],
    ["Analytics", "Home dashboard", () => page.locator('[data-testid="page"][data-view="home"]').waitFor()],
  ];
  for (const [name, label, opened] of journeys) {
    await openSection(page, name);
    if (name === "HRMS") await shots(page, "hrms-links");
    await link(label).click();
    await opened();
  }
});
