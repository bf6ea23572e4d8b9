// Threads in the real app: replies with a draft of their own, following, adding people, the other
// member's reply count, a channel made from the thread, opening a thread from a link, and a long
// thread's older replies.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { EXE } from "../../lib/app.js";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { historyId } from "../../../testing/service/src/routes/chat-history.js";
import { THREAD_PARENT } from "../../../testing/service/src/routes/chat-threads.js";
import { ADA, MILO, chatApp, composer, connected, messageAction, messageRow, openChat, postAs, reportOnline, until } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

const rowOf = (page: import("playwright-core").Page, id: string) => page.locator(`[data-testid="message"][data-message-id="${id}"]`);

test("reply in a thread with its own draft, follow, add a person, the count grows for the other member, channel from the thread", async () => {
  const { page } = await signedIn();
  await reportOnline(page);
  const milo = await chatApp(MILO, { ownKeyring: true });
  try {
    await Promise.all([openChat(page, "Channels", "general"), openChat(milo.page, "Channels", "general")]);
    await connected(page);
    await rowOf(milo.page, THREAD_PARENT).getByRole("button", { name: "3 replies" }).waitFor();

    await rowOf(page, THREAD_PARENT).getByRole("button", { name: "3 replies" }).click();
    const panel = page.getByTestId("thread-panel");
    await panel.getByText("Thread reply 3").waitFor();
    await panel.getByTestId("thread-participants").filter({ hasText: "Milo Fischer" }).waitFor();
    assert.match(await panel.getByTestId("thread-participants").innerText(), /Hana Sato/);

    // A draft typed in the thread stays with the thread, not with the channel.
    const reply = panel.getByTestId("composer").locator("textarea");
    assert.equal(await reply.getAttribute("placeholder"), "Reply in thread");
    // The narrow panel's hint is read whole, not cut off.
    const hint = panel.getByTestId("composer-hint");
    assert.match(await hint.innerText(), /\/ for commands$/);
    assert.ok(await hint.evaluate((el) => el.scrollWidth <= el.clientWidth && el.scrollHeight <= el.clientHeight), "the hint fits its box");
    await reply.fill("Count me in");
    await panel.getByRole("button", { name: "Close thread" }).click();
    assert.equal(await composer(page).inputValue(), "");
    // The Drafts page lists it and opens the thread it belongs to.
    await page.getByRole("button", { name: "Drafts", exact: true }).click();
    await page.getByTestId("draft-entry").filter({ hasText: "Count me in" }).getByRole("button").first().click();
    await page.locator(`[data-testid="thread-panel"][data-parent-id="${THREAD_PARENT}"]`).waitFor();
    await until("the thread's draft restored", async () => (await reply.inputValue()) === "Count me in");
    await reply.press("Enter");
    await panel.getByTestId("message").filter({ hasText: "Count me in" }).waitFor();
    // The other member's list counts the reply; the channel's list does not show it.
    await rowOf(milo.page, THREAD_PARENT).getByRole("button", { name: "4 replies" }).waitFor({ timeout: 15_000 });
    assert.equal(await messageRow(milo.page, "Count me in").count(), 0);

    // A quoted reply inside the thread.
    await messageAction(panel.getByTestId("message").filter({ hasText: "Thread reply 2" }), "Quote reply");
    await panel.getByText("Replying to Hana Sato").waitFor();
    await reply.fill("Agreed");
    await reply.press("Enter");
    await panel.getByTestId("message").filter({ hasText: "Agreed" }).getByTestId("quoted").filter({ hasText: "Thread reply 2" }).waitFor();

    // Replying made Ada a follower; unfollow and follow again.
    const participants = panel.getByTestId("thread-participants");
    await participants.getByText("Following").waitFor();
    await participants.getByRole("button", { name: "Unfollow thread" }).click();
    await participants.getByRole("button", { name: "Follow thread" }).click();
    await participants.getByText("Following").waitFor();

    // Add people: the parent's sender is "Owner", followers "In thread"; Mira is added.
    await participants.getByRole("button", { name: "Add people" }).click();
    const add = page.getByRole("dialog", { name: "Add people to thread" });
    const people = add.getByTestId("thread-people");
    await people.locator("label", { hasText: "Milo Fischer" }).filter({ hasText: "In thread" }).waitFor();
    await people.locator("label", { hasText: "Mira Okafor" }).getByRole("checkbox").check();
    await add.getByRole("button", { name: "Add", exact: true }).click();
    await add.waitFor({ state: "detached" });
    await participants.filter({ hasText: "Mira Okafor" }).waitFor();
    // The other app hears of the new follower through the message's update.
    await rowOf(milo.page, THREAD_PARENT).getByRole("button", { name: "5 replies" }).click();
    await milo.page.getByTestId("thread-participants").filter({ hasText: "Mira Okafor" }).waitFor({ timeout: 15_000 });

    // Its link is copied (the button says so for a moment); the thread becomes a task in the first project.
    await panel.getByRole("button", { name: "Copy link" }).click();
    await panel.getByRole("button", { name: "Link copied" }).waitFor();
    await panel.getByRole("button", { name: "Copy link" }).waitFor();
    await panel.getByRole("button", { name: "Convert to task" }).click();
    const convert = page.getByRole("dialog", { name: "Convert thread to task" });
    assert.equal(await convert.getByTestId("thread-task-title").innerText(), "Reminder: timesheets are due on Friday. (#296)");
    await convert.getByRole("button", { name: "Convert to task" }).click();
    await page.getByText(/^Task created in /).waitFor();

    // A channel from the thread: the suggested name, then the new channel opens.
    await panel.getByRole("button", { name: "Create channel from thread" }).click();
    const create = page.getByRole("dialog", { name: "Create channel from thread" });
    assert.equal(await create.getByLabel("Channel name").inputValue(), "reminder-timesheets-are-due-on-friday-29");
    await create.getByRole("button", { name: "Create channel" }).click();
    await page.getByText("Channel #reminder-timesheets-are-due-on-friday-29 created").waitFor();
    await page.getByTestId("channel-title").filter({ hasText: "#reminder-timesheets-are-due-on-friday-29" }).waitFor();
    assert.deepEqual(milo.violations, []);
  } finally {
    await milo.close();
  }
});

