// Presenting and printing inside the host: F5 presents without reloading the app, Next skips the
// hidden slide and stops at the last, Escape ends; the AI helper rewrites a text box; "Export deck
// as PDF" opens the print preview over the app's own document (last: the page then waits in print).
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { element, newDeck, openDeck, roomSlides } from "./slides-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("F5 presents in place; Next skips the hidden slide and stops at the end; Escape ends", async () => {
  await newDeck("Show", true);
  const { page } = await app();
  await openDeck(page, "Show");
  await page.evaluate(() => {
    (window as unknown as { stillHere: boolean }).stillHere = true;
  });
  await page.getByRole("button", { name: "Slide 2", exact: true }).click();
  await page.keyboard.press("F5");
  const show = page.getByTestId("presentation");
  await show.waitFor();
  const shown = async () => show.locator("[data-slide-index]").getAttribute("data-slide-index");
  assert.equal(await shown(), "1");
  await page.keyboard.press("ArrowRight");
  await until("slide 4 (the hidden third skipped)", async () => (await shown()) === "3");
  await page.keyboard.press("Space");
  await page.keyboard.press("PageDown");
  assert.equal(await shown(), "3");
  await page.keyboard.press("ArrowLeft");
  await until("back to slide 2", async () => (await shown()) === "1");
  await page.keyboard.press("Escape");
  await show.waitFor({ state: "detached" });
  assert.equal(await page.evaluate(() => (window as unknown as { stillHere?: boolean }).stillHere), true, "the app did not reload");
  assert.equal(await page.getByTestId("slide-position").innerText(), "2 / 4");
});

test("the AI helper rewrites the selected text box", async () => {
  const id = await newDeck("Pitch", true);
  const { page } = await app();
  await openDeck(page, "Pitch");
  await page.getByRole("button", { name: "AI assist" }).click();
  const panel = page.getByRole("complementary", { name: "AI Assist" });
  assert.equal(await panel.getByRole("button", { name: "Shorten" }).isDisabled(), true);
  await element(page, "deck-e2").click();
  await panel.getByRole("button", { name: "Shorten" }).click();
  await panel.getByTestId("ai-result").getByText("Short: Where we are").waitFor();
  await panel.getByRole("button", { name: "Apply to selected text" }).click();
  await page.getByText("Text updated").waitFor();
  await until("the text in the room", async () => (await roomSlides(id))[0]!.elements[1]!.text === "Short: Where we are");
});

test("Export deck as PDF opens the print preview over the app's own document", async () => {
  await newDeck("Handout", true);
  const { page, browser } = await app();
  await openDeck(page, "Handout");
  const cdp = await browser.newBrowserCDPSession();
  const targets = async () => ((await cdp.send("Target.getTargets")) as { targetInfos: { type: string; url: string; targetId: string }[] }).targetInfos;
  const before = (await targets()).filter((t) => t.type === "page").length;
  // The page stays inside window.print() while the preview is open, so the click is not awaited.
  void page
    .getByRole("button", { name: "Export deck as PDF" })
    .click()
    .catch(() => {});
  await until("the print preview", async () => (await targets()).some((t) => t.url.startsWith("chrome://print")), 15_000);
  assert.equal((await targets()).filter((t) => t.type === "page").length, before + 1, "no other window was opened");
  await cdp.detach();
});
