// Building a deck in the real app: the first slide seeded once, a text box, a shape, a line and a
// table cell reaching the room, moving and resizing in slide pixels at 150 %, the marquee, and
// exporting every slide as a printed page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { drawnScale, element, newDeck, openDeck, roomSlides } from "./slides-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("a new deck gets its title slide once; elements added and edited reach the room", async () => {
  const id = await newDeck("Launch");
  const { page } = await app();
  await openDeck(page, "Launch");
  await until("the seeded slide in the room", async () => (await roomSlides(id)).length === 1);
  assert.deepEqual(
    (await roomSlides(id))[0]!.elements.map((e) => e.text),
    ["Click to add a title", "Click to add a subtitle"],
  );

  await page.getByRole("button", { name: "Add text box" }).click();
  const field = page.getByLabel("Edit text");
  await field.fill("Quarterly goals\nsecond line");
  await page.getByLabel("Speaker notes").click();
  await until("the text box in the room", async () => (await roomSlides(id))[0]!.elements.some((e) => e.text === "Quarterly goals\nsecond line"));

  await page.getByRole("button", { name: "Add shape" }).click();
  await page.getByRole("button", { name: "Add line / arrow" }).click();
  await page.getByRole("button", { name: "Add table" }).click();
  await page.getByLabel("Cell 1, 1").fill("Q1");
  await page.getByLabel("Cell 2, 3").fill("done");
  await page.getByLabel("Speaker notes").fill("Say hello");
  await until("shape, line, table and notes in the room", async () => {
    const [s] = await roomSlides(id);
    const t = s!.elements.find((e) => e.type === "table");
    return (
      s!.notes === "Say hello" &&
      s!.elements.some((e) => e.type === "rect" && e.fill === "#e5e7eb") &&
      s!.elements.some((e) => e.type === "line" && e.arrow === "end") &&
      t?.cells?.[0] === "Q1" &&
      t.cells[5] === "done"
    );
  });

  // Reopened, the deck still has one slide: the seed ran once.
  await page.reload();
  await openDeck(page, "Launch");
  await page.getByTestId("slide-canvas").getByText("Quarterly goals").waitFor();
  assert.equal((await roomSlides(id)).length, 1);
  assert.equal(await page.getByTestId("slide-position").innerText(), "1 / 1");
});

