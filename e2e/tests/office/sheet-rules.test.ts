// Rules and layout of a workbook in the real app: validations refusing entries, conditional
// formats, frozen panes, sheet tabs, charts and the spreadsheet assistant.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { cell, goTo, grid, newWorkbook, openSheet, roomCell, sheetRoom, shows, typeInto } from "./sheet-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("validations: a number range refuses 0 and keeps the old value; rules added from the panel apply", async () => {
  const id = await newWorkbook("Validated", true);
  const { page } = await app();
  await openSheet(page, "Validated");
  await shows(page, "B2", "120");
  await typeInto(page, "B2", "0");
  await page.getByText("Value must be ≥ 1", { exact: true }).waitFor();
  await typeInto(page, "B3", "2000");
  await page.getByText("Value must be ≤ 1000", { exact: true }).waitFor();
  await shows(page, "B2", "120");
  await shows(page, "B3", "80");
  assert.equal(await roomCell(id, "main:1,1"), "120");

  await goTo(page, "D2:D3");
  await page.getByRole("button", { name: "Data validation" }).click();
  await page.getByText("Validate D2:D3:").waitFor();
  await page.getByLabel("Validation kind").selectOption("number");
  await page.getByLabel("Min").fill("5");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await page.getByText("Validation added for D2:D3").waitFor();
  await typeInto(page, "D3", "3");
  await page.getByText("Value must be ≥ 5", { exact: true }).waitFor();
  assert.equal(await roomCell(id, "main:2,3"), "");

  // A checkbox switches between TRUE and FALSE; a list offers its options in the editor.
  await goTo(page, "E2");
  await page.getByLabel("Validation kind").selectOption("checkbox");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await cell(page, "E2").getByRole("checkbox").click();
  await until("TRUE in the room", async () => (await roomCell(id, "main:1,4")) === "TRUE");
  // The grid redraws on the next frame, which a loaded machine can deliver after the room's answer.
  await until("E2 ticked", () => cell(page, "E2").getByRole("checkbox").isChecked());
  await goTo(page, "F2");
  await page.getByLabel("Validation kind").selectOption("list");
  await page.getByLabel("Options").fill("A2:A4");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await page.getByText("Validation added for F2").waitFor();
  await goTo(page, "F2");
  await page.keyboard.press("Enter");
  const editor = page.getByLabel("Cell editor");
  assert.deepEqual(await editor.locator("option").allTextContents(), ["", "North", "South", "West"]);
  await editor.selectOption("South");
  await editor.press("Enter");
  await shows(page, "F2", "South");
});

test("conditional formats: the seeded highlight, a data bar and a colour scale added from the panel", async () => {
  await newWorkbook("Highlighted", true);
  const { page } = await app();
  await openSheet(page, "Highlighted");
  await shows(page, "B2", "120");
  const bg = (ref: string) => cell(page, ref).evaluate((el) => getComputedStyle(el).backgroundColor);
  assert.equal(await bg("B2"), "rgb(254, 202, 202)");
  assert.equal(await bg("B3"), "rgba(0, 0, 0, 0)");
  await goTo(page, "C2:C4");
  await page.getByRole("button", { name: "Conditional formatting" }).click();
  await page.getByText("Format C2:C4:").waitFor();
  await page.getByLabel("Rule kind").selectOption("dataBar");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await page.getByText("Format rule added for C2:C4").waitFor();
  const bar = (ref: string) =>
    cell(page, ref)
      .locator("[aria-hidden]")
      .evaluate((el) => (el as HTMLElement).style.width);
  await until("data bars", async () => (await cell(page, "C2").locator("[aria-hidden]").count()) === 1);
  // 30,000 is the largest, 11,250 the smallest, 20,000 lies at 8,750 / 18,750 of the way.
  assert.deepEqual([await bar("C2"), await bar("C4"), (await bar("C3")).slice(0, 6)], ["100%", "0%", "46.666"]);
  await goTo(page, "A2:A4");
  await page.getByLabel("Rule kind").selectOption("colorScale");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  // Text cells have no number to scale: they keep their look.
  assert.equal(await bg("A2"), "rgba(0, 0, 0, 0)");
  await goTo(page, "B2:B4");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await until("the scale over the seeded highlight", async () => (await bg("B4")) === "rgb(248, 113, 113)" && (await bg("B2")) === "rgb(74, 222, 128)");
});

