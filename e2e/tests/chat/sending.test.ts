// Sending that survives a dropped connection and a refusal, and drafts and saved messages that
// survive a restart of the app on the same home.
import { test } from "node:test";
import assert from "node:assert/strict";
import { newHome } from "../../lib/app.js";
import { double } from "../../lib/double.js";
import { useServiceDouble } from "../../lib/double.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { ADA, chatApp, composer, messageRow, openChat, refuseRealtime, send, storedMessages, until, messageAction } from "./helpers.js";

useServiceDouble();

test("a message sent while the realtime host refuses waits as pending and is stored once after reconnect", async () => {
  const ada = await chatApp(ADA);
  await openChat(ada.page, "Channels", "general");
  await refuseRealtime(true);
  await send(ada.page, "written offline");
  const pending = messageRow(ada.page, "written offline");
  await pending.filter({ hasText: "Sending when online…" }).waitFor({ timeout: 10_000 });
  assert.equal(await pending.getAttribute("data-pending"), "true");
  // A pending message offers no actions.
  assert.equal(await pending.getByTestId("message-actions").count(), 0);
  assert.equal((await storedMessages(IDS.channelGeneral)).filter((m) => m.content === "written offline").length, 0);

  await refuseRealtime(false);
  await until("the stored message", async () => (await storedMessages(IDS.channelGeneral)).filter((m) => m.content === "written offline").length === 1);
  await ada.page.locator('[data-testid="message"][data-pending="true"]').first().waitFor({ state: "detached", timeout: 15_000 });
  // The stored message takes the pending row's place once the list is fetched again.
  await messageRow(ada.page, "written offline").first().waitFor({ timeout: 15_000 });
  assert.equal(await messageRow(ada.page, "written offline").count(), 1);
  assert.equal((await storedMessages(IDS.channelGeneral)).filter((m) => m.content === "written offline").length, 1);
  assert.deepEqual(ada.violations, []);
});

test("a refused send shows the toast and puts the text and the quote back", async () => {
  const ada = await chatApp(ADA);
  await openChat(ada.page, "Channels", "general");
  const quoted = messageRow(ada.page, "Picking this up again.");
  await messageAction(quoted, "Quote reply");
  await ada.page.getByTestId("quote-bar").waitFor();
  await double.fault({
    path: "/messages",
    method: "POST",
    kind: "status",
    status: 403,
    body: { message: "You may not post here", code: "FORBIDDEN" },
    times: 1,
  });
  await send(ada.page, "this one is refused");
  await ada.page.getByText("You may not post here").waitFor({ timeout: 10_000 });
  assert.equal(await composer(ada.page).inputValue(), "this one is refused");
  await ada.page.getByTestId("quote-bar").waitFor();
  assert.equal(await messageRow(ada.page, "this one is refused").count(), 0);
  // Sent again, it goes through with its quote.
  await composer(ada.page).press("Enter");
  const row = messageRow(ada.page, "this one is refused");
  await row.getByTestId("quoted").waitFor({ timeout: 10_000 });
  assert.deepEqual(ada.violations, []);
});

test("a draft and a saved message are still there after a restart on the same home", async () => {
  const home = newHome();
  let ada = await chatApp(ADA, { home });
  await openChat(ada.page, "Channels", "general");
  const row = messageRow(ada.page, "Picking this up again.");
  await messageAction(row, "Save message");
  await row.getByRole("img", { name: "Saved" }).waitFor();
  await composer(ada.page).fill("half a thought");
  await ada.page.getByText("Draft saved").waitFor();
  await ada.page.waitForTimeout(800);
  await ada.close();

  ada = await chatApp(ADA, { home, signedIn: true });
  await openChat(ada.page, "Channels", "general");
  await until("the draft", async () => (await composer(ada.page).inputValue()) === "half a thought");
  await ada.page.getByRole("button", { name: "Drafts" }).click();
  await ada.page.getByTestId("draft-entry").filter({ hasText: "half a thought" }).filter({ hasText: "#general" }).waitFor();
  await openChat(ada.page, "Channels");
  await ada.page.getByRole("button", { name: "Saved items" }).click();
  await ada.page.getByTestId("saved-entry").filter({ hasText: "Picking this up again." }).waitFor();
  // Removing it leaves the empty page.
  await ada.page.getByRole("button", { name: "Remove from saved items" }).click();
  await ada.page.getByText("Nothing saved").waitFor();
  assert.deepEqual(ada.violations, []);
});
