// Writing mail: a new message to Milo saved on its own, sent, undone and sent again (Milo's inbox
// then holds it as HTML); a scheduled send at a wall-clock time of the organisation's zone; reply
// all without Ada's own address; a forward that copies the attachments; and a save that fails
// before Send, which keeps the window and sends nothing.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { ADA, asMember, MAIL, MILO, openMail, row, shots, useMailApp } from "./support.js";

useServiceDouble();
const { app } = useMailApp();
const ZONE = "Europe/Berlin";

const compose = (page: Page) => page.getByTestId("compose-window").last();
const sends = async () => (await double.requests("/email/drafts/*")).filter((r) => r.method === "POST" && r.path.endsWith("/send"));
const json = async (email: string, path: string) => (await asMember(email, "GET", path)).json();

async function write(page: Page, to: string, subject: string, body: string) {
  await page.getByRole("button", { name: "Compose", exact: true }).click();
  const w = compose(page);
  await w.getByLabel("To", { exact: true }).fill(to);
  await w.getByLabel("To", { exact: true }).press(",");
  await w.getByLabel("Subject").fill(subject);
  await w.getByRole("textbox", { name: "Message body" }).click();
  await w.getByRole("button", { name: "Bold" }).click();
  await page.keyboard.type(body);
  return w;
}

test("Ada writes to Milo: autosave, Send, Undo, Send; Milo receives the HTML mail", async () => {
  const { page } = await app();
  await openMail(page);
  const w = await write(page, "Milo Fischer <milo@corvanta.test>,", "Budget for Q3", "Numbers attached soon");
  await w.getByTestId("recipient-chip").filter({ hasText: "Milo Fischer" }).waitFor();
  await until("the autosave", async () => (await double.requests("/email/drafts")).some((r) => r.method === "POST" && r.status < 300));
  await shots(page, "email-compose");
  await w.getByRole("button", { name: "Send", exact: true }).click();
  await w.getByRole("button", { name: "Undo" }).click();
  await w.getByRole("button", { name: "Send", exact: true }).waitFor();
  assert.equal((await double.requests("/email/drafts/*")).filter((r) => r.path.endsWith("/undo-send")).length, 1);
  await w.getByRole("button", { name: "Send", exact: true }).click();
  await w.getByRole("button", { name: "Undo" }).waitFor();
  await control("POST", "/__control/email/clock", { advanceMs: 11_000 });
  const inbox = await json(MILO, `/email/threads?mailboxId=${MAIL.mailboxMilo}&folder=inbox&take=50`);
  const got = inbox.threads.find((t: { subject: string }) => t.subject === "Budget for Q3");
  assert.ok(got, "Milo's inbox holds the mail");
  const thread = await json(MILO, `/email/threads/${got.id}`);
  assert.match(thread.messages[0].bodyHtml, /<strong>Numbers attached soon<\/strong>/);
  assert.equal((await double.requests("/email/drafts")).filter((r) => r.method === "POST").length, 1, "one draft for the window");
});

test("a scheduled send waits in Scheduled for the time picked in the organisation's zone", async () => {
  const { page } = await app();
  await openMail(page);
  const w = await write(page, "milo@corvanta.test", "Monday plan", "For Monday");
  await w.getByRole("button", { name: "Schedule send" }).click();
  const day = new Intl.DateTimeFormat("en-CA", { timeZone: ZONE }).format(Date.now() + 3 * 86_400_000);
  await w.locator('input[type="datetime-local"]').fill(`${day}T09:30`);
  await w.getByRole("button", { name: "Schedule", exact: true }).click();
  await w.waitFor({ state: "detached" });
  const scheduled = (await json(ADA, `/email/drafts/scheduled?mailboxId=${MAIL.mailboxAda}`)) as Array<{ subject: string; scheduledAt: string }>;
  const sent = scheduled.find((d) => d.subject === "Monday plan")!;
  const wall = new Intl.DateTimeFormat("en-CA", {
    timeZone: ZONE,
    year: "numeric",
    month: "2-digit",
    day: "2-digit",
    hour: "2-digit",
    minute: "2-digit",
    hourCycle: "h23",
  }).format(new Date(sent.scheduledAt));
  assert.equal(wall, `${day}, 09:30`);
  await page
    .getByRole("navigation", { name: "Folders" })
    .getByRole("button", { name: /^Scheduled/ })
    .click();
  await page.getByTestId("draft-row").filter({ hasText: "Monday plan" }).filter({ hasText: "Scheduled" }).waitFor();
});