test("at 150 % zoom a drag and a resize write slide pixels; the marquee selects what it crosses", async () => {
  const id = await newDeck("Shapes", true);
  const { page } = await app();
  await openDeck(page, "Shapes");
  await page.getByRole("button", { name: "Next slide" }).click();
  await page.getByRole("button", { name: "Zoom in" }).click();
  await page.getByRole("button", { name: "Zoom in" }).click();
  assert.equal(await page.getByTestId("zoom").innerText(), "150%");
  const scale = await drawnScale(page);
  const table = element(page, "deck-e6");
  await table.scrollIntoViewIfNeeded();
  const box = (await table.boundingBox())!;
  await page.mouse.move(box.x + 20, box.y + 20);
  await page.mouse.down();
  await page.mouse.move(box.x + 20 + 30 * scale, box.y + 20 + 10 * scale, { steps: 5 });
  await page.mouse.up();
  await until("the table moved by 30, 10", async () => {
    const t = (await roomSlides(id))[1]!.elements.find((e) => e.id === "deck-e6")!;
    return Math.abs(t.x! - 430) <= 1 && Math.abs(t.y! - 150) <= 1;
  });
  const handle = page.getByRole("button", { name: "Drag to resize" });
  await handle.scrollIntoViewIfNeeded();
  const h = (await handle.boundingBox())!;
  await page.mouse.move(h.x + h.width / 2, h.y + h.height / 2);
  await page.mouse.down();
  await page.mouse.move(h.x + h.width / 2 - 400 * scale, h.y + h.height / 2 + 20 * scale, { steps: 5 });
  await page.mouse.up();
  await until("the width held at 40 and the height grown by 20", async () => {
    const t = (await roomSlides(id))[1]!.elements.find((e) => e.id === "deck-e6")!;
    return t.w === 40 && Math.abs(t.h! - 200) <= 1;
  }).catch(async (e) => {
    throw new Error(`${(e as Error).message}: ${JSON.stringify((await roomSlides(id))[1]!.elements.find((x) => x.id === "deck-e6"))}`);
  });

  // Back to 100 %: a marquee over the label of the group takes the whole group.
  await page.getByRole("button", { name: "Reset zoom" }).click();
  const canvas = (await page.getByTestId("slide-canvas").boundingBox())!;
  const s = canvas.width / 960;
  await page.mouse.move(canvas.x + 70 * s, canvas.y + 265 * s);
  await page.mouse.down();
  await page.mouse.move(canvas.x + 120 * s, canvas.y + 300 * s, { steps: 4 });
  await page.getByTestId("marquee").waitFor();
  await page.mouse.up();
  await page.getByText("2 selected").waitFor();
  await page.getByRole("button", { name: "Group", exact: true }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByText("2 selected").waitFor({ state: "detached" });
});

test("the selection bars align, distribute and group; double-clicks edit a text box and a table cell in place", async () => {
  const id = await newDeck("Bars", true);
  const { page } = await app();
  await openDeck(page, "Bars");
  await page.getByRole("button", { name: "Slide 2", exact: true }).click();
  const second = async () => Object.fromEntries((await roomSlides(id))[1]!.elements.map((e) => [e.id, e]));
  const canvas = (await page.getByTestId("slide-canvas").boundingBox())!;
  const s = canvas.width / 960;
  await page.mouse.move(canvas.x + 60 * s, canvas.y + 130 * s);
  await page.mouse.down();
  await page.mouse.move(canvas.x + 350 * s, canvas.y + 420 * s, { steps: 4 });
  await page.mouse.up();
  await page.getByText("3 selected").waitFor();
  await page.getByRole("button", { name: "Align left" }).click();
  await page.getByRole("button", { name: "Distribute vertically" }).click();
  await page.getByRole("button", { name: "Group", exact: true }).click();
  await until("aligned, spaced evenly and grouped", async () => {
    const e = await second();
    const g = e["deck-e4"]!.groupId;
    return e["deck-e5"]!.x === 80 && e["deck-e5"]!.y === 310 && g !== "deck-g1" && e["deck-e5"]!.groupId === g && e["deck-e7"]!.groupId === g;
  });
  await page.keyboard.press("Escape");

  await element(page, "deck-e3").dblclick();
  await page.getByLabel("Edit text").fill("Not kept");
  await page.getByLabel("Edit text").press("Escape");
  await element(page, "deck-e3").dblclick();
  await page.getByLabel("Edit text").fill("Results");
  await page.getByLabel("Speaker notes").click();
  await element(page, "deck-e6").dblclick();
  await page.getByLabel("Cell 1, 1").fill("Area");
  await page.getByLabel("Speaker notes").click();
  await page.getByLabel("Cell 1, 1").waitFor({ state: "detached" });
  await element(page, "deck-e6").click();
  await page.getByLabel("Rot").fill("370");
  await until("text, cell and rotation in the room", async () => {
    const e = await second();
    return e["deck-e3"]!.text === "Results" && e["deck-e6"]!.cells![0] === "Area" && e["deck-e6"]!.rot === 10;
  });
});

test("keys, layouts, themes and hiding change the deck; undo takes a step back; an uploaded image is drawn", async () => {
  const id = await newDeck("Keys", true);
  const { page } = await app();
  await openDeck(page, "Keys");
  const position = () => page.getByTestId("slide-position").innerText();
  await page.keyboard.press("Control+m");
  await until("a new empty second slide", async () => (await position()) === "2 / 5" && (await roomSlides(id))[1]!.elements.length === 0);
  await page.keyboard.press("Control+z");
  await until("the new slide undone", async () => (await roomSlides(id)).length === 4);

  await page.getByRole("button", { name: "Slide 1", exact: true }).click();
  await element(page, "deck-e1").click();
  await page.keyboard.press("Control+c");
  await page.keyboard.press("Control+v");
  await until("a pasted copy 20 px right and down", async () => {
    const els = (await roomSlides(id))[0]!.elements;
    return els.length === 3 && els[2]!.text === "All-hands" && els[2]!.x === 140 && els[2]!.id !== "deck-e1";
  });
  await page.keyboard.press("Delete");
  await until("the copy deleted", async () => (await roomSlides(id))[0]!.elements.length === 2);
  await element(page, "deck-e2").click();
  await page.keyboard.press("Shift+ArrowRight");
  await until("moved 10 px", async () => (await roomSlides(id))[0]!.elements[1]!.x === 170);
  await page.keyboard.press("Escape");
  await page.keyboard.press("Control+d");
  await until("slide 1 duplicated after itself", async () => (await position()) === "2 / 5" && (await roomSlides(id))[1]!.elements[0]!.text === "All-hands");

  await page.getByLabel("Add layout…").selectOption("two-column");
  await page.getByTestId("slide-canvas").getByText("Compare two ideas").waitFor();
  assert.equal(await position(), "3 / 6");
  await page.getByLabel("Presentation theme").selectOption("midnight");
  await page.getByRole("button", { name: "Hide slide (skipped in presentation)" }).click();
  await page.getByLabel("Slide transition").selectOption("zoom");
  await until("theme, hidden flag and transition in the room", async () => {
    const slides = await roomSlides(id);
    return (
      slides.every((s) => (s as { bg?: string }).bg === "#111827") && slides[2]!.hidden === true && (slides[2] as { transition?: string }).transition === "zoom"
    );
  });
  await page.getByRole("button", { name: "Unhide slide" }).waitFor();

  const png = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");
  await page.getByLabel("Image file").setInputFiles({ name: "dot.png", mimeType: "image/png", buffer: png });
  await page.getByText("Image added").waitFor();
  const img = page.getByTestId("slide-canvas").locator("[data-element-type=image] img");
  await img.waitFor();
  assert.match((await img.getAttribute("src")) ?? "", /^blob:/);
  const added = (await roomSlides(id))[2]!.elements.find((e) => e.type === "image")!;
  assert.deepEqual([added.x, added.y, added.w, added.h], [330, 170, 300, 200]);
});

test("Export deck as PDF lays out one print page per slide, hidden ones included", async () => {
  await newDeck("Printed deck", true);
  const { page } = await app();
  await openDeck(page, "Printed deck");
  // The preview itself is checked in the presenting suite; here print is held so the layer stays.
  await page.evaluate(() => {
    (window as unknown as { print(): void }).print = () => {};
  });
  await page.getByRole("button", { name: "Export deck as PDF" }).click();
  await page.locator(".slides-print-layer").waitFor({ state: "attached" });
  await page.emulateMedia({ media: "print" });
  try {
    const pages = page.locator(".slides-print-page");
    await until("four visible pages", async () => (await pages.count()) === 4 && (await pages.nth(3).isVisible()));
    assert.equal(await page.getByTestId("slides-editor").isVisible(), false);
    assert.equal(await pages.nth(0).getByText("All-hands").count(), 1);
    assert.equal(await pages.nth(2).getByText("Backup slide").count(), 1);
    assert.match((await pages.nth(3).locator("img").getAttribute("src")) ?? "", /^blob:/);
  } finally {
    await page.emulateMedia({ media: null });
    await page.evaluate(() => dispatchEvent(new Event("afterprint")));
  }
  await page.locator(".slides-print-layer").waitFor({ state: "detached" });
});