test("a link to a message several pages back opens its thread; an unknown one opens none", async () => {
  const app = await signedIn();
  const { page } = app;
  await openChat(page, "Channels", "general");
  const launch = (link: string) =>
    new Promise<number | null>((resolve) => spawn(EXE, ["--test-mode", link], { env: app.home.env, stdio: "ignore" }).on("exit", resolve));

  const far = historyId(40);
  assert.equal(await launch(`corvanta://channel/${IDS.channelGeneral}/message/${far}`), 0);
  await page.locator(`[data-testid="thread-panel"][data-parent-id="${far}"]`).waitFor({ timeout: 30_000 });
  await page.getByTestId("thread-panel").getByText("No replies yet.").waitFor();

  // Not a message of the channel: every older page is read, then the request is dropped.
  await page.reload();
  await openChat(page, "Channels", "general");
  assert.equal(await launch(`corvanta://channel/${IDS.channelGeneral}/message/00000000-0000-4000-8000-00000000dead`), 0);
  await page.getByRole("button", { name: "Load older messages" }).waitFor({ state: "detached", timeout: 30_000 });
  assert.equal(await page.getByTestId("thread-panel").count(), 0);
});

test("a long thread opens at its newest replies; Load older replies brings the first ones", async () => {
  const { page } = await signedIn();
  const parent = (await postAs(MILO, IDS.channelGeneral, "A long thread")) as { id: string };
  for (let i = 1; i <= 55; i++)
    await control("POST", "/__control/messages", { email: MILO, channelId: IDS.channelGeneral, content: `Long reply ${i}`, parentMessageId: parent.id });
  await openChat(page, "Channels", "general");
  await rowOf(page, parent.id).getByRole("button", { name: "55 replies" }).click();
  const panel = page.getByTestId("thread-panel");
  await panel.getByText("Long reply 55", { exact: true }).waitFor();
  assert.equal(await panel.getByText("Long reply 1", { exact: true }).count(), 0);
  await panel.getByRole("button", { name: "Load older replies" }).click();
  await panel.getByText("Long reply 1", { exact: true }).waitFor();
  await panel.getByRole("button", { name: "Load older replies" }).waitFor({ state: "detached" });
  // Oldest first, each once: all 55 are in the list, and the rows drawn at the top and, once
  // scrolled down, at the bottom run on without a gap or a repeat.
  assert.equal(await panel.getByTestId("thread-replies").getAttribute("data-count"), "55");
  const drawn = async () => [...(await panel.getByTestId("message").allInnerTexts()).join("\n").matchAll(/Long reply (\d+)/g)].map((m) => Number(m[1]));
  const top = await drawn();
  assert.deepEqual(
    top,
    Array.from({ length: top.length }, (_, i) => i + 1),
  );
  await panel.getByTestId("thread-replies").evaluate((el) => el.scrollTo(0, el.scrollHeight));
  await panel.getByText("Long reply 55", { exact: true }).waitFor();
  const bottom = await drawn();
  assert.deepEqual(
    bottom,
    Array.from({ length: bottom.length }, (_, i) => 56 - bottom.length + i),
  );
});
