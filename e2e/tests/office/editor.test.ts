// The word editor in the real app: tracked changes over a word and "Reject all" restoring it, a
// comment anchored to the selection and resolved, and an uploaded image shown from its file.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, openDocument } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

async function freshDocument(title: string) {
  return (await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title })).id as string;
}

test("typing over a word with tracked changes, then Reject all restores it exactly", async () => {
  await freshDocument("Tracked");
  const { page } = await app();
  await openDocument(page, "Tracked");
  const text = page.getByLabel("Document text");
  await text.click();
  await page.keyboard.type("The quick fox");
  await page.getByRole("button", { name: "Track changes: off" }).click();
  await page.getByRole("button", { name: "Track changes: on" }).waitFor();
  await text.getByText("The quick fox").dblclick({ position: { x: 40, y: 5 } });
  await until("the word selected", async () => (await page.evaluate(() => String(getSelection()))) === "quick", 5000);
  await page.keyboard.type("slow");
  await text.locator(".track-deletion", { hasText: "quick" }).waitFor();
  await text.locator(".track-insertion", { hasText: "slow" }).waitFor();
  assert.equal(await page.getByTestId("change-count").textContent(), "2 pending changes");
  await page.getByRole("button", { name: "Accept or reject changes" }).click();
  await page.getByRole("menuitem", { name: "Reject all changes" }).click();
  await until("the original text", async () => (await text.textContent()) === "The quick fox", 5000);
  assert.equal(await text.locator(".track-deletion, .track-insertion").count(), 0);
});

test("a comment is anchored to the selected text and resolving it removes the anchor", async () => {
  const id = await freshDocument("Commented");
  const { page } = await app();
  await openDocument(page, "Commented");
  const text = page.getByLabel("Document text");
  await text.click();
  await page.getByRole("button", { name: "Comment", exact: true }).click();
  await page.getByText("Select some text first, then add a comment.").waitFor();
  await page.keyboard.type("Budget needs review");
  await page.keyboard.press("Shift+Home");
  await page.getByRole("button", { name: "Comment", exact: true }).click();
  await page.getByRole("dialog", { name: "Comment" }).getByLabel("Comment text").fill("Which budget?");
  await page.getByRole("dialog", { name: "Comment" }).getByRole("button", { name: "Comment" }).click();
  await text.locator(".comment-anchor", { hasText: "Budget needs review" }).waitFor();
  const card = page.getByTestId("office-comment").filter({ hasText: "Which budget?" });
  await card.getByText("Budget needs review").waitFor();
  const [c] = await apiAs("ada@corvanta.test", "GET", `/office/documents/${id}/comments`);
  assert.deepEqual([c.anchor.quote, c.anchor.to - c.anchor.from], ["Budget needs review", 19]);
  await card.getByRole("button", { name: "Resolve" }).click();
  await card.getByRole("button", { name: "Reopen" }).waitFor();
  await text.locator(".comment-anchor").waitFor({ state: "detached" });
});

test("an uploaded image is shown from its file while the stored address stays", async () => {
  await freshDocument("Pictured");
  const { page } = await app();
  await openDocument(page, "Pictured");
  await page.getByLabel("Document text").click();
  const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");
  await page.getByTestId("office-image-input").setInputFiles({ name: "dot.png", mimeType: "image/png", buffer: png });
  await page.getByText("Image inserted").waitFor();
  const img = page.locator("figure.office-image img");
  await img.waitFor();
  assert.match((await img.getAttribute("src")) ?? "", /^blob:/);
  assert.equal(await img.getAttribute("alt"), "dot.png");
});

test("PDF opens Chromium's print preview over the app's own document, and the host leaves it open", async () => {
  await freshDocument("Printed");
  const { page, browser } = await app();
  await openDocument(page, "Printed");
  await page.getByLabel("Document text").click();
  await page.keyboard.type("Print me");
  const cdp = await browser.newBrowserCDPSession();
  const targets = async () => ((await cdp.send("Target.getTargets")) as { targetInfos: { type: string; url: string; targetId: string }[] }).targetInfos;
  const before = (await targets()).filter((t) => t.type === "page").length;
  // The page stays inside window.print() while the preview is open, so the click is not awaited.
  void page
    .getByRole("button", { name: "PDF", exact: true })
    .click()
    .catch(() => {});
  await until("the print preview", async () => (await targets()).some((t) => t.url.startsWith("chrome://print")), 15_000);
  const preview = (await targets()).find((t) => t.url.startsWith("chrome://print"))!;
  assert.equal((await targets()).filter((t) => t.type === "page").length, before + 1, "no other window was opened");
  assert.ok(
    (await targets()).some((t) => t.targetId === preview.targetId),
    "the preview stays open",
  );
  // The page waits inside window.print() until the preview closes; this is the file's last test and
  // its app is closed with the file.
  await cdp.detach();
});