test("reply all leaves Ada's own address out; a forward copies the attachments", async () => {
  const { page } = await app();
  await openMail(page);
  await row(page, "Invoice 2024-117 for March").click();
  await page.getByRole("button", { name: "Reply all" }).click();
  const reply = compose(page);
  await reply.getByText("Reply — Invoice 2024-117 for March").waitFor();
  assert.deepEqual(await reply.getByTestId("recipient-chip").allTextContents(), ["Paloma Reyes", "Milo Fischer"]);
  await reply.getByTestId("quoted-block").filter({ hasText: "Please find the March invoice" }).waitFor();
  await reply.getByRole("button", { name: "Discard draft" }).click();
  await reply.waitFor({ state: "detached" });

  await page.getByRole("button", { name: "Forward", exact: true }).click();
  const fwd = compose(page);
  await fwd.getByText("Forward — Fwd: Invoice 2024-117 for March").waitFor();
  await until("both copies", async () => (await fwd.getByTestId("compose-attachment").count()) === 2);
  assert.deepEqual(await fwd.getByTestId("compose-attachment").allTextContents(), ["invoice-2024-117.pdf", "usage-chart.png"]);
  await fwd.getByLabel("To", { exact: true }).fill("milo@corvanta.test");
  await fwd.getByLabel("To", { exact: true }).press("Enter");
  await fwd.getByRole("button", { name: "Send", exact: true }).click();
  await fwd.getByRole("button", { name: "Undo" }).waitFor();
  await control("POST", "/__control/email/clock", { advanceMs: 11_000 });
  const inbox = await json(MILO, `/email/threads?mailboxId=${MAIL.mailboxMilo}&folder=inbox&take=50`);
  const got = inbox.threads.find((t: { subject: string }) => t.subject === "Fwd: Invoice 2024-117 for March");
  const thread = await json(MILO, `/email/threads/${got.id}`);
  const pdf = thread.messages[0].attachments.find((a: { filename: string }) => a.filename === "invoice-2024-117.pdf");
  const copied = Buffer.from(await (await asMember(MILO, "GET", `/email/messages/${thread.messages[0].id}/attachments/${pdf.id}`)).arrayBuffer());
  const original = Buffer.from(await (await asMember(ADA, "GET", `/email/messages/${MAIL.invoiceMessage}/attachments/${MAIL.invoicePdf}`)).arrayBuffer());
  assert.deepEqual(copied, original);
});

test("a save failing before Send keeps the window and its text and sends nothing", async () => {
  const { page } = await app();
  await openMail(page);
  const w = await write(page, "milo@corvanta.test", "Do not lose me", "Important words");
  await until("the autosave", async () => (await double.requests("/email/drafts")).some((r) => r.method === "POST" && r.status < 300));
  await w.getByLabel("Subject").fill("Do not lose me — edited");
  await double.fault({ path: "/email/drafts/*", method: "PATCH", kind: "status", status: 503, times: 1 });
  await w.getByRole("button", { name: "Send", exact: true }).click();
  await w.getByText("Couldn't save the draft — nothing was sent. Try again.").waitFor();
  assert.deepEqual(await sends(), []);
  assert.equal(await w.getByLabel("Subject").inputValue(), "Do not lose me — edited");
  assert.match((await w.getByRole("textbox", { name: "Message body" }).textContent()) ?? "", /Important words/);
  // Closing while the service still refuses keeps the window too.
  await double.fault({ path: "/email/drafts/*", method: "PATCH", kind: "status", status: 503, times: 1 });
  await w.getByRole("button", { name: "Close" }).click();
  await w.getByText("Couldn't save the draft — try again or discard it.").waitFor();
  await w.getByRole("button", { name: "Send", exact: true }).click();
  await w.getByRole("button", { name: "Undo" }).waitFor();
  assert.equal((await sends()).length, 1);
});
