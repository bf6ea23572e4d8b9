// An editor in a review-mode workspace reads but cannot type; comments and suggestions still work,
// and deciding them is left to those who may edit.
import { beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { REVIEW, editorOf, fileOnServer, openFile, openWorkspace, showCode } from "./support.js";

useServiceDouble();
const app = useSignedInApp("milo@corvanta.test");
beforeEach(async () => {
  await showCode("milo@corvanta.test");
  await control("POST", "/__control/code/collab-tokens", { refuse: true });
});

test("a review-mode editor cannot type, but comments and suggests on selected lines", async () => {
  const { page } = await app();
  await openWorkspace(page, "Docs Review");
  await page.getByRole("banner").or(page.locator("header")).getByText("Read-only", { exact: true }).first().waitFor();
  await openFile(page, "guide.md");
  const content = editorOf(page, "guide.md").locator(".cm-content");
  assert.equal(await content.getAttribute("contenteditable"), "false");
  await content.click();
  await page.keyboard.type("nope");
  const before = await fileOnServer(REVIEW, "guide.md");
  assert.ok(!(await editorOf(page, "guide.md").innerText()).includes("nope"));

  // Lines 3–4 selected, then the context action.
  const line3 = editorOf(page, "guide.md").locator(".cm-line").nth(2);
  const line4 = editorOf(page, "guide.md").locator(".cm-line").nth(3);
  await line3.click({ position: { x: 2, y: 5 } });
  await page.keyboard.down("Shift");
  await line4.click();
  await page.keyboard.up("Shift");
  await line4.click({ button: "right" });
  await page.getByRole("menuitem", { name: "Suggest change" }).click();
  const composer = page.getByRole("region", { name: "Composer" });
  await composer.getByText("Suggest change to guide.md:3-4").waitFor();
  await composer.getByPlaceholder("Proposed replacement…").fill("First line, clearer.");
  await composer.getByRole("button", { name: "Suggest" }).click();
  const suggestion = page.getByRole("article", { name: "Suggestion on guide.md:3-4" });
  await suggestion.waitFor();
  assert.equal(await suggestion.getByRole("button", { name: "Accept" }).count(), 0);
  await until("the line marker", async () => (await editorOf(page, "guide.md").locator(".code-suggestion-line").count()) === 2);
  assert.deepEqual(await fileOnServer(REVIEW, "guide.md"), before);
  const ws = ((await control("GET", "/__control/code/workspaces")) as Array<{ id: string; suggestions: Array<{ originalText: string }> }>).find(
    (w) => w.id === REVIEW,
  )!;
  assert.equal(ws.suggestions[0]!.originalText, "First line.\nSecond line.");
});
