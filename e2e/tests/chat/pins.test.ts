// Pinning in the real app: a 24-hour pin through the dialog, the bar jumping to it, the pin ending
// on the double's clock, and unpinning at once.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { historyId } from "../../../testing/service/src/routes/chat-history.js";
import { ADA, messageAction, openChat, storedMessages, until } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("pin for 24 hours, jump to it from the bar, the pin ends with time; pin and unpin at once", async () => {
  const { page } = await signedIn();
  await openChat(page, "Channels", "general");
  const id = historyId(280);
  const row = page.locator(`[data-testid="message"][data-message-id="${id}"]`);
  await messageAction(row, "More options");
  await row.getByRole("menuitem", { name: "Pin message" }).click();
  const dialog = page.getByRole("dialog", { name: "Pin message" });
  await dialog.getByLabel("Time").selectOption({ label: "24 hours" });
  await dialog.getByRole("button", { name: "Pin", exact: true }).click();
  const bar = page.getByTestId("pinned-bar");
  await bar.filter({ hasText: "(#280)" }).waitFor();
  const stored = (await storedMessages(IDS.channelGeneral)).find((m) => m.id === id) as unknown as { pinnedAt: string | null };
  assert.ok(stored.pinnedAt);

  await bar.getByRole("button", { name: "Jump to pinned message" }).click();
  await page.locator(`[data-message-id="${id}"][class*="bg-warning"]`).waitFor();
  assert.ok(await row.isVisible());

  // A second pin: the bar counts and moves on.
  const other = page.locator(`[data-testid="message"][data-message-id="${historyId(290)}"]`);
  await messageAction(other, "More options");
  await other.getByRole("menuitem", { name: "Pin message" }).click();
  await page.getByRole("dialog", { name: "Pin message" }).getByRole("button", { name: "Pin", exact: true }).click();
  const next = bar.getByRole("button", { name: "Show the next pinned message" });
  await next.filter({ hasText: "1/2" }).waitFor();
  await next.click();
  await next.filter({ hasText: "2/2" }).waitFor();

  // A day later the timed pin has ended; the one without a duration stays.
  await control("POST", "/__control/chat/clock", { advanceMinutes: 24 * 60 + 1 });
  await until("the timed pin gone from the bar", async () => (await next.count()) === 0);
  await bar.filter({ hasText: "(#290)" }).waitFor();

  // Pinning a pinned message unpins it without asking.
  await other.getByRole("button", { name: "Unpin message" }).click();
  await bar.waitFor({ state: "detached" });
  assert.equal(await page.getByRole("dialog", { name: "Pin message" }).count(), 0);
});
