// Editing one board in the real app, driven by the pointer: a sticky by click, a shape by drag
// with guides, an elbow connector that re-routes, a pen stroke, undo and redo, and a reload that
// shows what autosave sent.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { LAUNCH, apiAs, clickAt, drag, objectsOf, openBoard, savedUntil, screenOf, tool } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("a sticky by click, a shape by drag with guides, undo and redo; a reload shows what was saved", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await page.getByText("Pick launch date").waitFor();

  await tool(page, "Sticky").click();
  await page.getByRole("button", { name: "Sticky pink" }).click();
  await clickAt(page, 420, 140);
  // The new sticky takes typing at once, without another click.
  await page.getByRole("textbox", { name: "Edit text" }).waitFor();
  await page.keyboard.type("Ship it");
  await page.keyboard.press("Escape");
  await savedUntil("the new sticky", (objs) =>
    objs.some((o) => o.type === "STICKY" && o.style.stickyColor === "pink" && o.width === 200 && o.metadata.text === "Ship it"),
  );

  await tool(page, "Shape").click();
  await page.getByRole("dialog", { name: "Diagramming shapes" }).getByRole("button", { name: "Diamond" }).first().click();
  // The left edge lands 3 units off the seeded sticky's left edge: it snaps and a guide shows.
  let guides = 0;
  await drag(page, { x: 83, y: 330 }, { x: 203, y: 420 }, async () => {
    guides = await page.getByTestId("guide").count();
  });
  assert.ok(guides > 0, "a guide shows while the shape is dragged");
  const shape = await savedUntil("the diamond", (objs) => objs.some((o) => o.type === "SHAPE")).then(async () =>
    (await objectsOf()).find((o) => o.type === "SHAPE")!,
  );
  assert.deepEqual([Math.round(shape.x), shape.style.shape], [80, "diamond"]);

  await page.getByRole("button", { name: "Undo" }).click();
  await savedUntil("the undone shape gone", (objs) => !objs.some((o) => o.type === "SHAPE"));
  await page.getByRole("button", { name: "Redo" }).click();
  await savedUntil("the redone shape", (objs) => objs.some((o) => o.type === "SHAPE" && o.id === shape.id));

  await page.reload();
  await page.getByTestId("layout").waitFor();
  await openBoard(page, "Product Launch Plan");
  await page.locator(`[data-object-id="${shape.id}"]`).waitFor();
  assert.equal(await page.locator("[data-type=STICKY]").count(), 2);
});

test("an elbow connector between two shapes re-routes when one moves; a pen stroke", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  for (const x of [120, 420]) {
    await tool(page, "Shape").click();
    await page.getByRole("dialog", { name: "Diagramming shapes" }).getByRole("button", { name: "Rectangle" }).first().click();
    await clickAt(page, x, 400);
  }
  const [a, b] = await savedUntil("two shapes", (objs) => objs.filter((o) => o.type === "SHAPE").length === 2).then(async () =>
    (await objectsOf()).filter((o) => o.type === "SHAPE").sort((p, q) => p.x - q.x),
  );

  await tool(page, "Connector").click();
  await drag(page, { x: 120, y: 400 }, { x: 420, y: 400 });
  const line = await savedUntil("the connector", (objs) => objs.some((o) => o.type === "CONNECTOR")).then(async () =>
    (await objectsOf()).find((o) => o.type === "CONNECTOR")!,
  );
  assert.deepEqual([line.metadata.startObjectId, line.metadata.endObjectId, line.style.routing], [a!.id, b!.id, "elbow"]);
  const path = page.locator(`[data-line-id="${line.id}"] path`).last();
  const before = await path.getAttribute("d");

  // Move the second shape down: the path turns and the saved box follows.
  await tool(page, "Select").click();
  await drag(page, { x: 420, y: 400 }, { x: 420, y: 520 });
  await until("a re-routed path", async () => (await path.getAttribute("d")) !== before);
  await savedUntil("the connector's new box", (objs) => objs.find((o) => o.id === line.id)!.height > 100);

  await tool(page, "Pen").click();
  await drag(page, { x: 100, y: 560 }, { x: 300, y: 600 });
  await savedUntil("the pen stroke", (objs) => objs.some((o) => o.type === "PEN" && o.metadata.points.length > 2));
});

