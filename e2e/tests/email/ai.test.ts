// AI help with mail: a summary in the reader's panel, a drafted reply opening a Reply window with the
// answer as its body, the panel's message when the assistant is down, and conversations archived and snoozed from
// their view.
import { test } from "node:test";
import { control, useServiceDouble } from "../../lib/double.js";
import { openMail, row, useMailApp } from "./support.js";

useServiceDouble();
const { app } = useMailApp();

test("Ada has a message summarised, a reply drafted, and is told when AI is down", async () => {
  const { page } = await app();
  await openMail(page);
  await row(page, "Invoice 2024-117 for March").click();
  await page.getByRole("button", { name: "Summarise" }).click();
  await page.getByTestId("ai-panel").filter({ hasText: 'Summary: Paloma Reyes wrote about "Invoice 2024-117 for March"' }).waitFor();

  await control("POST", "/__control/email/ai", { text: "  Thanks Paloma, paying today.\nAda  " });
  await page.getByRole("button", { name: "Draft reply" }).click();
  const reply = page.getByTestId("compose-window");
  await reply.getByText("Reply — Invoice 2024-117 for March").waitFor();
  const body = reply.getByRole("textbox", { name: "Message body" });
  await body.locator("p", { hasText: "Thanks Paloma, paying today." }).waitFor();
  await body.locator("p", { hasText: /^Ada$/ }).waitFor();

  await control("POST", "/__control/email/ai", { fail: true });
  await page.getByRole("button", { name: "Actions" }).click();
  await page.getByTestId("ai-panel").filter({ hasText: "AI assist is unavailable right now." }).waitFor();

  // Archiving from the conversation returns to the list without it.
  await page.getByTestId("thread-view").getByRole("button", { name: "Archive", exact: true }).click();
  await row(page, "Monthly digest").waitFor();
  await row(page, "Invoice 2024-117 for March").waitFor({ state: "detached" });
  // Snoozed from the conversation: back to the list, which no longer holds it.
  await row(page, "Monthly digest").click();
  await page.getByTestId("thread-view").getByRole("button", { name: "Snooze until tomorrow" }).click();
  await page.getByTestId("thread-list").waitFor();
  await row(page, "Monthly digest").waitFor({ state: "detached" });
});
