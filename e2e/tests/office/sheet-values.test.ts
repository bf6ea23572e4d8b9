// Typing into the spreadsheet in the real app: values and formulas with the engine's deliberate
// rules, number formats and their alignment, the error colour, undo and the formula bar.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { cell, goTo, newWorkbook, openSheet, roomCell, sheetRoom, shows, typeInto } from "./sheet-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("typed values and formulas show what the engine computes, errors in the error colour", async () => {
  const id = await newWorkbook("Edge cases");
  const { page } = await app();
  await openSheet(page, "Edge cases");
  // Column A holds inputs; column B formulas over them; each row: [cell, typed, shown].
  const rows: Array<[string, string, string]> = [
    ["A1", "1", "1"],
    ["A2", "7", "7"],
    ["A3", "3", "3"],
    ["A4", "9", "9"],
    ["A5", "#N/A", "#N/A"],
    ["B1", "=-2^2", "-4"],
    ["B2", "=2^3^2", "512"],
    ["B3", "=A5", "#N/A"],
    ["B4", "=SUM(A5,2)", "2"],
    ["B5", "=MATCH(5,A1:A4)", "3"],
    ["B6", "=TRUE", "#NAME?"],
    ["B7", "=MOD(-3,2)", "-1"],
    ["B8", "=ROUND(PMT(12,12,1000),2)", "-88.85"],
    ["B9", "=7%4", "3"],
    ["B10", '="a""b"&1', "#VALUE!"],
    ["C1", "=D1", "#CYCLE!"],
    ["D1", "=C1", "#CYCLE!"],
    ["B11", "  42 ", "42"],
  ];
  for (const [ref, typed] of rows) await typeInto(page, ref, typed);
  for (const [ref, , want] of rows) await shows(page, ref, want);
  for (const [ref, want] of [
    ["B3", true],
    ["C1", true],
    ["B1", false],
  ] as const) {
    const cls = (await cell(page, ref).getAttribute("class")) ?? "";
    assert.equal(cls.includes("text-red-600"), want, `${ref} in the error colour`);
  }
  // Numbers lean right, text left; the room holds the raw text typed.
  assert.equal(await cell(page, "A1").evaluate((el) => getComputedStyle(el).textAlign), "right");
  assert.equal(await cell(page, "A5").evaluate((el) => getComputedStyle(el).textAlign), "left");
  assert.equal(await roomCell(id, "main:0,1"), "=-2^2");
  assert.equal(await roomCell(id, "main:10,1"), "  42 ");

  // A changed input recomputes its dependants; the formula bar shows the raw text.
  await typeInto(page, "A4", "4");
  await shows(page, "B5", "4");
  await goTo(page, "B5");
  assert.equal(await page.getByLabel("fx").inputValue(), "=MATCH(5,A1:A4)");
  // Undo brings the old input back (and its result).
  await page.getByRole("button", { name: "Undo", exact: true }).click();
  await shows(page, "A4", "9");
  await shows(page, "B5", "3");
});

test("number formats from the toolbar, bold and alignment, stored in the cell's style", async () => {
  const id = await newWorkbook("Formats");
  const { page } = await app();
  await openSheet(page, "Formats");
  const cases: Array<[string, string, string, string]> = [
    ["A1", "1234567.891", "number", "1,234,567.89"],
    ["A2", "1234567.891", "number0", "1,234,568"],
    ["A3", "1234567.891", "currency", "₹12,34,567.89"],
    ["A4", "1234567.891", "currency_usd", "$1,234,567.89"],
    ["A5", "-1234.5", "accounting", "(₹1,234.50)"],
    ["A6", "0.123", "percent", "12.30%"],
    ["A7", "1.25", "fraction", "1 1/4"],
    ["A8", "12345", "scientific", "1.23E+04"],
    ["A9", "45000.5", "datetime", "15/03/2023 12:00:00"],
    ["A10", "00123", "text", "00123"],
  ];
  for (const [ref, typed, fmt] of cases) {
    await typeInto(page, ref, typed);
    await goTo(page, ref);
    await page.getByLabel("Number format").selectOption(fmt);
  }
  for (const [ref, , , want] of cases) await shows(page, ref, want);
  await goTo(page, "A10");
  await page.getByRole("button", { name: "Bold", exact: true }).click();
  await page.getByRole("button", { name: "Align center", exact: true }).click();
  await until(
    "bold centred A10",
    async () => (await cell(page, "A10").evaluate((el) => `${getComputedStyle(el).fontWeight} ${getComputedStyle(el).textAlign}`)) === "700 center",
  );
  await until("the style in the room", async () => {
    const room = await sheetRoom(id);
    return room["sheet.cells"]?.["main:9,0"] === JSON.stringify({ v: "00123", s: { fmt: "text", b: true, align: "center" } });
  });
});
