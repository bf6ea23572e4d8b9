// Sharing a mailbox: Ada gives Milo read access to hers; Milo sees who it is shared with but may
// change nothing, and the delivery monitoring and audit log refuse him; Ada then raises him to
// send and revokes the share.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { ADA, asMember, MAIL, MILO, openMail, shots, useMailApp } from "./support.js";

useServiceDouble();
const ada = useMailApp(ADA);
const milo = useMailApp(MILO);

const setupTab = (page: Page, name: string) => page.getByRole("navigation", { name: "Mail setup" }).getByRole("button", { name, exact: true });

test("Ada shares her mailbox with Milo to read; Milo sees it read-only and is refused the delivery list; Ada changes, then revokes it", async () => {
  const { page } = await ada.app();
  await openMail(page);
  await setupTab(page, "Signatures & Rules").click();
  const sharing = page.getByRole("region", { name: "Mailbox sharing" });
  const candidates = await sharing.getByLabel("Member to share with").locator("option").allTextContents();
  assert.ok(candidates.includes("Milo Fischer"), candidates.join(", "));
  assert.ok(!candidates.includes("Ada Lindqvist"), "the owner is no candidate");
  await sharing.getByLabel("Member to share with").selectOption({ label: "Milo Fischer" });
  assert.equal(await sharing.getByLabel("Access level").inputValue(), "read");
  await sharing.getByRole("button", { name: "Share" }).click();
  await sharing.getByTestId("grant-row").filter({ hasText: "Milo Fischer" }).waitFor();
  await until("the grant", async () => {
    const grants = await (await asMember(ADA, "GET", `/email/mailboxes/${MAIL.mailboxAda}/permissions`)).json();
    return grants.some((g: { level: string }) => g.level === "read");
  });
  await shots(page, "email-sharing");

  const m = (await milo.app()).page;
  await openMail(m);
  await m.getByRole("combobox", { name: "Mailbox", exact: true }).selectOption({ label: ADA });
  await setupTab(m, "Signatures & Rules").click();
  const his = m.getByRole("region", { name: "Mailbox sharing" });
  const row = his.getByTestId("grant-row").filter({ hasText: "Milo Fischer" });
  await row.getByText("read").waitFor();
  assert.equal(await his.getByRole("combobox").count(), 0);
  assert.equal(await his.getByRole("button").count(), 0);
  // The service refuses him too, not only the screen.
  assert.equal((await asMember(MILO, "POST", `/email/mailboxes/${MAIL.mailboxAda}/permissions`, { userId: "x", level: "read" })).status, 403);

  await setupTab(m, "Administration").click();
  await m.getByText("Delivery monitoring requires additional admin permissions.").waitFor();
  await m.getByText("The audit log requires additional admin permissions.").waitFor();
  await shots(m, "email-admin-refused");

  // Ada raises Milo to send, then takes the share back.
  const grants = async () => (await (await asMember(ADA, "GET", `/email/mailboxes/${MAIL.mailboxAda}/permissions`)).json()) as Array<{ level: string }>;
  const mine = sharing.getByTestId("grant-row").filter({ hasText: "Milo Fischer" });
  await mine.getByLabel("Level of Milo Fischer").selectOption("send");
  await until("the level changed", async () => (await grants()).map((g) => g.level).join() === "send");
  // The list shows the new level once its refetch answers.
  await until("the new level shown", async () => (await mine.getByLabel("Level of Milo Fischer").inputValue()) === "send");
  await mine.getByRole("button", { name: "Revoke Milo Fischer" }).click();
  await mine.waitFor({ state: "detached" });
  await sharing.getByText("Not shared with anyone.").waitFor();
  assert.deepEqual(await grants(), []);
});
