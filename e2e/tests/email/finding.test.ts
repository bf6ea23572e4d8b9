// Finding mail and getting around by keyboard: "/" to the search field, a search with its results
// and an empty one, Escape back to the folder, the next page of the Inbox, "c" for a new message
// that minimises and keeps its text, a link and an attached file in it; and Milo, who reads the
// shared mailbox and sees only the setup tabs his rights allow.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { MILO, openMail, row, useMailApp } from "./support.js";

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
  await row(page, "Monthly digest").waitFor({ state: "detached" });
  assert.deepEqual(await page.getByTestId("thread-row").evaluateAll((rs) => rs.map((r) => r.querySelector("span.min-w-0")?.firstChild?.textContent)), [
    "Invoice 2024-117 for March",
  ]);
  await search.fill("subject:nonexistent-words");
  await search.press("Enter");
  await page.getByText('No results for "subject:nonexistent-words"').waitFor();
  await search.press("Escape");
  assert.equal(await search.inputValue(), "");
  await row(page, "Monthly digest").waitFor();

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
  await page.getByRole("combobox", { name: "Mailbox" }).selectOption({ label: "team@corvanta.test" });
  await row(page, "Partnership enquiry").waitFor();
  const tabs = await page.getByRole("navigation", { name: "Mail setup" }).getByRole("button").allTextContents();
  assert.deepEqual(tabs, ["Accounts", "Signatures & Rules", "Contacts"]);
  await page.getByRole("navigation", { name: "Mail setup" }).getByRole("button", { name: "Contacts" }).click();
  await page.getByTestId("email-tab-contacts").waitFor();
});