test("freezing keeps the first row and column in view; the layout is shared through the view record", async () => {
  const id = await newWorkbook("Frozen", true);
  const { page } = await app();
  await openSheet(page, "Frozen");
  await goTo(page, "B2");
  await page.getByRole("button", { name: "Freeze rows and columns before selected cell" }).click();
  await until("the frozen cell in the room", async () => JSON.parse((await sheetRoom(id))["sheet.view"]?.["view:main"] ?? "{}").freezeAt?.r === 1);
  await grid(page).evaluate((el) => {
    el.scrollTop = 6000;
    el.scrollLeft = 3000;
  });
  await until("far cells drawn", async () => (await cell(page, "A220").count()) === 1);
  // Row 1 and column A stay, the scrolled-away body is gone.
  assert.equal(await cell(page, "A1").isVisible(), true);
  assert.equal(await cell(page, "C1").count(), 0);
  assert.equal(await cell(page, "B2").count(), 0);
  assert.ok((await cell(page, "A220").boundingBox())!.x - (await grid(page).boundingBox())!.x < 60, "column A stays at the left");
  await page.getByRole("button", { name: "Freeze rows and columns before selected cell" }).click();
  await until("unfrozen", async () => JSON.parse((await sheetRoom(id))["sheet.view"]?.["view:main"] ?? "{}").freezeAt === null);
});

test("sheets are added, renamed by their rules, used in formulas by name and deleted with their cells", async () => {
  const id = await newWorkbook("Tabbed", true);
  const { page } = await app();
  await openSheet(page, "Tabbed");
  await page.getByRole("button", { name: "Add sheet" }).click();
  const tab = page.getByRole("tab", { name: "Sheet3" });
  await until("the new sheet selected", async () => (await tab.getAttribute("aria-selected")) === "true");
  await tab.dblclick();
  await page.getByLabel("Sheet name").fill("q1: [plan]");
  await page.getByLabel("Sheet name").press("Enter");
  await page.getByRole("tab", { name: "q1 plan" }).waitFor();
  await typeInto(page, "A1", "=RATES!B1*2");
  await shows(page, "A1", "500");
  const added = (await sheetRoom(id))["sheet.sheets"]!.find((s) => s.name === "q1 plan")!;
  await page.getByRole("tab", { name: "Sheet1" }).click();
  await typeInto(page, "D1", "='q1 plan'!A1+1");
  await shows(page, "D1", "501");
  // A second rename to a taken name gets a number.
  await page.getByRole("tab", { name: "q1 plan" }).dblclick();
  await page.getByLabel("Sheet name").fill("rates");
  await page.getByLabel("Sheet name").press("Enter");
  await page.getByRole("tab", { name: "rates 2" }).click();
  await page.getByRole("button", { name: "Delete sheet" }).click();
  await page.getByRole("tab", { name: "rates 2" }).waitFor({ state: "detached" });
  await until("the sheet and its cells gone from the room", async () => {
    const room = await sheetRoom(id);
    return room["sheet.sheets"]!.length === 2 && !Object.keys(room["sheet.cells"]!).some((k) => k.startsWith(`${added.id}:`));
  });
  // The old name is now an unknown sheet, read as empty.
  await page.getByRole("tab", { name: "Sheet1" }).click();
  await shows(page, "D1", "1");
});

