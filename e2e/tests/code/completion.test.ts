// Completion from the language packs: after a pause in typing, a TypeScript file offers the names
// it declares and a CSS rule offers property names; Enter inserts the selected item.
import { test } from "node:test";
import assert from "node:assert/strict";
import { until } from "../../lib/until.js";
import { PAYMENTS, apiAs, editorOf, editorShows, openFile, openWorkspace, useRestCodeApp } from "./support.js";

const ADA = "ada@corvanta.test";
const app = useRestCodeApp(ADA);

test("typing in a TypeScript and a CSS file shows the completion list; Enter inserts the selected item", async () => {
  // file, its text, the line the caret goes to (from 1), what is typed there, an item the list must offer
  const cases: Array<[string, string, number, string, string]> = [
    ["src/total.ts", "const totalAmount = 1;\n\n", 2, "totalAm", "totalAmount"],
    ["src/app.css", "a {\n  \n}\n", 2, "backgr", "background-color"],
  ];
  for (const [path, content] of cases) {
    await apiAs(ADA, "PUT", `/code/workspaces/${PAYMENTS}/files`, { path, kind: "file", content });
  }
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  for (const [path, , line, typed, offered] of cases) {
    await openFile(page, path);
    const editor = editorOf(page, path);
    await editor.locator(".cm-content").click();
    await page.keyboard.press("Control+Home");
    for (let i = 1; i < line; i++) await page.keyboard.press("ArrowDown");
    await page.keyboard.press("End");
    await page.keyboard.type(typed);
    const list = editor.locator(".cm-tooltip-autocomplete");
    await list
      .getByRole("option")
      .filter({ has: page.locator(".cm-completionLabel", { hasText: new RegExp(`^${offered}$`) }) })
      .first()
      .waitFor();
    // The editor ignores Enter for the first 75 ms of a new list, so a key already on its way
    // does not take an item nobody has seen: a user's Enter comes later than that.
    await page.waitForTimeout(150);
    // The list can still be re-sorted as slower sources answer: what Enter takes is one of the
    // offered items that match what was typed.
    const offers = (await list.locator("[role=option] .cm-completionLabel").allTextContents()).filter((o) => o.startsWith(typed.slice(0, 3)));
    const chosen = await list.locator("[role=option][aria-selected=true] .cm-completionLabel").textContent();
    assert.ok(chosen && offers.includes(chosen), `${path}: the selected item ${chosen} matches what was typed`);
    await page.keyboard.press("Enter");
    await until(`${path}: the list closed`, async () => (await list.count()) === 0);
    // A CSS property comes with its ": ".
    const inserted = (t: string) => offers.find((o) => t.split("\n")[line - 1]!.trim().startsWith(o));
    const text = await editorShows(page, path, (t) => !!inserted(t), `${path}: the item inserted`);
    assert.ok(!text.includes(typed + inserted(text)), `${path}: the typed prefix is replaced, not kept`);
  }
});
