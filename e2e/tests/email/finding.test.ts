// Finding mail and getting around by keyboard: "/" to the search field, a search with its results
// and an empty one, Escape back to the folder, the next page of the Inbox, "c" for a new message
// that minimises and keeps its text, a link and an attached file in it; and Milo, who reads the
// shared mailbox and sees only the setup tabs his rights allow; a member without a mailbox.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { control, useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { MAIL, MILO, openMail, row, useMailApp } from "./support.js";

useServiceDouble();
const { app } = useMailApp();

test("Ada searches by keyboard, pages the Inbox and writes in a window that minimises", async () => {
  const { page } = await app();
  await openMail(page);
  await row(page, "Invoice 2024-117 for March").waitFor();
  await page.keyboard.press("/");
  const search = page.getByRole("searchbox", { name: "Search mail" });
  assert.equal(await search.evaluate((el) => el === document.activeElement), true);
  await page.keyboard.type("has:attachment subject:invoice");
  await page.keyboard.press("Enter");
  const subjects = () => page.getByTestId("thread-row").evaluateAll((rs) => rs.map((r) => r.querySelector("span.min-w-0")?.firstChild?.textContent));
  await until("the search results", async () => JSON.stringify(await subjects()) === JSON.stringify(["Invoice 2024-117 for March"]));
  await search.fill("subject:nonexistent-words");
  await search.press("Enter");
  await page.getByText('No results for "subject:nonexistent-words"').waitFor();
  await search.press("Escape");
  assert.equal(await search.inputValue(), "");
  await row(page, "Monthly digest").waitFor();

  // A label made from the left column.
  await page.getByRole("button", { name: "Create label" }).click();
  await page.getByRole("textbox", { name: "Label name" }).fill("Quarter close");
  await page.getByRole("textbox", { name: "Label name" }).press("Enter");
  await page.getByRole("navigation", { name: "Labels" }).getByRole("button", { name: "Quarter close" }).waitFor();

  await page
    .getByTestId("loaded-count")
    .filter({ hasText: /^50\+$/ })
    .waitFor();
  await page.getByRole("button", { name: "Next page" }).click();
  await page
    .getByTestId("loaded-count")
    .filter({ hasText: /^100\+$/ })
    .waitFor();

  await page.keyboard.press("c");
  const w = page.getByTestId("compose-window");
  // Suggestions come from two typed characters; picking one adds it.
  await w.getByLabel("To", { exact: true }).fill("mi");
  await w.getByRole("option", { name: "Milo Fischer <milo@corvanta.test>" }).click();
  await w.getByTestId("recipient-chip").filter({ hasText: "Milo Fischer" }).waitFor();
  await w.getByRole("button", { name: "Cc Bcc" }).click();
  await w.getByLabel("Bcc", { exact: true }).waitFor();
  await w.getByRole("textbox", { name: "Message body" }).click();
  // The compose body is a text field: "c" typed there is text, not another window.
  await page.keyboard.type("Agenda: see the deck");
  assert.equal(await page.getByTestId("compose-window").count(), 1);
  await page.keyboard.press("Shift+Home");
  await w.getByRole("button", { name: "Insert link" }).click();
  const dialog = page.getByRole("dialog", { name: "Insert link" });
  await dialog.getByLabel("Link URL").fill("javascript:alert(1)");
  await dialog.getByRole("button", { name: "Save" }).click();
  await dialog.getByText("Use a web (http, https) or mailto: address").waitFor();
  await dialog.getByLabel("Link URL").fill("https://example.com/deck");
  await dialog.getByRole("button", { name: "Save" }).click();
  await w.getByRole("textbox", { name: "Message body" }).locator('a[href="https://example.com/deck"]').waitFor();
  await page.keyboard.press("End");
  await w.getByRole("button", { name: "Emoji" }).click();
  await w.getByRole("textbox", { name: "Message body" }).getByText("🙂").waitFor();

  const dir = mkdtempSync(join(tmpdir(), "corvanta-mail-attach-"));
  writeFileSync(join(dir, "agenda.txt"), "1. Numbers\n2. Plans\n");
  await w.locator('input[type="file"]').setInputFiles(join(dir, "agenda.txt"));
  await w.getByTestId("compose-attachment").filter({ hasText: "agenda.txt" }).waitFor();

  await w.getByRole("button", { name: "Minimise" }).click();
  await w.getByRole("textbox", { name: "Message body" }).waitFor({ state: "hidden" });
  await w.getByText("New Message").click();
  assert.match((await w.getByRole("textbox", { name: "Message body" }).textContent()) ?? "", /Agenda: see the deck/);
});

test("Milo reads the shared mailbox and sees only the setup tabs his rights allow", async () => {
  const milo = await launchApp();
  await signIn(milo.page, MILO);
  const { page } = milo;
  await openMail(page);
  await row(page, "Integration timeline").waitFor();
  // A mailbox whose connection fails shows a red dot with the reason.
  await control("POST", "/__control/email/mailbox-status", { mailboxId: MAIL.mailboxMilo, status: "error", statusReason: "Password no longer accepted" });
  await page.getByRole("button", { name: "Refresh" }).click();
  await page.locator('[data-testid="mailbox-status"][title="Password no longer accepted"].bg-red-500').waitFor();
  await page.getByRole("combobox", { name: "Mailbox" }).selectOption({ label: "team@corvanta.test" });
  await row(page, "Partnership enquiry").waitFor();
  const tabs = await page.getByRole("navigation", { name: "Mail setup" }).getByRole("button").allTextContents();
  assert.deepEqual(tabs, ["Accounts", "Signatures & Rules", "Contacts", "Administration"]);
  await page.getByRole("navigation", { name: "Mail setup" }).getByRole("button", { name: "Contacts" }).click();
  await page.getByTestId("email-tab-contacts").waitFor();
});

test("a member without a mailbox is pointed to Accounts and cannot compose", async () => {
  const rhea = await launchApp();
  await signIn(rhea.page, "rhea@corvanta.test");
  const { page } = rhea;
  await openMail(page);
  await page.getByText("No mailbox connected yet — open Accounts to connect one.").waitFor();
  assert.equal(await page.getByRole("button", { name: "Compose", exact: true }).isDisabled(), true);
  await page.keyboard.press("c");
  await page.getByRole("button", { name: "Connect a mailbox to get started" }).click();
  await page.getByTestId("email-tab-accounts").waitFor();
  assert.equal(await page.getByTestId("compose-window").count(), 0);
});
