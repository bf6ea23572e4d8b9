// Forwarding in the real app: two messages to two targets with the original sender, then a run
// that fails on its third request: the toast says so and what went stays forwarded.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { historyId } from "../../../testing/service/src/routes/chat-history.js";
import { ADA, messageAction, openChat, storedMessages, until } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

const row = (page: Page, n: number) => page.locator(`[data-testid="message"][data-message-id="${historyId(n)}"]`);

async function pickTwoAndChoose(page: Page) {
  await messageAction(row(page, 297), "More options");
  await row(page, 297).getByRole("menuitem", { name: "Forward" }).click();
  await page
    .getByTestId("selection-count")
    .filter({ hasText: /^1 \/\d+ messages selected$/ })
    .waitFor();
  await row(page, 298).getByRole("checkbox", { name: "Select message" }).check();
  await page.getByTestId("selection-count").filter({ hasText: /^2 \// }).waitFor();
  await page.getByRole("button", { name: "Forward to" }).click();
  const dialog = page.getByRole("dialog", { name: "Forward messages to" });
  await dialog.getByLabel("Search recipients").fill("zzz");
  await dialog.getByText("No recipients found.").waitFor();
  await dialog.getByLabel("Search recipients").fill("");
  assert.equal(await dialog.getByText("#general").count(), 0, "the current channel is no target");
  await dialog.getByLabel("#random").check();
  await dialog.getByLabel("#engineering").check();
  return dialog;
}

const forwardedIn = async (channelId: string) => (await storedMessages(channelId)).filter((m) => m.metadata?.forwarded);

test("forward two messages to two targets, then a run that fails on its third request", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "general");

  let dialog = await pickTwoAndChoose(page);
  await dialog.getByRole("button", { name: "Forward", exact: true }).click();
  await page.getByText("Forwarded 4 messages").waitFor();
  const random = await forwardedIn(IDS.channelRandom);
  assert.deepEqual(
    random.map((m) => m.metadata.forwarded.messageId),
    [historyId(297), historyId(298)],
  );
  // The original sender goes along by default: #298 is Milo's.
  assert.deepEqual(random[1]!.metadata.forwarded, {
    channelId: IDS.channelGeneral,
    messageId: historyId(298),
    senderId: IDS.users.member,
    senderName: random[1]!.metadata.forwarded.senderName,
  });
  assert.match(random[1]!.metadata.forwarded.senderName, /^Milo /);
  assert.equal((await forwardedIn(IDS.channelEngineering)).length, 2);

  // The second target refuses from now on: the run stops at its third request.
  dialog = await pickTwoAndChoose(page);
  await control("POST", `/__control/channels/${IDS.channelEngineering}/remove-member`, { email: ADA });
  await dialog.getByRole("button", { name: "Forward", exact: true }).click();
  await page.getByText("Couldn't forward messages").waitFor();
  assert.equal((await forwardedIn(IDS.channelRandom)).length, 4);
  assert.equal((await forwardedIn(IDS.channelEngineering)).length, 2);
  await until("selection mode left", async () => (await page.getByTestId("selection-bar").count()) === 0);
});
