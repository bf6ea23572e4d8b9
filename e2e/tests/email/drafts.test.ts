// Drafts: a saved draft reopens from its row with its formatting, a template replaces the body, and
// leaving the view saves the change and brings the window back with it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { ADA, asMember, MAIL, openMail, shots, useMailApp } from "./support.js";

useServiceDouble();
const { app } = useMailApp();
const DRAFT = "0000e4a6-0000-4000-8000-000000000001";

test("Ada reopens a draft, inserts a template, leaves the view and finds it saved", async () => {
  const { page } = await app();
  await openMail(page);
  const folders = page.getByRole("navigation", { name: "Folders" });
  await folders.getByRole("button", { name: /^Drafts/ }).click();
  await page.getByTestId("draft-row").filter({ hasText: "Proposal outline" }).filter({ hasText: "raj.patel@acme.example" }).click();
  const w = page.getByTestId("compose-window");
  await w.getByText("New Message — Proposal outline").waitFor();
  await w.getByTestId("recipient-chip").filter({ hasText: "Raj Patel" }).waitFor();
  const body = w.getByRole("textbox", { name: "Message body" });
  await body.locator("p", { hasText: "Proposal outline: notes to follow." }).waitFor();

  await w.getByRole("combobox", { name: "Templates" }).selectOption({ label: "Meeting follow-up" });
  await body.locator("ul li", { hasText: "Next steps" }).waitFor();
  await shots(page, "email-draft");
  // Leaving the view saves the dirty draft at once rather than after the autosave's delay.
  await page.getByRole("button", { name: "Home", exact: true }).first().click();
  await until("the draft saved", async () => (await double.requests(`/email/drafts/${DRAFT}`)).some((r) => r.method === "PATCH" && r.status < 300));
  const drafts = (await (await asMember(ADA, "GET", `/email/drafts?mailboxId=${MAIL.mailboxAda}`)).json()) as Array<{
    id: string;
    bodyHtml: string;
    subject: string;
  }>;
  const saved = drafts.find((d) => d.id === DRAFT)!;
  assert.match(saved.bodyHtml, /<ul><li><p>Next steps<\/p><\/li><\/ul>/);
  assert.equal(saved.subject, "Proposal outline");

  await page.getByRole("button", { name: "Email", exact: true }).first().click();
  await page.getByTestId("compose-window").getByRole("textbox", { name: "Message body" }).locator("li", { hasText: "Next steps" }).waitFor();
  await page
    .getByRole("navigation", { name: "Folders" })
    .getByRole("button", { name: /^Trash/ })
    .click();
  await page.getByTestId("thread-row").first().waitFor();
  await page
    .getByRole("navigation", { name: "Folders" })
    .getByRole("button", { name: /^Scheduled/ })
    .click();
  await page
    .getByTestId("draft-row")
    .filter({ hasText: "Weekly status" })
    .filter({ hasText: /Sends / })
    .waitFor();
});
