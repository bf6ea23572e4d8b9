// What the office suites share: seeded ids, calls as a signed-in member, opening the list and a
// document, and the room as the double holds it.
import type { Page } from "playwright-core";
import { control } from "../../lib/double.js";
import { apiAs } from "../projects/support.js";

export { apiAs };
export const REPORT = "000000f1-0000-4000-8000-000000000001";

export async function openOffice(page: Page) {
  await page.getByRole("button", { name: "Office", exact: true }).first().click();
  await page.getByRole("heading", { name: "Office", exact: true }).first().waitFor();
}

export const row = (page: Page, title: string) => page.getByRole("row", { name: title, exact: true });

export async function rowMenu(page: Page, title: string, item: string) {
  await row(page, title)
    .getByRole("button", { name: `Document menu ${title}` })
    .click();
  await page.getByRole("menuitem", { name: item, exact: true }).click();
}

export async function openDocument(page: Page, title: string) {
  await openOffice(page);
  await row(page, title)
    .getByRole("button", { name: `Open ${title}` })
    .click();
  await page.getByLabel("Document text").waitFor();
}

export const roomOf = async (id = REPORT): Promise<{ text: string; paragraphs: string[]; connections: number }> =>
  control("GET", `/__control/office/rooms/${id}`);
