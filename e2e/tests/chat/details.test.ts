// The details panels and "Create task" in the real app: a task from a message lands in the chosen
// project; a channel's pinned messages, members with moderator changes and links (opened through
// the desktop's browser); a conversation's partner and facts; a file sent in a conversation in its
// details; a failed upload in a thread.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { useSignedInApp } from "../../lib/shared.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { PROJECT_IDS } from "../../../testing/service/src/projects-seed.js";
import { historyId } from "../../../testing/service/src/routes/chat-history.js";
import { THREAD_PARENT } from "../../../testing/service/src/routes/chat-threads.js";
import { ADA, chatApp, composer, messageAction, messageRow, openChat, postAs, until } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("Create task on a message lands in the chosen project with its fields", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "general");
  const id = historyId(299);
  const row = page.locator(`[data-testid="message"][data-message-id="${id}"]`);
  await messageAction(row, "Create task");
  const dialog = page.getByRole("dialog", { name: "Create task" });
  await dialog.getByText("Turn this message into a task.").waitFor();
  assert.equal(await dialog.getByLabel("Title").inputValue(), "Can someone review the onboarding checklist? (#299)");
  await until("the projects listed", async () => (await dialog.getByLabel("Project").locator("option").count()) > 1);
  assert.equal(await dialog.getByLabel("Assignee").inputValue(), "");
  await dialog.getByLabel("Project").selectOption({ label: "Beacon" });
  await dialog.getByLabel("Priority").selectOption({ label: "High" });
  await dialog.getByLabel("Assignee").selectOption({ label: "Milo Fischer" });
  await dialog.getByLabel("Due date").fill("2027-01-15");
  await dialog.getByRole("button", { name: "Create task" }).click();
  await page.getByText("Task created in Beacon").waitFor();
  const [task] = (await control("GET", "/__control/chat/tasks")) as Array<Record<string, unknown>>;
  assert.deepEqual(
    {
      projectId: task!.projectId,
      messageId: task!.messageId,
      priority: task!.priority,
      status: task!.status,
      assigneeId: task!.assigneeId,
      dueDate: task!.dueDate,
      description: task!.description,
      startDate: task!.startDate,
    },
    {
      projectId: PROJECT_IDS.beacon,
      messageId: id,
      priority: "high",
      status: "todo",
      assigneeId: IDS.users.member,
      dueDate: "2027-01-15",
      description: null,
      startDate: null,
    },
  );
});

test("channel details: pinned messages, moderator and demote, links opened outside", async () => {
  const links = homeRecordingLinks();
  const app = await chatApp(ADA, { home: links.home });
  after(() => app.close());
  const { page } = app;
  await openChat(page, "Channels", "general");
  await postAs(ADA, IDS.channelGeneral, "Specs live at https://docs.example.test/spec, see there.");
  const row = page.locator(`[data-testid="message"][data-message-id="${historyId(298)}"]`);
  await messageAction(row, "More options");
  await row.getByRole("menuitem", { name: "Pin message" }).click();
  await page.getByRole("dialog", { name: "Pin message" }).getByRole("button", { name: "Pin", exact: true }).click();
  await page.getByTestId("pinned-bar").waitFor();

  // The newest row's menu opens above its button: below, the list would cut it off.
  const newest = page.locator('[data-testid="message"]').last();
  await messageAction(newest, "More options");
  const menu = newest.getByRole("menu");
  const [menuBox, listBox] = [await menu.boundingBox(), await page.getByTestId("message-list").boundingBox()];
  assert.ok(menuBox!.y >= listBox!.y && menuBox!.y + menuBox!.height <= listBox!.y + listBox!.height, "the menu is inside the list");
  await newest.getByRole("menuitem", { name: "Forward" }).waitFor();
  await newest.getByRole("button", { name: "More options" }).click();
  await menu.waitFor({ state: "detached" });

  await page.getByRole("button", { name: "Channel details" }).click();
  const panel = page.getByTestId("channel-details");
  await panel.getByTestId("details-pinned").filter({ hasText: "(#298)" }).waitFor();
  // The panel takes its default width for the window as it is now (the app starts before the window
  // is maximised); every tab shows whole, and nothing scrolls the panel sideways.
  const fit = await page.getByTestId("details-panel").evaluate((aside) => {
    const box = aside.getBoundingClientRect();
    const tabs = [...aside.querySelectorAll('[role="tab"]')].map((t) => t.getBoundingClientRect());
    return {
      width: Math.round(box.width) === Math.min(320, Math.round(0.18 * innerWidth)),
      sideways: aside.scrollWidth > aside.clientWidth,
      cut: tabs.filter((t) => t.left < box.left || t.right > box.right).length,
      tabs: tabs.length,
    };
  });
  assert.deepEqual(fit, { width: true, sideways: false, cut: 0, tabs: 4 });
  assert.match(await panel.innerText(), /Created by Ada Lindqvist/);
  assert.match(await panel.innerText(), /1 pinned/);

  await panel.getByRole("tab", { name: /^Members \(\d+\)$/ }).click();
  const milo = panel.locator(`[data-user-id="${IDS.users.member}"]`);
  assert.equal(await panel.locator(`[data-user-id="${IDS.users.admin}"]`).getByRole("button").count(), 0);
  await milo.getByRole("button", { name: "Moderator" }).click();
  await milo.getByRole("button", { name: "Demote" }).waitFor();
  assert.match(await milo.innerText(), /Moderator\nDemote/);
  await milo.getByRole("button", { name: "Demote" }).click();
  await milo.getByRole("button", { name: "Moderator" }).waitFor();

  await panel.getByRole("tab", { name: "Links" }).click();
  const appAt = page.url();
  await panel.getByTestId("details-links").getByRole("button", { name: "https://docs.example.test/spec" }).click();
  await until("the link handed to the desktop", async () => links.openedLinks().includes("https://docs.example.test/spec"));
  assert.equal(page.url(), appAt, "the window stays on the app");
});

