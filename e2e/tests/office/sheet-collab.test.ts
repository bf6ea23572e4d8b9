// Several editors on one workbook: a Node peer's change recomputes the app's dependent cells across
// sheets and the app's edits reach the peer, with each other's selections as named frames; a
// read-only user gets the grid and find only; opening a workbook on a fresh profile adds no sheet.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control } from "../../lib/double.js";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { peer } from "./peer.js";
import { apiAs } from "./support.js";
import { BUDGET, cell, goTo, grid, newWorkbook, openSheet, sheetRoom, shows, typeInto } from "./sheet-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const userId = async (email: string) => (await control("GET", `/__control/users?email=${encodeURIComponent(email)}`)).id as string;

test("a peer's change recomputes dependants across sheets; edits and selections travel both ways", async () => {
  const id = await newWorkbook("Shared sales", true);
  await apiAs("ada@corvanta.test", "POST", `/office/documents/${id}/permissions`, {
    principalType: "user",
    principalId: await userId("milo@corvanta.test"),
    role: "editor",
  });
  const { page } = await app();
  await openSheet(page, "Shared sales");
  await shows(page, "C2", "₹30,000");
  await shows(page, "C5", "₹61,250");
  const milo = await peer("milo@corvanta.test", "Milo Fischer", id);
  try {
    const cells = milo.doc.getMap<string>("sheet.cells");
    milo.doc.transact(() => cells.set("rates:0,1", JSON.stringify({ v: "300" })));
    await shows(page, "C2", "₹36,000");
    await shows(page, "C5", "₹73,500");
    milo.p.awareness.setLocalStateField("selection", { r: 3, c: 2, sheet: "main" });
    await grid(page).getByText("Milo Fischer", { exact: true }).waitFor();

    await typeInto(page, "B3", "100"); // Enter moves on to B4
    await shows(page, "C3", "₹30,000");
    await until("Ada's value at the peer", () => cells.get("main:2,1") === JSON.stringify({ v: "100" }), 10_000);
    await until(
      "Ada's selection at the peer",
      () =>
        [...milo.p.awareness.getStates().values()].some(
          (s: any) => s.user?.name === "Ada Lindqvist" && s.selection?.r === 3 && s.selection?.c === 1 && s.selection?.sheet === "main",
        ),
      10_000,
    );
    // The workbook kept its two sheets: opening it on this profile added none.
    assert.deepEqual(
      (await sheetRoom(id))["sheet.sheets"]?.map((s) => s.name),
      ["Sheet1", "Rates"],
    );
  } finally {
    milo.close();
  }
});

test("a viewer gets the grid and find only, and a fresh profile adds no sheet to the workbook", async () => {
  await apiAs("milo@corvanta.test", "POST", `/office/documents/${BUDGET}/permissions`, {
    principalType: "user",
    principalId: await userId("ada@corvanta.test"),
    role: "viewer",
  });
  const before = await sheetRoom(BUDGET);
  const { page } = await app();
  await openSheet(page, "Budget 2027");
  await shows(page, "C2", "₹30,000");
  await page.getByRole("tab", { name: "Rates" }).click();
  await page.getByRole("region", { name: "Column chart" }).waitFor();
  assert.equal(await page.getByRole("button", { name: "Remove chart" }).count(), 0);
  await page.getByRole("tab", { name: "Sheet1" }).click();
  await shows(page, "B4", "45");
  for (const name of ["Undo", "Bold", "Merge cells", "Data validation", "Conditional formatting", "Sort selected column A→Z", "Export", "AI", "Add sheet"]) {
    assert.equal(await page.getByRole("button", { name, exact: true }).count(), 0, name);
  }
  assert.equal(await page.getByRole("button", { name: "Delete sheet" }).count(), 0);
  await page.getByRole("button", { name: "Find and replace (Ctrl+F)" }).click();
  await page.getByLabel("Find in sheet…").fill("west");
  await until("one match", async () => (await page.getByLabel("Match position").innerText()) === "0/1");
  await page.getByLabel("Find in sheet…").press("Enter");
  await until(
    "the match selected",
    async () => (await page.getByLabel("Match position").innerText()) === "1/1" && (await page.getByLabel("Name box").inputValue()) === "A4",
  );
  assert.equal(await page.getByRole("button", { name: "Replace", exact: true }).count(), 0);
  // Keys that would edit do nothing; Enter moves down.
  await goTo(page, "B2");
  await cell(page, "B2").click();
  await page.keyboard.press("5");
  await page.keyboard.press("Delete");
  await page.keyboard.press("Enter");
  assert.equal(await page.getByLabel("Cell editor").count(), 0);
  await until("the selection one row down", async () => (await page.getByLabel("Name box").inputValue()) === "B3");
  await shows(page, "B2", "120");
  assert.deepEqual(await sheetRoom(BUDGET), before);
});

test("a new workbook gets its first sheet once, also after the page comes back", async () => {
  const id = await newWorkbook("Blank book");
  const { page } = await app();
  await openSheet(page, "Blank book");
  await until("the first sheet in the room", async () => (await sheetRoom(id))["sheet.sheets"]?.length === 1);
  await typeInto(page, "A1", "kept");
  await page.reload();
  await openSheet(page, "Blank book");
  await shows(page, "A1", "kept");
  assert.deepEqual((await sheetRoom(id))["sheet.sheets"], [{ id: "main", name: "Sheet1" }]);
});