test("the assistant suggests a formula that is written to the active cell; an explanation has none", async () => {
  const id = await newWorkbook("Assisted sheet", true);
  const { page } = await app();
  await openSheet(page, "Assisted sheet");
  await goTo(page, "B2:B4");
  await page.getByRole("button", { name: "AI", exact: true }).click();
  await page.getByRole("button", { name: "Suggest formula" }).click();
  await page.getByLabel("AI answer").getByText("`=SUM(B2:B4)`", { exact: false }).waitFor();
  await goTo(page, "B6");
  await page.getByRole("button", { name: "Use as formula in B6" }).click();
  await page.getByText("Wrote =SUM(B2:B4) to B6").waitFor();
  await shows(page, "B6", "245");
  assert.equal(await roomCell(id, "main:5,1"), "=SUM(B2:B4)");
  await page.getByRole("button", { name: "Explain" }).click();
  await page.getByLabel("AI answer").getByText("The range B6 holds 1 row of figures.", { exact: false }).waitFor();
  await page.getByRole("button", { name: "Use as formula in B6" }).click();
  await page.getByText("No formula found in the AI response").waitFor();
  await control("POST", "/__control/office", { nextAi: "Try =AVERAGE(B2:B4)." });
  await page.getByLabel("Instruction for B6…").fill("average units");
  await page.getByRole("button", { name: "Go", exact: true }).click();
  await page.getByLabel("AI answer").getByText("Try =AVERAGE(B2:B4).").waitFor();
  await page.getByRole("button", { name: "Use as formula in B6" }).click();
  await shows(page, "B6", "81.66666666666667");
});

test("filter, chart, find and replace from Ctrl+F, and column widths shared through the view record", async () => {
  const id = await newWorkbook("Arranged", true);
  const { page } = await app();
  await openSheet(page, "Arranged");
  await shows(page, "A2", "North");
  const view = async () => JSON.parse((await sheetRoom(id))["sheet.view"]?.["view:main"] ?? "{}");

  await page.getByRole("button", { name: "Filter rows" }).click();
  await page.getByRole("textbox", { name: "Filter rows" }).fill("south");
  await until(
    "only the header and South",
    async () => (await cell(page, "A2").count()) === 0 && (await cell(page, "A3").count()) === 1 && (await cell(page, "A1").count()) === 1,
  );
  assert.equal((await view()).filterText, "south");
  await page.getByRole("textbox", { name: "Filter rows" }).fill("");
  await cell(page, "A2").waitFor();

  await goTo(page, "A2:B4");
  await page.getByRole("button", { name: "Insert a shared column chart from the selected range" }).click();
  const chart = page.getByRole("region", { name: "Column chart" });
  await chart.getByText("South", { exact: true }).waitFor();
  assert.equal((await sheetRoom(id))["sheet.charts"]!.length, 2);
  await chart.getByRole("button", { name: "Remove chart" }).click();
  await chart.waitFor({ state: "detached" });
  assert.deepEqual(
    (await sheetRoom(id))["sheet.charts"]!.map((c) => c.sheetId),
    ["rates"],
  );

  await goTo(page, "E1");
  await page.keyboard.press("Control+f");
  await page.getByLabel("Find in sheet…").fill("north");
  await page.getByLabel("Replace with…").fill("Nord");
  await page.getByRole("button", { name: "All", exact: true }).click();
  await page.getByText("Replaced 1 cell", { exact: true }).waitFor();
  await shows(page, "A2", "Nord");

  const box = (await grid(page).boundingBox())!;
  const edge = { x: box.x + 48 + 96 - 2, y: box.y + 14 }; // just inside column A's right edge
  await page.mouse.move(edge.x, edge.y);
  await page.mouse.down();
  await page.mouse.move(edge.x + 50, edge.y, { steps: 4 });
  await page.mouse.up();
  await until("the wider column in the room", async () => (await view()).colWidths?.["0"] === 146);
  await until("column A drawn wider", async () => Math.round((await cell(page, "A2").boundingBox())!.width) === 146);
  await page.mouse.dblclick(box.x + 48 + 20, edge.y);
  await until("the width reset", async () => (await view()).colWidths?.["0"] === undefined);
});
