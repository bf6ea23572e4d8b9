// The operations tables as an administrator works them: a channel renamed, a project deleted after
// its confirmation, a live meeting ended and the ended ones cleared, a file deleted after its
// confirmation; the Recruitment section embeds recruiting's jobs board.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, openSection, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

type Named = { id: string; name?: string; title?: string; status?: string; originalName?: string };

test("rename a channel, delete a project, end a live meeting, clear the ended ones and delete a file", async () => {
  const channel: Named = await apiAs(ADA, "POST", "/channels", { name: "ops-room", type: "private" });
  const project: Named = await apiAs(ADA, "POST", "/projects", { name: "Doomed Initiative" });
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

test("the Recruitment section embeds recruiting's jobs board", async () => {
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
});
