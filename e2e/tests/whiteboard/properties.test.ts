// The Properties panel: one object's colours, sizes, opacity and lock, undone as one step; the
// board's own record renamed, described and linked to a project, shown at once in the header.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { APOLLO } from "../projects/support.js";
import { apiAs, clickAt, LAUNCH, openBoard, savedUntil } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const sticky = (objs: Array<{ type: string }>) => objs.find((o) => o.type === "STICKY") as any;

test("an object's properties are kept in their ranges, saved, and undone one at a time", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const panel = page.getByRole("complementary", { name: "Whiteboard panel" });
  await clickAt(page, 180, 180);
  await panel.getByRole("tab", { name: "Properties" }).click();
  await panel.getByRole("button", { name: "Text color #dc2626" }).click();
  await panel.getByLabel("Font size").fill("200");
  await panel.getByLabel("Font size").press("Enter");
  await panel.getByLabel("Opacity").fill("50");
  await panel.getByLabel("Opacity").press("Enter");
  await panel.getByLabel("W", { exact: true }).fill("300");
  await panel.getByLabel("W", { exact: true }).press("Enter");
  await panel.getByLabel("Locked").check();
  assert.equal(await panel.getByLabel("Font size").inputValue(), "96");
  await savedUntil("the sticky's new properties", (objs) => {
    const s = sticky(objs);
    return s.style.color === "#dc2626" && s.style.fontSize === 96 && s.style.opacity === 0.5 && s.width === 300 && s.locked === true;
  });
  // Each edit is its own undo step: undoing once unlocks and keeps the width.
  await page.getByRole("button", { name: "Undo" }).click();
  await savedUntil("the lock undone", (objs) => sticky(objs).locked === false && sticky(objs).width === 300);
});

test("the board's own properties: a new name in the header at once, a description and a linked project", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const panel = page.getByRole("complementary", { name: "Whiteboard panel" });
  await panel.getByRole("tab", { name: "Properties" }).click();
  await panel.getByRole("heading", { name: "Whiteboard properties" }).waitFor();
  await panel.getByLabel("Name").fill("Launch Plan 2");
  await panel.getByLabel("Name").press("Enter");
  await page.getByRole("button", { name: "Rename whiteboard" }).filter({ hasText: "Launch Plan 2" }).waitFor();
  await panel.getByLabel("Description").fill("Dates and owners");
  await panel.getByLabel("Linked project").selectOption(APOLLO);
  await page.getByRole("button", { name: "Favourite", exact: true }).click();
  await page.getByRole("button", { name: "Unfavourite" }).waitFor();
  await until(
    "the board record saved",
    async () => {
      const b = await apiAs("ada@corvanta.test", "GET", `/canvases/${LAUNCH}`);
      return b.name === "Launch Plan 2" && b.description === "Dates and owners" && b.projectId === APOLLO && b.isFavorite;
    },
    10_000,
  );
  assert.equal(await panel.getByLabel("Linked project").inputValue(), APOLLO);
});
