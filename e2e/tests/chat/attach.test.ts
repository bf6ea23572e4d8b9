// Attaching in the real app: the file is uploaded at once, goes with the next message, and the
// row shows it as a file card.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { ADA, chatApp, composer, messageRow, openChat, storedMessages } from "./helpers.js";

useServiceDouble();

test("an attached file goes with the next message and shows as a card", async () => {
  const ada = await chatApp(ADA);
  const page = ada.page;
  await openChat(page, "Channels", "general");
  await page
    .getByTestId("composer")
    .locator('input[type="file"]')
    .setInputFiles({ name: "agenda.txt", mimeType: "text/plain", buffer: Buffer.from("1. plans\n2. dates\n") });
  await page.getByTestId("attached-files").filter({ hasText: "agenda.txt" }).waitFor();
  await composer(page).fill("today's agenda");
  await composer(page).press("Enter");
  const row = messageRow(page, "today's agenda").locator("xpath=self::*[not(@data-pending)]");
  await row.getByTestId("attachment-card").filter({ hasText: "agenda.txt" }).waitFor();
  const sent = (await storedMessages(IDS.channelGeneral)).find((m) => m.content === "today's agenda") as unknown as { attachments: Array<{ fileId: string }> };
  assert.equal(sent.attachments.length, 1);
  assert.equal(await page.getByTestId("attached-files").count(), 0);
  assert.deepEqual(ada.violations, []);
  await ada.close();
});
