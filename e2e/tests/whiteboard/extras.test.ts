// Around the canvas: a failing autosave says so and recovers, a comment with a mention, and an
// uploaded image that the Files panel downloads through the Save dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { double } from "../../lib/double.js";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { LAUNCH, apiAs, clickAt, openBoard, savedUntil, tool } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-board-save-")) + "/";
const app = useSignedInApp("ada@corvanta.test", { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });
const MILO = "000000d1-0000-4000-8000-000000000006";
// A 1 × 1 PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==", "base64");

test("a failing autosave shows it is not saved, backs off and recovers", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await double.fault({ path: `/canvases/${LAUNCH}/objects/batch`, method: "POST", kind: "status", status: 503, times: 2 });
  await tool(page, "Text").click();
  await clickAt(page, 420, 420);
  await page.getByText("Not saved — retrying").waitFor();
  await savedUntil("the text after the retries", (objs) => objs.some((o) => o.type === "TEXT"));
  await page.getByText("Not saved — retrying").waitFor({ state: "detached" });
  const tries = (await double.requests(`/canvases/${LAUNCH}/objects/batch`)).map((r) => r.status);
  assert.deepEqual(tries, [503, 503, 200]);
});

test("a comment pinned on the board mentions a member chosen after @", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await tool(page, "Comment").click();
  await clickAt(page, 450, 450);
  const dialog = page.getByRole("dialog", { name: "New comment" });
  await dialog.getByLabel("Comment text").pressSequentially("Please check @Mil");
  await dialog.getByRole("option", { name: "Milo Fischer" }).click();
  await dialog.getByRole("button", { name: "Comment" }).click();
  await page.getByRole("article", { name: "Comment by Ada Lindqvist" }).getByText("Please check @Milo Fischer").waitFor();
  const saved = (await apiAs("ada@corvanta.test", "GET", `/canvases/${LAUNCH}`)).comments;
  assert.deepEqual([saved.length, saved[0].mentions, Math.round(saved[0].x)], [1, [MILO], 450]);
});

test("an uploaded image shows on the board (also when opened again) and the Files panel saves it through the Save dialog", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await tool(page, "Image").click();
  const chooser = page.waitForEvent("filechooser");
  await clickAt(page, 420, 420);
  await (await chooser).setFiles({ name: "dot.png", mimeType: "image/png", buffer: PNG });
  await savedUntil("the image's file", (objs) => objs.some((o) => o.type === "IMAGE" && o.metadata.fileId && o.metadata.fileName === "dot.png"));
  await until("the image drawn from a blob", async () => (await page.locator("img[alt='dot.png']").getAttribute("src"))?.startsWith("blob:"));
  // Opened again, the board fetches the image's bytes itself.
  await page.reload();
  await page.getByTestId("layout").waitFor();
  await openBoard(page, "Product Launch Plan");
  await until("the image fetched on opening", async () => (await page.locator("img[alt='dot.png']").getAttribute("src"))?.startsWith("blob:"));
  await page.getByRole("tab", { name: "Files" }).click();
  await page.getByRole("button", { name: "Open" }).click();
  await page.getByText("Saved to " + saveDir + "dot.png").waitFor({ timeout: 15_000 });
  assert.deepEqual(readFileSync(saveDir + "dot.png"), PNG);
});
