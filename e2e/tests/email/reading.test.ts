// Reading hostile mail: nothing in a received message runs, loads or navigates; its colours show;
// its links go to the system's browser; attachments and the .eml reach the disk through the Save
// dialog with the service's bytes.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { ADA, bytesAs, MAIL, openMail, row, shots, useMailApp } from "./support.js";

useServiceDouble();
const saved = (path: string) => existsSync(path) && statSync(path).size > 0;
const { app, openedLinks, saveDir } = useMailApp();

test("Ada reads the hostile set: nothing runs or loads, colours show, a link opens outside", async () => {
  const { page } = await app();
  const outside: string[] = [];
  page.on("request", (r) => {
    if (!/^(http:\/\/(localhost|127\.0\.0\.1)|data:|blob:)/.test(r.url())) outside.push(r.url());
  });
  await openMail(page);
  await row(page, "Monthly digest — formatting sampler").click();
  const bodies = page.getByTestId("mail-body");
  await until("both unread messages open", async () => (await bodies.count()) === 2);
  const styled = bodies.nth(0);
  // The inline chart is fetched as a blob from the message's own attachment path.
  await until("the inline chart loaded", () => styled.evaluate((el) => el.shadowRoot!.querySelector("img")?.getAttribute("src")?.startsWith("blob:") ?? false));
  const look = await styled.evaluate((el) => {
    const root = el.shadowRoot!;
    const h2 = root.querySelector("h2")!;
    const fixedBox = [...root.querySelectorAll("div")].find((d) => d.textContent?.startsWith("Overlay"))!;
    return {
      heading: getComputedStyle(h2).color,
      overlay: getComputedStyle(fixedBox).position,
      images: root.querySelectorAll("img").length,
      media: root.querySelectorAll("video, audio").length,
      contain: getComputedStyle(el).contain,
    };
  });
  assert.deepEqual(look, { heading: "rgb(192, 57, 43)", overlay: "static", images: 1, media: 0, contain: "paint" });

  // Every trick of the active message: clicks, hovers, links of every scheme.
  const active = bodies.nth(1);
  for (const text of ["Hover or click this line", "Claim your prize", "Mixed-case prize", "Data link", "relative link"]) {
    await active.getByText(text).hover();
    await active.getByText(text).click();
  }
  await styled.getByText("account settings").click();
  await styled.getByText("Open the full report").click();
  await until("the report link reached the browser", () => openedLinks().includes("https://example.com/report"));
  assert.deepEqual(openedLinks(), ["https://example.com/report"]);
  assert.equal(await page.evaluate(() => (window as unknown as { __mailRan?: string }).__mailRan ?? null), null);
  assert.match(page.url(), /^http:\/\/(localhost|127\.0\.0\.1)/);
  await page.getByTestId("thread-view").waitFor();
  assert.deepEqual(outside, []);
  const fetched = (await double.requests("/email/messages/*")).map((r) => r.path);
  assert.deepEqual(fetched, [`/email/messages/${MAIL.hostileStyled}/attachments/${MAIL.inlineImage}`]);
  await shots(page, "email-hostile");
});

test("a PDF attachment and the message's .eml are saved through the Save dialog with the service's bytes", async () => {
  const { page } = await app();
  await openMail(page);
  await row(page, "Invoice 2024-117 for March").click();
  await page.getByTestId("attachment-chip").filter({ hasText: "invoice-2024-117.pdf" }).click();
  const pdf = join(saveDir, "invoice-2024-117.pdf");
  await until("the PDF saved", () => saved(pdf));
  assert.deepEqual(readFileSync(pdf), await bytesAs(ADA, `/email/messages/${MAIL.invoiceMessage}/attachments/${MAIL.invoicePdf}`));

  await page.getByRole("button", { name: "show details" }).click();
  await page.getByRole("button", { name: "Download .eml" }).click();
  const eml = join(saveDir, "Invoice 2024-117 for March.eml");
  await until("the .eml saved", () => saved(eml));
  // The composer draws fresh part boundaries for every export; everything else is the same file.
  const parts = (b: Buffer) =>
    b
      .toString("latin1")
      .replace(/--_NmP-[0-9a-f-]+-Part_\d+/g, "--B")
      .replace(/boundary="[^"]+"/g, 'boundary="B"');
  assert.equal(parts(readFileSync(eml)), parts(await bytesAs(ADA, `/email/messages/${MAIL.invoiceMessage}/export`)));
  assert.match(readFileSync(eml, "latin1"), /Subject: Invoice 2024-117 for March/);
});
