// The list's dialogs in the real app: share and revoke, save and restore a version, a document from
// a template, and a request sent as a direct message.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, openOffice, REPORT, roomOf, rowMenu } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const grants = () => apiAs("ada@corvanta.test", "GET", `/office/documents/${REPORT}/permissions`);

test("share with a member and revoke; save a version and restore it into the room", async () => {
  const { page } = await app();
  await openOffice(page);
  await rowMenu(page, "Quarterly report", "Share");
  const share = page.getByRole("dialog", { name: "Share “Quarterly report”" });
  await share.getByLabel("Member").selectOption({ label: "Tara Byrne" });
  await share.getByLabel("Role").selectOption("commenter");
  await share.getByRole("button", { name: "Grant / update" }).click();
  await page.getByText("Access granted").waitFor();
  const tara = share.getByTestId("grant").filter({ hasText: "Tara Byrne · commenter" });
  await tara.waitFor();
  assert.equal(
    await share.getByTestId("grant").filter({ hasText: "Ada Lindqvist · owner" }).getByRole("button", { name: "Revoke" }).count(),
    0,
    "the owner's grant cannot be revoked",
  );
  await tara.getByRole("button", { name: "Revoke" }).click();
  await tara.waitFor({ state: "detached" });
  assert.ok((await grants()).some((g: any) => g.role === "commenter" && g.revokedAt));
  await page.keyboard.press("Escape");

  await rowMenu(page, "Quarterly report", "Version history");
  const history = page.getByRole("dialog", { name: "Version history — Quarterly report" });
  await history.getByText("No saved versions yet.").waitFor();
  await history.getByLabel("Version name").fill("Before the rewrite");
  await history.getByRole("button", { name: "Save version" }).click();
  await page.getByText("Version saved").waitFor();
  await control("POST", "/__control/office", { seed: { documentId: REPORT, paragraphs: ["Rewritten"] } });
  await history.getByTestId("version").filter({ hasText: "Before the rewrite" }).getByRole("button", { name: "Restore" }).click();
  await page.getByText("Version restored — reopen the document to see changes").waitFor();
  await until("the room restored", async () => (await roomOf()).text === "Quarterly report\nRevenue grew in every region.", 10_000);
});

test("a document from a template, and a request sent to a teammate as a direct message", async () => {
  const { page } = await app();
  await openOffice(page);
  await page.getByRole("button", { name: "Templates", exact: true }).click();
  const gallery = page.getByRole("dialog", { name: "Template Gallery" });
  await gallery.getByRole("tab", { name: "Finance" }).click();
  await gallery.getByLabel("Template type").selectOption({ label: "Documents" });
  await gallery.getByText("Select a template to preview it.").waitFor();
  await gallery.getByRole("button", { name: "Finance Document" }).click();
  await gallery.getByText("Built-in", { exact: false }).waitFor();
  await gallery.getByRole("button", { name: "Use template" }).click();
  const title = page.getByRole("textbox", { name: "Document title" });
  await title.waitFor();
  assert.equal(await title.inputValue(), "Finance Document");
  await page.getByLabel("Document text").getByText("Write here.").waitFor();

  await page.getByRole("button", { name: "Back" }).click();
  await page.getByRole("button", { name: "Request", exact: true }).click();
  const req = page.getByRole("dialog", { name: "Request a document" });
  await req.getByLabel("Teammate").selectOption({ label: "Milo Fischer" });
  await req.getByLabel("Kind").selectOption({ label: "Spreadsheet" });
  await req.getByLabel("Note").fill("The Q3 budget, please.");
  await req.getByRole("button", { name: "Send request" }).click();
  await page.getByText("Request sent").waitFor();
  const sent = await until(
    "the direct message",
    async () => {
      const msgs = await control("GET", "/__control/messages");
      return (Array.isArray(msgs) ? msgs : (msgs.messages ?? [])).find((m: any) => String(m.content).startsWith("Hi! Could you please share"));
    },
    10_000,
  );
  assert.equal(sent.content, "Hi! Could you please share a spreadsheet with me?\n\nThe Q3 budget, please.");
});
