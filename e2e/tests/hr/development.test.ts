// Development in the real app, as a line manager: a 1:1 scheduled (its meeting exists and "Join
// Meeting" opens it), an agenda item ticked, an action item in the to-do list, shared and private
// notes (the private one reaches nobody else), the 1:1 moved to a longer slot and completed; an
// external link handed to the desktop's browser, then changed, and that 1:1 cancelled; anonymous
// feedback stays unnamed to its recipient and unfound by its author's name, and recognition switched
// from an anonymous draft goes out named.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { hub, shots } from "./support.js";

useServiceDouble();
const LENA = "lena@corvanta.test";
const links = homeRecordingLinks();
let running: Awaited<ReturnType<typeof launchApp>> | undefined;
after(() => running?.close());

type One = {
  id: string;
  meetingId: string | null;
  meetingLink: string | null;
  employee: { firstName: string };
  status: string;
  durationMinutes: number;
  agendaItems: Array<{ text: string; isDone: boolean }>;
  notes: Array<{ text: string; visibility: string }>;
};

// A line manager's sidebar has no HR groups: she goes through Home's "HR Portal" to the hub's tab.
async function openDevelopment(page: Page) {
  await page.getByRole("button", { name: "Home", exact: true }).first().click();
  await page.getByRole("button", { name: "HR Portal", exact: true }).click();
  await hub(page).getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: "Development", exact: true }).click();
  await hub(page).getByTestId("development").waitFor({ timeout: 20_000 });
}

const pad = (n: number) => String(n).padStart(2, "0");

