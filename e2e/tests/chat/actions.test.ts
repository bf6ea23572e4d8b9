// Actions on messages in the real app: edit, delete, react, quote, and jumping to a quoted message
// several pages back in the seeded history; a JSON snippet through the dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { useServiceDouble } from "../../lib/double.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { historyId } from "../../../testing/service/src/routes/chat-history.js";
import { ADA, chatApp, messageRow, openChat, send, storedMessages, until, messageAction } from "./helpers.js";

useServiceDouble();

test("edit, react, quote, delete, and jump to a quoted message six pages back", async () => {
  const ada = await chatApp(ADA);
  const page = ada.page;
  await openChat(page, "Channels", "general");

  // The newest seeded message quotes #31, which is not loaded yet.
  const target = page.locator(`[data-testid="message"][data-message-id="${historyId(31)}"]`);
  assert.equal(await target.count(), 0);
  // The highlight lasts a moment: a watcher set up before the jump sees it even when this process
  // is slow to look (a loaded machine).
  await page.evaluate((id) => {
    const w = window as unknown as { highlightSeen?: boolean };
    new MutationObserver(() => {
      if (document.querySelector(`[data-message-id="${id}"][class*="bg-warning"]`)) w.highlightSeen = true;
    }).observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ["class"] });
  }, historyId(31));
  await messageRow(page, "Picking this up again.").getByTestId("quoted").click();
  await target.waitFor({ timeout: 60_000 });
  // Highlighted for a moment, then plain again.
  await page.waitForFunction(() => (window as unknown as { highlightSeen?: boolean }).highlightSeen === true, null, { timeout: 30_000 });
  await page.locator(`[data-message-id="${historyId(31)}"][class*="bg-warning"]`).waitFor({ state: "detached", timeout: 15_000 });
  assert.ok(await target.isVisible());

  await page.getByRole("button", { name: "Jump to latest message" }).click();
  await send(page, "first version");
  await messageRow(page, "first version").locator("xpath=self::*[not(@data-pending)]").waitFor();
  const id = await messageRow(page, "first version").getAttribute("data-message-id");
  const row = page.locator(`[data-testid="message"][data-message-id="${id}"]`);

  await messageAction(row, "Edit message");
  const edit = row.getByRole("textbox", { name: "Edit message" });
  await edit.fill("second version");
  await edit.press("Enter");
  const edited = row;
  await edited.filter({ hasText: "second version" }).filter({ hasText: "(edited)" }).waitFor();

  await messageAction(edited, "Add reaction");
  await edited.getByRole("button", { name: "React 🎉" }).click();
  await edited.getByTestId("reaction").filter({ hasText: "🎉 1" }).waitFor();
  await edited.getByTestId("reaction").click();
  await until("the reaction removed", async () => (await edited.getByTestId("reaction").count()) === 0);

  await messageAction(edited, "Quote reply");
  await page.getByTestId("quote-bar").filter({ hasText: "Replying to You" }).waitFor();
  await send(page, "answering myself");
  await messageRow(page, "answering myself").getByTestId("quoted").filter({ hasText: "second version" }).waitFor();

  await messageAction(edited, "Delete message");
  await page.getByTestId("message").filter({ hasText: "Message deleted" }).waitFor();
  const stored = await storedMessages(IDS.channelGeneral);
  assert.ok(stored.some((m) => m.deletedAt && m.content === ""));
  assert.ok(stored.some((m) => m.content === "answering myself" && m.metadata?.replyTo));
  assert.deepEqual(ada.violations, []);
});

test("a JSON snippet is detected, cut at 10 lines, copied and downloaded", async () => {
  const dir = mkdtempSync(join(tmpdir(), "snippet-save-"));
  const ada = await chatApp(ADA, { env: { CORVANTA_TEST_SAVE_PATH: dir + "/" } });
  const page = ada.page;
  await openChat(page, "Channels", "engineering");
  await page.getByRole("button", { name: "Code snippet" }).click();
  const dialog = page.getByRole("dialog", { name: "Share a Code Snippet" });
  const code = JSON.stringify({ name: "corvanta", retries: 3, hosts: ["a", "b", "c", "d"], debug: false, timeoutMs: 5000, region: "eu" }, null, 2);
  assert.ok(code.split("\n").length > 10);
  await dialog.getByPlaceholder("Enter title").fill("config|prod");
  await dialog.getByRole("textbox", { name: "Code" }).fill(code);
  await dialog.getByTestId("snippet-language").filter({ hasText: "Auto-Detect (JSON)" }).waitFor();
  await dialog.getByPlaceholder("Your comments go here...").fill("the settings");
  await dialog.getByRole("button", { name: "Share" }).click();

  const row = messageRow(page, "the settings");
  const block = row.getByTestId("snippet");
  await block.waitFor({ timeout: 10_000 });
  assert.equal(await block.getByTestId("snippet-name").innerText(), "config prod.json");
  const lines = code.split("\n").length;
  await block.getByRole("button", { name: `Show All (${lines} lines)` }).waitFor();
  assert.equal((await block.getByTestId("snippet-code").innerText()).split("\n").length, 10);
  // Highlighted once the highlighter's chunk has loaded.
  await block.locator(".hljs-attr").first().waitFor({ timeout: 10_000 });
  const stored = (await storedMessages(IDS.channelEngineering)).at(-1)!;
  assert.equal(stored.content, "the settings\n```json|config prod\n" + code + "\n```");

  await block.getByRole("button", { name: "Copy code" }).click();
  await block.getByText("Copied").waitFor();
  const clip = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" });
  assert.equal(clip, code);

  await block.getByRole("button", { name: "Download" }).click();
  const file = join(dir, "config prod.json");
  await until("the saved file", () => {
    try {
      return readFileSync(file, "utf8") === code;
    } catch {
      return false;
    }
  });
  await block.getByRole("button", { name: `Show All (${lines} lines)` }).click();
  assert.equal((await block.getByTestId("snippet-code").innerText()).split("\n").length, lines);
  assert.deepEqual(ada.violations, [], ada.violations.join("\n"));
});
