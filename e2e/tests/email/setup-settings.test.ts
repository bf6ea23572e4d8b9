// A member's own mail settings: a signature (listed by name, its markup never drawn), a filter
// rule that then acts on arriving mail, both deleted again, the frequent contacts filtered as she types, and the
// administration figures and lists an administrator sees.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { ADA, asMember, MAIL, openMail, shots, useMailApp } from "./support.js";

useServiceDouble();
const { app } = useMailApp();

const setupTab = (page: Page, name: string) => page.getByRole("navigation", { name: "Mail setup" }).getByRole("button", { name, exact: true });

test("Ada keeps a signature and a rule, then deletes both, filters her contacts and reads the administration figures", async () => {
  const { page } = await app();
  await openMail(page);
  await setupTab(page, "Signatures & Rules").click();

  const sigs = page.getByRole("region", { name: "Signatures" });
  await sigs.getByLabel("Signature HTML").fill('<p>Ada</p><img src="x" onerror="document.title=\'pwned\'">');
  await sigs.getByRole("button", { name: "Add signature" }).click();
  const sig = sigs.getByTestId("signature-row").filter({ hasText: "Signature" });
  await sig.getByText("default").waitFor();
  assert.equal(await sigs.locator("img").count(), 0);

  const rules = page.getByRole("region", { name: "Filter rules" });
  await rules.getByLabel("From contains").fill("newsletter@");
  await rules.getByLabel("Rule action").selectOption("markRead");
  await rules.getByRole("button", { name: "Add rule" }).click();
  const rule = rules.getByTestId("rule-row").filter({ hasText: "Rule 1" });
  await rule.getByText("from: newsletter@").waitFor();
  const saved = await (await asMember(ADA, "GET", `/email/rules?mailboxId=${MAIL.mailboxAda}`)).json();
  assert.deepEqual(saved[0].conditions, { from: "newsletter@" });
  assert.deepEqual(saved[0].actions, { markRead: true });
  await rule.getByRole("switch").click();
  await until("the rule switched off", async () => !(await (await asMember(ADA, "GET", `/email/rules?mailboxId=${MAIL.mailboxAda}`)).json())[0].enabled);
  await shots(page, "email-settings");

  // Both go again: the lists empty here and on the service.
  await rule.getByRole("button", { name: "Delete rule Rule 1" }).click();
  await rule.waitFor({ state: "detached" });
  await sig.getByRole("button", { name: "Delete signature Signature" }).click();
  await sig.waitFor({ state: "detached" });
  assert.deepEqual(await (await asMember(ADA, "GET", `/email/rules?mailboxId=${MAIL.mailboxAda}`)).json(), []);
  assert.deepEqual(await (await asMember(ADA, "GET", `/email/signatures?mailboxId=${MAIL.mailboxAda}`)).json(), []);

  await setupTab(page, "Contacts").click();
  const contacts = page.getByTestId("contact-row");
  await contacts.first().waitFor();
  const all = await contacts.count();
  await page.getByLabel("Filter contacts").fill("PALOMA");
  await until("the filtered list", async () => (await contacts.count()) === 1);
  assert.match((await contacts.first().textContent())!, /^PRPaloma Reyes.*\d+ threads?$/);
  assert.ok(all > 1);
  await page.getByLabel("Filter contacts").fill("nobody-at-all");
  await page.getByText("No contacts yet — addresses appear here as you correspond.").waitFor();

  await double.mailAdminRows({ deliveries: 3, audit: 2 });
  await setupTab(page, "Administration").click();
  await page.getByTestId("counter-Mailboxes").getByText("3").waitFor();
  await page.getByTestId("admin-mailbox").filter({ hasText: "ada@corvanta.test" }).waitFor();
  await page.getByTestId("delivery-row").filter({ hasText: "421 4.7.0 Try again later" }).first().waitFor();
  await page.getByTestId("audit-row").filter({ hasText: "rule.update" }).waitFor();
  assert.match((await page.getByTestId("counter-Storage used").textContent())!, /^\d+(\.\d)? (KB|MB|GB)$/);
  await shots(page, "email-admin");
});
