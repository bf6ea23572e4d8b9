// What the spreadsheet suites share: a workbook of one's own, opening it, reaching and typing into
// cells, and the room's spreadsheet structures as the double holds them.
import type { Page } from "playwright-core";
import { control } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { apiAs, openOffice, row } from "./support.js";

export const BUDGET = "000000f1-0000-4000-8000-000000000002";

/** A spreadsheet owned by Ada; `sample` fills its room with the double's two-sheet workbook. */
export async function newWorkbook(title: string, sample = false): Promise<string> {
  const { id } = await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "sheet", title });
  if (sample) await control("POST", "/__control/office", { workbook: id });
  return id as string;
}

export async function openSheet(page: Page, title: string) {
  await openOffice(page);
  await row(page, title)
    .getByRole("button", { name: `Open ${title}` })
    .click();
  await grid(page).waitFor();
}

export const grid = (page: Page) => page.getByRole("grid", { name: "Spreadsheet grid" });
export const cell = (page: Page, name: string) => page.locator(`[data-cell="${name}"]`);

/** Waits until the cell shows the text. */
export async function shows(page: Page, name: string, text: string) {
  await until(
    `${name} to show ${JSON.stringify(text)}`,
    async () => (await cell(page, name).count()) > 0 && (await cell(page, name).innerText()) === text,
    15_000,
  ).catch(async (e) => {
    const now = (await cell(page, name).count()) ? await cell(page, name).innerText() : "(not drawn)";
    throw new Error(`${(e as Error).message}; it shows ${JSON.stringify(now)}`);
  });
}

/** Selects a cell or range through the name box. */
export async function goTo(page: Page, ref: string) {
  const box = page.getByLabel("Name box");
  await box.click();
  await box.fill(ref);
  await box.press("Enter");
  await until(`the selection at ${ref}`, async () => (await box.inputValue()) === ref.replace(/^.*!/, ""), 10_000);
}

/** Types into a cell as a user does: the first key opens the editor, Enter commits. */
export async function typeInto(page: Page, ref: string, text: string) {
  await goTo(page, ref);
  await page.keyboard.press(text[0]!);
  const editor = page.getByLabel("Cell editor");
  await editor.waitFor();
  await editor.pressSequentially(text.slice(1));
  await editor.press("Enter");
  await editor.waitFor({ state: "detached" });
}

export interface SheetRoom {
  "sheet.sheets"?: Array<{ id: string; name: string }>;
  "sheet.cells"?: Record<string, string>;
  "sheet.merges"?: Record<string, string>;
  "sheet.validations"?: Record<string, string>;
  "sheet.cf"?: Record<string, string>;
  "sheet.charts"?: Array<Record<string, unknown>>;
  "sheet.view"?: Record<string, string>;
}
export const sheetRoom = async (id: string): Promise<SheetRoom> => (await control("GET", `/__control/office/rooms/${id}`)).sheet;
/** A cell's raw text in the room ("" when absent). */
export const roomCell = async (id: string, key: string): Promise<string> => {
  const stored = (await sheetRoom(id))["sheet.cells"]?.[key];
  return stored ? (JSON.parse(stored) as { v: string }).v : "";
};