test("the object toolbar recolours and scales a sticky; the connector toolbar changes routing and the end cap", async () => {
  await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/objects/batch`, {
    create: [
      { id: "a", type: "SHAPE", x: 0, y: 400, width: 100, height: 60, style: { shape: "rectangle" } },
      { id: "b", type: "SHAPE", x: 400, y: 400, width: 100, height: 60, style: { shape: "rectangle" } },
      {
        id: "l",
        type: "CONNECTOR",
        x: 120,
        y: 430,
        width: 260,
        height: 1,
        zIndex: 5,
        style: { routing: "straight", endArrow: true },
        metadata: { startObjectId: "a", endObjectId: "b", startAnchor: "e", endAnchor: "w" },
      },
    ],
  });
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await clickAt(page, 180, 180);
  const bar = page.getByRole("toolbar", { name: "Object toolbar" });
  await bar.getByRole("button", { name: "Color" }).click();
  await bar.getByRole("button", { name: "Sticky #bce4f7" }).click();
  await bar.getByRole("button", { name: "Scale" }).click();
  await bar.getByRole("button", { name: "Scale L" }).click();
  await savedUntil("a blue, larger sticky", (objs) =>
    objs.some((o) => o.type === "STICKY" && o.style.stickyColor === "blue" && o.width === 300 && o.style.fontSize === 18),
  );

  await clickAt(page, 250, 430);
  const lineBar = page.getByRole("toolbar", { name: "Connector toolbar" });
  await lineBar.getByRole("button", { name: "Connector type" }).click();
  await lineBar.getByRole("button", { name: "Curved" }).click();
  await lineBar.getByRole("button", { name: "Line end" }).click();
  await lineBar.getByRole("button", { name: "end diamond" }).click();
  await savedUntil("a curved line with a diamond end", (objs) =>
    objs.some((o) => o.id === "l" && o.style.routing === "curved" && o.style.endCap === "diamond"),
  );
  await page
    .locator('[data-line-id="l"] path')
    .last()
    .evaluate((el) => {
      if (!el.getAttribute("d")?.includes("C")) throw new Error("not a curve");
    });
});

test("reaction chips under a sticky: another user's reaction shows, mine is added, joined and taken back", async () => {
  const sticky = (await objectsOf())[0]!;
  await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/objects/batch`, {
    update: [{ id: sticky.id, metadata: { ...sticky.metadata, reactions: { "❤️": ["someone-else"] } } }],
  });
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const row = page.getByRole("group", { name: "Reactions" });
  const heart = row.getByRole("button", { name: "❤️ 1" });
  await heart.waitFor();
  assert.equal(await heart.getAttribute("aria-pressed"), "false");

  await clickAt(page, 180, 180);
  await row.getByRole("button", { name: "Add reaction" }).click();
  await row.getByRole("button", { name: "React 👍" }).click();
  const thumbs = row.getByRole("button", { name: "👍 1" });
  await thumbs.waitFor();
  assert.equal(await thumbs.getAttribute("aria-pressed"), "true");
  await row.getByRole("button", { name: "❤️ 1" }).click();
  await row.getByRole("button", { name: "❤️ 2" }).waitFor();
  await thumbs.click();
  await thumbs.waitFor({ state: "detached" });
  await savedUntil("the heart joined and the thumb taken back", (objs) => {
    const r = objs.find((o) => o.id === sticky.id)?.metadata.reactions ?? {};
    return r["❤️"]?.length === 2 && r["❤️"][0] === "someone-else" && r["👍"]?.length === 0;
  });
});

test("hovering a connection dot previews the sibling; a click on the dot makes it, connected", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const sticky = (await objectsOf())[0]!;
  await clickAt(page, 180, 180);
  // The dots are drawn once the board has the sticky under the pointer; a move before that (a
  // loaded machine) would hover nothing.
  await page.getByTestId("dot-e").waitFor({ state: "attached" });
  // The east dot stands 44 px right of the sticky's east side (the view is at zoom 1).
  const dot = await screenOf(page, 80 + 200 + 44, 180);
  const preview = page.getByTestId("sibling-preview");
  // A user's pointer sends many moves; one synthetic move can land while a loaded machine is still
  // settling the board's first hover, so the pointer moves again (within the dot) until it shows.
  for (let i = 0; i < 5 && !(await preview.locator('[data-type="STICKY"]').isVisible()); i++) {
    await page.mouse.move(dot.x - 2, dot.y);
    await page.mouse.move(dot.x, dot.y);
    await preview
      .locator('[data-type="STICKY"]')
      .waitFor({ timeout: 3000 })
      .catch(() => {});
  }
  await preview.locator('[data-type="STICKY"]').waitFor();
  assert.equal(await preview.evaluate((el) => getComputedStyle(el).opacity), "0.45");
  await page.getByTestId("sibling-preview-line").waitFor({ state: "attached" });
  await page.mouse.down();
  await page.mouse.up();
  await preview.waitFor({ state: "detached" });
  await savedUntil("a connected sibling east of the sticky", (objs) => {
    const sib = objs.find((o) => o.type === "STICKY" && o.id !== sticky.id);
    const line = objs.find((o) => o.type === "CONNECTOR");
    return (
      !!sib &&
      sib.x === 360 &&
      sib.y === 80 &&
      line?.metadata.startObjectId === sticky.id &&
      line.metadata.startAnchor === "e" &&
      line.metadata.endObjectId === sib.id
    );
  });
});
