// Connecting mailboxes: by OAuth in the system browser and back through the app's link, with a
// confirmation that fails once, a migration discovering through that connection, and a second
// link cancelled at the banner; by IMAP + SMTP after a refused password; then an .eml imported.
import { test } from "node:test";
import assert from "node:assert/strict";
import MailComposer from "nodemailer/lib/mail-composer";
import type { Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { openLink } from "../projects/support.js";
import { ADA, asMember, openMail, row, shots, useMailApp } from "./support.js";

useServiceDouble();
const { app, openedLinks, home } = useMailApp();

const setupTab = (page: Page, name: string) => page.getByRole("navigation", { name: "Mail setup" }).getByRole("button", { name, exact: true });
const provider = (page: Page, id: string) => page.getByTestId(`provider-${id}`);
const mailboxOptions = (page: Page) => page.getByRole("combobox", { name: "Mailbox", exact: true }).locator("option").allTextContents();

test("Ada connects Gmail through the browser, confirms after one failed try, migrates through it, and cancels a second link", async () => {
  const { page } = await app();
  await openMail(page);
  await setupTab(page, "Accounts").click();
  const gmail = provider(page, "gmail");
  await gmail.getByText("OAuth 2.0").waitFor();
  assert.equal(await provider(page, "microsoft").getByRole("button", { name: "Connect" }).getAttribute("title"), "Not configured on this deployment");
  assert.ok(await provider(page, "microsoft").getByRole("button", { name: "Connect" }).isDisabled());
  await shots(page, "email-accounts");

  await gmail.getByRole("button", { name: "Connect" }).click();
  const consent = await until("the consent page opened in the browser", () => openedLinks().find((l) => l.includes("/email/oauth/consent")));
  const back = await fetch(consent, { redirect: "manual" });
  assert.equal(back.status, 302);
  const link = back.headers.get("location")!;
  assert.match(link, /^corvanta:\/\/email\/connect\?connect=/);

  // The link reaches the running app from a second launch, while it shows the Inbox.
  await page
    .getByRole("navigation", { name: "Folders" })
    .getByRole("button", { name: /^Inbox/ })
    .click();
  // The first confirmation is answered as another member's token would be.
  await double.fault({
    path: "/email/providers/connect/*",
    method: "POST",
    kind: "status",
    status: 404,
    body: { message: "Pending connection not found", code: "NOT_FOUND" },
    times: 1,
  });
  await openLink(home, link);
  const banner = page.getByTestId("pending-connect");
  await banner.getByText("Confirm connecting this mailbox?").waitFor();
  await banner.getByRole("button", { name: "Confirm" }).click();
  await banner.getByText("Confirmation failed — try connecting again.").waitFor();
  assert.ok(await banner.getByRole("button", { name: "Confirm" }).isEnabled());

  await banner.getByRole("button", { name: "Confirm" }).click();
  await banner.waitFor({ state: "detached" });
  await until("the new mailbox in the picker", async () => (await mailboxOptions(page)).includes("ada@gmail.example"));
  await page.getByTestId("connection-row").filter({ hasText: "ada@gmail.example · gmail · oauth" }).waitFor();
  assert.equal(await page.evaluate(() => localStorage.getItem("corvanta:pendingEmailConnect")), null);

  // A migration from Gmail through the connected account discovers that account as its source.
  await setupTab(page, "Migration").click();
  await page.getByLabel("Source provider").selectOption("gmail");
  await page.getByLabel("Via connection").selectOption({ label: "ada@gmail.example" });
  await page.getByRole("button", { name: "Create migration" }).click();
  const job = page.getByRole("region", { name: "Migration from gmail" });
  await job.getByRole("button", { name: "Discover source mailboxes" }).click();
  await job.getByTestId("migration-source").filter({ hasText: "ada@gmail.example" }).waitFor();
  const jobs: Array<{ provider: string; connectionId: string | null }> = await (await asMember(ADA, "GET", "/email/migrations")).json();
  const connections: Array<{ id: string; emailAddress: string }> = await (await asMember(ADA, "GET", "/email/connections")).json();
  assert.equal(jobs[0]?.connectionId, connections.find((c) => c.emailAddress === "ada@gmail.example")?.id);
  await setupTab(page, "Accounts").click();

  // The grant withdrawn at the provider shows on a test; disconnecting takes the mailbox away.
  await control("POST", "/__control/email/oauth-revoke", { emailAddress: "ada@gmail.example" });
  const conn = page.getByTestId("connection-row").filter({ hasText: "ada@gmail.example" });
  await conn.getByRole("button", { name: "Test connection" }).click();
  await conn.getByText("Access was revoked at the provider — connect again").waitFor();
  await conn.getByText("error", { exact: true }).waitFor();
  await conn.getByRole("button", { name: "Disconnect" }).click();
  await conn.waitFor({ state: "detached" });
  await until("the mailbox left the picker", async () => !(await mailboxOptions(page)).includes("ada@gmail.example"));

  // Connecting again and cancelling at the banner drops the pending connection: no mailbox, no key.
  const before = openedLinks().length;
  await gmail.getByRole("button", { name: "Connect" }).click();
  const again = await until("the second consent page", () =>
    openedLinks()
      .slice(before)
      .find((l) => l.includes("/email/oauth/consent")),
  );
  const second = (await fetch(again, { redirect: "manual" })).headers.get("location")!;
  await openLink(home, second);
  await banner.getByRole("button", { name: "Cancel" }).click();
  await banner.waitFor({ state: "detached" });
  assert.equal(await page.evaluate(() => localStorage.getItem("corvanta:pendingEmailConnect")), null);
  const token = new URL(second).searchParams.get("connect")!;
  assert.equal((await asMember(ADA, "POST", `/email/providers/connect/${token}/confirm`, {})).status, 404, "the cancelled token is gone");
  assert.ok(!(await mailboxOptions(page)).includes("ada@gmail.example"));
});

/** A small message as a mail program saves it, built by nodemailer. */
function eml(subject: string, messageId: string): Promise<Buffer> {
  return new Promise((resolve, reject) =>
    new MailComposer({
      from: "Paloma Reyes <paloma@supplier.test>",
      to: ADA,
      subject,
      messageId: `<${messageId}>`,
      date: new Date("2026-12-01T09:30:00Z"),
      text: "The signed contract is attached to our records.",
    })
      .compile()
      .build((err, out) => (err ? reject(err) : resolve(out))),
  );
}

test("Ada connects an IMAP mailbox after a wrong password and imports an .eml into her Inbox", async () => {
  await double.mailImapAccount({ emailAddress: "ada@zoho-work.test", password: "right-app-password" });
  const { page } = await app();
  await openMail(page);
  await setupTab(page, "Accounts").click();
  await provider(page, "zoho").getByRole("button", { name: "Connect" }).click();
  const form = page.getByRole("form", { name: "IMAP sign-in" });
  await form.getByText("IMAP + SMTP sign-in — Zoho Mail").waitFor();
  assert.equal(await form.getByLabel("Incoming mail server (IMAP)").inputValue(), "imap.zoho.com");
  assert.equal(await form.getByLabel("IMAP port").inputValue(), "993");
  assert.equal(await form.getByLabel("SMTP port").inputValue(), "465");
  await form.getByLabel("Email address").fill("ada@zoho-work.test");
  await form.getByLabel("Password / app password").fill("wrong");
  await form.getByRole("button", { name: "Connect" }).click();
  await form.getByRole("alert").getByText("IMAP login failed: [AUTHENTICATIONFAILED] Invalid credentials (Failure)").waitFor();
  await shots(page, "email-imap-refused");

  await form.getByLabel("Password / app password").fill("right-app-password");
  await form.getByRole("button", { name: "Connect" }).click();
  await form.waitFor({ state: "detached" });
  await until("the IMAP mailbox in the picker", async () => (await mailboxOptions(page)).includes("ada@zoho-work.test"));
  const sent = (await double.requests("/email/providers/imap/connect")).filter((r) => r.method === "POST");
  assert.deepEqual(
    sent.map((r) => r.status),
    [400, 201],
  );

  await page.getByLabel("Import into mailbox").selectOption({ label: ADA });
  await page
    .getByLabel("Import .eml file")
    .setInputFiles({ name: "contract.eml", mimeType: "message/rfc822", buffer: await eml("Signed contract for Q1", "contract-q1@supplier.test") });
  await until("the import", async () => (await double.requests("/email/import")).some((r) => r.status === 201));
  await page
    .getByRole("navigation", { name: "Folders" })
    .getByRole("button", { name: /^Inbox/ })
    .click();
  await row(page, "Signed contract for Q1").waitFor();
  const found = await (await asMember(ADA, "GET", "/email/search?q=" + encodeURIComponent("subject:Signed contract"))).json();
  assert.equal(found.threads.length, 1);
});