test("conversation details: the partner, their e-mail and role", async () => {
  const { page } = await signedIn();
  await openChat(page, "Messages", "Milo Fischer");
  await page.getByRole("button", { name: "Conversation details" }).click();
  const panel = page.getByTestId("conversation-details");
  await panel.getByText("milo@corvanta.test").waitFor();
  const text = await panel.innerText();
  assert.match(text, /Milo Fischer/);
  assert.match(text, /Member/);
  assert.match(text, /Shared files \(0\)/);
  assert.match(text, /Shared links \(0\)/);
  assert.doesNotMatch(text, /Participants \(/);
});

test("a file sent in a conversation is listed under its shared files", async () => {
  const { page } = await signedIn();
  await openChat(page, "Messages", "Milo Fischer");
  await page
    .getByTestId("composer")
    .locator('input[type="file"]')
    .setInputFiles({ name: "minutes.txt", mimeType: "text/plain", buffer: Buffer.from("decisions\n") });
  await page.getByTestId("attached-files").filter({ hasText: "minutes.txt" }).waitFor();
  await composer(page).fill("the minutes");
  await composer(page).press("Enter");
  await messageRow(page, "the minutes").locator("xpath=self::*[not(@data-pending)]").getByTestId("attachment-card").waitFor();
  await page.getByRole("button", { name: "Conversation details" }).click();
  const panel = page.getByTestId("conversation-details");
  await panel.getByText("Shared files (1)").waitFor();
  await panel.getByTestId("details-files").getByTestId("attachment-card").filter({ hasText: "minutes.txt" }).waitFor();
});

test("a failed upload in a thread says so and attaches nothing; the next try goes with the reply", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "general");
  await page.locator(`[data-testid="message"][data-message-id="${THREAD_PARENT}"]`).getByRole("button", { name: "3 replies" }).click();
  const panel = page.getByTestId("thread-panel");
  await panel.getByText("Thread reply 3").waitFor();
  const file = { name: "draft.txt", mimeType: "text/plain", buffer: Buffer.from("v1\n") };
  await double.fault({ path: "/files/presign-upload", kind: "status", status: 500, times: 1, body: { message: "Storage is busy" } });
  await panel.getByTestId("composer").locator('input[type="file"]').setInputFiles(file);
  await page.getByText("Couldn't upload the file").first().waitFor();
  await until("the upload settled", async () => (await panel.getByText("Uploading…").count()) === 0);
  assert.equal(await panel.getByText("draft.txt").count(), 0);

  await panel.getByTestId("composer").locator('input[type="file"]').setInputFiles(file);
  await panel.getByText("draft.txt").waitFor();
  const reply = panel.getByTestId("composer").locator("textarea");
  await reply.fill("second try");
  await reply.press("Enter");
  await panel.getByTestId("message").filter({ hasText: "second try" }).getByTestId("attachment-card").filter({ hasText: "draft.txt" }).waitFor();
});
