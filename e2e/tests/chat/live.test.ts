// Two members on two real apps: messages, mentions, markup and snippets arrive live; content that
// looks like HTML stays text; unread badges, typing and "Seen" follow the other member.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { ADA, MILO, chatApp, composer, messageRow, openChat, postAs, send } from "./helpers.js";

useServiceDouble();

test("a message with a mention, bold text and HTML-looking text arrives live for the other member", async () => {
  const ada = await chatApp(ADA);
  const milo = await chatApp(MILO, { ownKeyring: true });
  await Promise.all([openChat(ada.page, "Channels", "general"), openChat(milo.page, "Channels", "general")]);

  // The mention list offers Milo; Enter puts "@Milo Fischer " in the text.
  const box = composer(ada.page);
  await box.click();
  await box.pressSequentially("Hi @Mil");
  await ada.page.getByRole("option", { name: "Milo Fischer" }).waitFor();
  await box.press("Enter");
  assert.equal(await box.inputValue(), "Hi @Milo Fischer ");
  await box.pressSequentially("this is **bold** and <img src=x onerror=window.__pwned=1>");
  await box.press("Enter");

  const row = messageRow(milo.page, "this is");
  await row.waitFor({ timeout: 15_000 });
  const text = await row.getByTestId("markup").innerText();
  assert.match(text, /^Hi @Milo Fischer this is bold and <img src=x onerror=window.__pwned=1>$/);
  assert.equal(await row.locator("strong").innerText(), "bold");
  assert.equal(await row.locator(`[data-mention="${IDS.users.member}"]`).innerText(), "@Milo Fischer");
  assert.equal(await row.locator("img").count(), 0);
  assert.equal(await milo.page.evaluate(() => (window as unknown as { __pwned?: number }).__pwned), undefined);
  // Stored with the mention as a token.
  assert.equal(await ada.page.getByTestId("composer").locator("textarea").inputValue(), "");

  // Typing shows on the other side and goes again once Ada stops.
  await box.pressSequentially("typing");
  await milo.page.getByTestId("typing-line").filter({ hasText: "Ada Lindqvist is typing…" }).waitFor({ timeout: 10_000 });
  await milo.page.getByTestId("typing-line").filter({ hasText: /^$/ }).waitFor({ timeout: 10_000 });

  // A message in a channel Milo is not looking at raises its badge; opening it clears it.
  await postAs(ADA, IDS.channelRandom, "over in random");
  const randomEntry = milo.page.getByTestId("channel-entry").filter({ hasText: "random" });
  await randomEntry.getByTestId("unread-badge").filter({ hasText: "1" }).waitFor({ timeout: 10_000 });
  // Nothing counted for the channel on screen.
  await postAs(ADA, IDS.channelGeneral, "still in general");
  await messageRow(milo.page, "still in general").waitFor();
  assert.equal(await milo.page.getByTestId("channel-entry").filter({ hasText: "general" }).getByTestId("unread-badge").count(), 0);
  await randomEntry.click();
  await messageRow(milo.page, "over in random").waitFor();
  assert.equal(await randomEntry.getByTestId("unread-badge").count(), 0);

  assert.deepEqual(ada.violations, []);
  assert.deepEqual(milo.violations, []);
});

test("a conversation shows Seen once the other member has read the newest message", async () => {
  const ada = await chatApp(ADA);
  const milo = await chatApp(MILO, { ownKeyring: true });
  await openChat(ada.page, "Messages", "Milo Fischer");
  await send(ada.page, "are you there?");
  await messageRow(ada.page, "are you there?").waitFor();
  assert.equal(await ada.page.getByTestId("seen").count(), 0);
  await openChat(milo.page, "Messages", "Ada Lindqvist");
  await messageRow(milo.page, "are you there?").waitFor();
  await ada.page.getByTestId("seen").waitFor({ timeout: 10_000 });
  assert.equal(await ada.page.getByText("End-to-end encrypted").count(), 0);
  assert.deepEqual(ada.violations, []);
  assert.deepEqual(milo.violations, []);
});
