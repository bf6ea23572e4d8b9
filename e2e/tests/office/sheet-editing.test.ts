// Editing a workbook in the real app: the fill handle, copy and paste with shifted formulas and the
// paste modes, sorting whole rows, merging and unmerging.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { peer } from "./peer.js";
import { cell, goTo, newWorkbook, openSheet, roomCell, sheetRoom, shows, typeInto } from "./sheet-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

/** Writes cells through a Node peer (quicker than typing them), then waits for the app to show them. */
async function setCells(page: Page, id: string, cells: Record<string, string | { v: string; s: Record<string, unknown> }>) {
  const p = await peer("ada@corvanta.test", "Set-up", id);
  try {
    const map = p.doc.getMap<string>("sheet.cells");
    p.doc.transact(() => {
      for (const [ref, v] of Object.entries(cells)) {
        const m = /^([A-Z]+)(\d+)$/.exec(ref)!;
        map.set(`main:${Number(m[2]) - 1},${m[1]!.charCodeAt(0) - 65}`, JSON.stringify(typeof v === "string" ? { v } : v));
      }
    });
  } finally {
    p.close();
  }
  const [ref, v] = Object.entries(cells).find(([, v]) => typeof v === "string" && !v.startsWith("="))!;
  await shows(page, ref, v as string);
}

async function dragFillHandle(page: Page, to: string) {
  const handle = page.getByLabel("Drag to fill");
  const from = (await handle.boundingBox())!;
  const target = (await cell(page, to).boundingBox())!;
  await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
  await page.mouse.down();
  await page.mouse.move(target.x + target.width / 2, target.y + target.height / 2, { steps: 5 });
  await page.mouse.up();
}

test("dragging the fill handle continues numbers and numbered texts", async () => {
  const id = await newWorkbook("Filled");
  const { page } = await app();
  await openSheet(page, "Filled");
  await typeInto(page, "A1", "Item 1");
  await typeInto(page, "A2", "Item 2");
  await typeInto(page, "B1", "1");
  await typeInto(page, "B2", "3");
  await goTo(page, "A1:B2");
  await dragFillHandle(page, "B4");
  for (const [ref, want] of [
    ["A3", "Item 3"],
    ["A4", "Item 4"],
    ["B3", "5"],
    ["B4", "7"],
  ])
    await shows(page, ref!, want!);
  assert.equal(await roomCell(id, "main:3,1"), "7");
  assert.equal(await page.getByLabel("Name box").inputValue(), "A1:B4");
});

test("copy and paste shift formulas; values only, and transposed through the keys", async () => {
  const id = await newWorkbook("Pasted");
  const { page } = await app();
  await openSheet(page, "Pasted");
  await setCells(page, id, { A1: "Units", B1: "Price", A2: "3", B2: "5", C2: "=A2*B2", A3: "4", B3: "6" });
  await shows(page, "C2", "15");
  await goTo(page, "C2");
  await page.keyboard.press("Control+c");
  await goTo(page, "C3");
  await page.keyboard.press("Control+v");
  await shows(page, "C3", "24");
  assert.equal(await roomCell(id, "main:2,2"), "=A3*B3");

  await goTo(page, "C2");
  await page.keyboard.press("Control+c");
  await goTo(page, "D5");
  await page.getByRole("button", { name: "Paste special" }).click();
  await page.getByRole("menuitem", { name: "Values only" }).click();
  await shows(page, "D5", "15");
  assert.equal(await roomCell(id, "main:4,3"), "15");

  await goTo(page, "A1:B2");
  await page.keyboard.press("Control+c");
  await goTo(page, "E1");
  await page.keyboard.press("Control+Shift+Alt+v");
  for (const [ref, want] of [
    ["E1", "Units"],
    ["F1", "3"],
    ["E2", "Price"],
    ["F2", "5"],
  ])
    await shows(page, ref!, want!);
});

test("sorting keeps each row whole: styles move and formulas follow their row", async () => {
  const id = await newWorkbook("Sorted");
  const { page } = await app();
  await openSheet(page, "Sorted");
  await setCells(page, id, {
    A1: "Name",
    B1: "Score",
    C1: "Tenfold",
    D1: "First",
    A2: { v: "beta", s: { b: true, bg: "#fde68a" } },
    B2: "2",
    C2: "=B2*10",
    D2: "=$B$2",
    A3: "alpha",
    B3: "1",
    C3: "=B3*10",
    A4: "item 10",
    B4: "4",
    C4: "=B4*10",
    A5: "item 9",
    B5: "3",
    C5: "=B5*10",
  });
  await shows(page, "C2", "20");
  await goTo(page, "A3");
  await page.getByRole("button", { name: "Sort selected column A→Z" }).click();
  const want: Array<[string, string]> = [
    ["A1", "Name"],
    ["A2", "alpha"],
    ["A3", "beta"],
    ["A4", "item 9"],
    ["A5", "item 10"],
    ["C2", "10"],
    ["C3", "20"],
    ["C4", "30"],
    ["C5", "40"],
  ];
  for (const [ref, text] of want) await shows(page, ref, text);
  assert.equal(await roomCell(id, "main:2,2"), "=B3*10");
  // The bold fill went with "beta"; the "$" reference kept pointing at row 2 (now alpha's score).
  assert.equal(await cell(page, "A3").evaluate((el) => getComputedStyle(el).fontWeight), "700");
  assert.equal(await cell(page, "A2").evaluate((el) => getComputedStyle(el).fontWeight), "400");
  assert.equal(await roomCell(id, "main:2,3"), "=$B$2");
  await shows(page, "D3", "1");
});

test("merging a range shows its top-left value across it; a click inside selects the top-left; merging again unmerges", async () => {
  const id = await newWorkbook("Merged");
  const { page } = await app();
  await openSheet(page, "Merged");
  await typeInto(page, "B2", "Heading");
  await goTo(page, "B2:C3");
  await page.getByRole("button", { name: "Merge cells", exact: true }).click();
  await until("the merge in the room", async () => (await sheetRoom(id))["sheet.merges"]?.main === JSON.stringify([{ r1: 1, c1: 1, r2: 2, c2: 2 }]));
  await until("B2 drawn over two columns", async () => (await cell(page, "B2").boundingBox())!.width > 150);
  assert.equal(await cell(page, "C3").count(), 0);
  await goTo(page, "E5");
  const b2 = (await cell(page, "B2").boundingBox())!;
  await page.mouse.click(b2.x + b2.width - 10, b2.y + b2.height - 10);
  await until("the top-left selected", async () => (await page.getByLabel("Name box").inputValue()) === "B2");
  await page.getByRole("button", { name: "Unmerge cells", exact: true }).click();
  await until("no merge in the room", async () => (await sheetRoom(id))["sheet.merges"]?.main === "[]");
  await cell(page, "C3").waitFor();
});
