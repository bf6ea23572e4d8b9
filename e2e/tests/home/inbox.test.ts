// The inbox in the real app: chip counts, the unread switch, a click that marks read and opens the
// routed view, an unrouted one that stays, and "Mark all read" clearing the top bar's dot.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { shots, view } from "./helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("milo@corvanta.test");

test("inbox chips, unread switch, routed and unrouted clicks, mark all read", async () => {
  const { page } = await signedIn();
  await page.getByTestId("unread-dot").waitFor({ timeout: 10_000 });
  await page.getByTestId("top-bar").getByRole("button", { name: "Notifications" }).click();
  await view(page, "inbox").waitFor();
  const count = (chip: string) => page.getByTestId(`chip-${chip}-count`);
  await count("all").filter({ hasText: "6" }).waitFor({ timeout: 10_000 });
  const want: Array<[string, string]> = [
    // The mention, the channel message and the direct message.
    ["messages", "3"],
    ["tasks", "1"],
    ["meetings", "1"],
    ["approvals", "1"],
  ];
  for (const [chip, n] of want) assert.equal(await count(chip).textContent(), n, chip);
  await page.getByText("Message from Ada Lindqvist").waitFor();
  await page.getByText("Ada wrote in #general").waitFor();
  await page.getByTestId("chip-messages").click();
  await page.getByTestId("inbox-row").filter({ hasText: "Ada mentioned you" }).waitFor();
  assert.equal(await page.getByTestId("inbox-row").count(), 3);
  await page.getByTestId("chip-all").click();
  await shots(page, "inbox");

  await page.getByTestId("inbox-row").filter({ hasText: "Task assigned" }).click();
  await view(page, "my-tasks").waitFor({ timeout: 10_000 });
  await page.getByTestId("top-bar").getByRole("button", { name: "Notifications" }).click();
  await count("tasks").filter({ hasText: "0" }).waitFor({ timeout: 10_000 });

  await page.getByRole("button", { name: "Unread", exact: true }).click();
  await page.getByTestId("inbox-row").filter({ hasText: "Meeting invitation" }).waitFor();
  assert.equal(await page.getByTestId("inbox-row").filter({ hasText: "Task assigned" }).count(), 0);

  // A mention without a link leads nowhere: the inbox stays, the row is read.
  await page.getByRole("button", { name: "All states", exact: true }).click();
  await page.getByTestId("inbox-row").filter({ hasText: "Ada mentioned you" }).click();
  await page.locator('[data-testid="inbox-row"][data-read="true"]', { hasText: "Ada mentioned you" }).waitFor({ timeout: 10_000 });
  assert.equal(await view(page, "inbox").count(), 1);

  await page.getByRole("button", { name: "Mark all read" }).click();
  await count("all").filter({ hasText: "0" }).waitFor({ timeout: 10_000 });
  await page.getByTestId("unread-dot").waitFor({ state: "detached", timeout: 10_000 });
});