test("a 1:1 scheduled, joined, worked through and completed, and an external link opened; anonymous and named feedback", async () => {
  running = await launchApp({ home: links.home });
  const { page } = running;
  await signIn(page, LENA);
  await openDevelopment(page);
  const dev = hub(page).getByTestId("development");

  // Tomorrow at 10:00 on the organisation's clock (the page shows its own zone).
  const at = new Date(Date.now() + 86_400_000);
  const when = `${at.getFullYear()}-${pad(at.getMonth() + 1)}-${pad(at.getDate())}T10:00`;
  await dev.getByRole("button", { name: "Schedule 1:1" }).click();
  const schedule = page.getByRole("dialog", { name: "Schedule 1:1" });
  assert.equal(await schedule.getByLabel("Report *").locator("option", { hasText: "Lena Vogel" }).count(), 0, "the manager is no report");
  await schedule.getByLabel("Report *").selectOption({ label: "Sam Ortiz" });
  await schedule.getByLabel("When *").fill(when);
  await schedule.getByLabel("Minutes").selectOption("45");
  await schedule.getByLabel("Recurrence").selectOption({ label: "Weekly" });
  await schedule.getByRole("button", { name: "Schedule" }).click();
  await schedule.waitFor({ state: "detached" });
  const ones = (await apiAs(LENA, "GET", "/hrms/one-on-ones")) as One[];
  const made = ones.find((o) => o.employee.firstName === "Sam" && o.status === "scheduled" && o.agendaItems.length === 0)!;
  assert.ok(made.meetingId, "a meeting of the meetings area");
  const meeting = await apiAs("sam@corvanta.test", "GET", `/meetings/${made.meetingId}`);
  assert.equal(meeting.id, made.meetingId, "the report reaches the meeting");

  const item = dev.getByTestId("one-on-one").filter({ hasText: "Sam Ortiz" }).filter({ hasText: "45 min" });
  await item.click();
  const detail = dev.getByTestId("one-on-one-detail");
  await detail.getByText(" Corvanta meeting linked").waitFor();
  await detail.getByLabel("Add agenda item").fill("Career goals");
  await detail.getByLabel("Add agenda item").press("Enter");
  await detail.getByRole("checkbox", { name: "Career goals" }).check();
  await until(
    "the agenda item is done",
    async () => ((await apiAs(LENA, "GET", "/hrms/one-on-ones")) as One[]).find((o) => o.id === made.id)!.agendaItems[0]?.isDone === true,
    10_000,
  );
  await detail.getByLabel("New action").fill("Book the conference");
  await detail.getByLabel("Assignee").selectOption({ label: "Lena (manager)" });
  await detail.getByLabel("New action").press("Enter");
  await detail.getByTestId("action-item").filter({ hasText: "Book the conference" }).getByText(" · in tasks").waitFor();
  const todos = (await apiAs(LENA, "GET", "/todos")) as Array<{ title: string }>;
  assert.ok(
    todos.some((t) => t.title === "Book the conference"),
    "in the manager's to-do list",
  );
  await shots(page, "development-one-on-one");

  await detail.getByRole("button", { name: "Join Meeting" }).click();
  const lobby = page.getByRole("region", { name: "Pre-join" });
  await lobby.getByRole("heading", { name: "1:1 Lena / Sam" }).waitFor({ timeout: 20_000 });
  await lobby.getByRole("button", { name: "Back to Meetings" }).click();
  await openDevelopment(page);
  await dev.getByTestId("one-on-one").filter({ hasText: "Sam Ortiz" }).filter({ hasText: "45 min" }).click();
  // Notes: one shared with Sam, one for Lena alone.
  await detail.getByRole("tab", { name: "Shared with Sam" }).click();
  await detail.getByPlaceholder("Add notes this 1:1 meeting…").fill("Roadmap questions answered");
  await detail.getByRole("button", { name: "Save Notes" }).click();
  await detail.getByTestId("note").filter({ hasText: "Roadmap questions answered" }).waitFor();
  await detail.getByRole("tab", { name: "Private (only me)" }).click();
  await detail.getByPlaceholder("Add notes this 1:1 meeting (only you can see)…").fill("Check in on workload");
  await detail.getByRole("button", { name: "Save Notes" }).click();
  const privateNote = detail.getByTestId("note").filter({ hasText: "Check in on workload" });
  await privateNote.getByLabel("Private").waitFor();
  assert.equal(await detail.getByTestId("note").filter({ hasText: "Roadmap questions answered" }).count(), 0, "the private tab lists private notes");
  // HR reads every 1:1, and still not Lena's private note.
  const hrSees = ((await apiAs("hana@corvanta.test", "GET", "/hrms/one-on-ones")) as One[]).find((o) => o.id === made.id)!;
  assert.deepEqual(
    hrSees.notes.map((n) => [n.text, n.visibility]),
    [["Roadmap questions answered", "shared"]],
  );
  // A linked meeting keeps its link: the edit moves only the time and length.
  await detail.getByRole("button", { name: "Edit" }).click();
  const edit = page.getByRole("dialog", { name: "Edit 1:1" });
  await edit.getByText("Update the schedule or duration.").waitFor();
  assert.equal(await edit.getByLabel("Meeting link").count(), 0);
  await edit.getByLabel("Minutes").selectOption("60");
  await edit.getByRole("button", { name: "Save" }).click();
  await edit.waitFor({ state: "detached" });
  await dev.getByTestId("one-on-one").filter({ hasText: "Sam Ortiz" }).filter({ hasText: "60 min" }).waitFor();
  await detail.getByRole("button", { name: "Complete" }).click();
  await until(
    "the 1:1 is completed",
    async () => ((await apiAs(LENA, "GET", "/hrms/one-on-ones")) as One[]).find((o) => o.id === made.id)!.status === "completed",
    10_000,
  );

  // The seeded 1:1 with Milo has an outside link, shown without its scheme.
  await dev.getByRole("tab", { name: "Upcoming" }).click();
  await dev.getByTestId("one-on-one").filter({ hasText: "Milo Fischer" }).click();
  await detail.getByText("meet.example.test/lena-milo-weekly").waitFor();
  await detail.getByRole("button", { name: "Join Meeting" }).click();
  await until("the link handed to the browser", async () => links.openedLinks().includes("https://meet.example.test/lena-milo-weekly"), 10_000);
  // Without a linked meeting the edit changes the link too; then this 1:1 is called off.
  await detail.getByRole("button", { name: "Edit" }).click();
  await edit.getByText("Update the schedule, duration or meeting link.").waitFor();
  await edit.getByLabel("Meeting link").fill("https://meet.example.test/lena-milo-moved");
  await edit.getByRole("button", { name: "Save" }).click();
  await edit.waitFor({ state: "detached" });
  await detail.getByText("meet.example.test/lena-milo-moved").waitFor();
  await detail.getByRole("button", { name: "Cancel" }).click();
  await dev.getByTestId("one-on-one").filter({ hasText: "Milo Fischer" }).waitFor({ state: "detached" });
  const milos = ((await apiAs(LENA, "GET", "/hrms/one-on-ones")) as One[]).filter((o) => o.meetingLink === "https://meet.example.test/lena-milo-moved");
  assert.deepEqual(
    milos.map((o) => o.status),
    ["cancelled"],
  );

  // Feedback: Sam's anonymous note to Lena names nobody, and his name does not find it.
  // Enough thanks before the note to fill more than a page of the list.
  for (let i = 1; i <= 20; i++)
    await apiAs("sam@corvanta.test", "POST", "/hrms/feedback", {
      employeeId: "e-lena",
      kind: "praise",
      visibility: "public",
      isAnonymous: false,
      message: `Thanks, round ${i}`,
    });
  await apiAs("sam@corvanta.test", "POST", "/hrms/feedback", {
    employeeId: "e-lena",
    kind: "constructive",
    visibility: "private",
    isAnonymous: true,
    message: "Standups run long",
  });
  await page.reload();
  await page.getByTestId("layout").waitFor();
  await openDevelopment(page);
  await dev.getByRole("tab", { name: "Feedback & Recognition" }).click();
  const list = dev.getByTestId("feedback-list");
  const anon = list.getByTestId("feedback").filter({ hasText: "Standups run long" });
  await anon.getByText("Anonymous", { exact: true }).waitFor();
  // Newest first, twenty a page; a search starts again on the first page.
  const pager = dev.getByTestId("pager");
  await pager.getByText(/^Showing 1–20 of \d+$/).waitFor();
  await pager.getByRole("button", { name: "Next page" }).click();
  await pager.getByText(/^Showing 21–/).waitFor();
  await anon.waitFor({ state: "detached" });
  await dev.getByLabel("Search feedback").fill("Ortiz");
  await until("the search settles", async () => (await anon.count()) === 0, 10_000);
  await dev.getByLabel("Search feedback").fill("standups");
  await anon.waitFor();
  await dev.getByLabel("Search feedback").fill("");

  await dev.getByRole("button", { name: "Give Feedback" }).click();
  const give = page.getByRole("dialog", { name: "Give Feedback" });
  await give.getByLabel("To *").selectOption({ label: "Sam Ortiz" });
  await give.getByLabel("Type *").selectOption({ label: "Constructive" });
  await give.getByRole("checkbox", { name: "Post anonymously (for constructive or request)" }).check();
  await give.getByLabel("Type *").selectOption({ label: "Recognition" });
  await give.getByLabel("Message *").fill("Thank you for the calm release");
  await give.getByRole("button", { name: "Send feedback" }).click();
  await give.waitFor({ state: "detached" });
  await list.getByTestId("feedback").filter({ hasText: "Thank you for the calm release" }).getByText("Lena Vogel", { exact: true }).waitFor();
  const sent = (
    (await apiAs("sam@corvanta.test", "GET", "/hrms/feedback")) as Array<{ message: string; isAnonymous: boolean; author?: { firstName: string } }>
  ).find((f) => f.message === "Thank you for the calm release");
  assert.equal(sent?.isAnonymous, false);
  assert.equal(sent?.author?.firstName, "Lena");
  await shots(page, "development-feedback");
});
