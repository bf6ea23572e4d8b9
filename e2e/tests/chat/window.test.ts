// The long list in the real app: only rows near the view are drawn, loading older pages keeps the
// row the reader looks at where it was, and "Jump to latest message" goes back to the newest.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { HISTORY_SIZE } from "../../../testing/service/src/routes/chat-history.js";
import { ADA, messageRow, openChat, until } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

/** The first row whose bottom is inside the list's view, and where its top is. */
const firstInView = (page: Page) =>
  page.getByTestId("message-list").evaluate((list) => {
    const top = list.getBoundingClientRect().top;
    const row = [...list.querySelectorAll<HTMLElement>('[data-testid="message"]')].find((r) => r.getBoundingClientRect().bottom > top + 1);
    return row ? { id: row.dataset.messageId!, top: row.getBoundingClientRect().top } : null;
  });
const count = (page: Page) => page.getByTestId("message-list").evaluate((l) => Number((l as HTMLElement).dataset.count));

test("older pages load without moving the view; a long list draws only what is near the view", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "general");
  await messageRow(page, "Picking this up again.").waitFor();
  const list = page.getByTestId("message-list");
  const load = page.getByRole("button", { name: "Load older messages" });

  for (let loaded = 50; loaded < HISTORY_SIZE; loaded += 50) {
    await list.evaluate((l) => (l.scrollTop = 0));
    await load.waitFor();
    await until("the list settled at its top", async () => (await list.evaluate((l) => l.scrollTop)) === 0);
    const before = await firstInView(page);
    assert.ok(before);
    await load.click();
    await until(`${loaded + 50} messages loaded`, async () => (await count(page)) === loaded + 50);
    // Rows drawn above (estimated first, then measured) never move the row in view.
    await until("the row in view kept its place", async () => {
      const after = await page
        .locator(`[data-message-id="${before.id}"]`)
        .evaluate((r) => r.getBoundingClientRect().top)
        .catch(() => NaN);
      return Math.abs(after - before.top) <= 2;
    });
  }
  await load.waitFor({ state: "detached" });
  const drawn = await page.getByTestId("message").count();
  assert.ok(drawn < HISTORY_SIZE / 2, `${drawn} of ${HISTORY_SIZE} rows drawn`);

  await page.getByRole("button", { name: "Jump to latest message" }).click();
  await until("the newest message in view", async () => messageRow(page, "Picking this up again.").isVisible());
  await page.getByRole("button", { name: "Jump to latest message" }).waitFor({ state: "detached" });
});
