// What the QA suites share: opening My Bugs, a bug's row and dialog, and bugs as the double holds them.
import type { Page } from "playwright-core";
import { apiAs } from "../projects/support.js";

export const CLIENT = "00000071-0000-4000-8000-000000000004";

export async function openMyBugs(page: Page): Promise<void> {
  await page.getByRole("button", { name: "QA", exact: true }).first().click();
  await page.getByRole("heading", { name: "My Bugs" }).waitFor();
}

export const row = (page: Page, key: string) => page.locator(`tr[data-bug="${key}"]`);

/** Opens a bug from its row; answers the dialog. */
export async function openBug(page: Page, key: string) {
  await row(page, key).locator("td").nth(2).click();
  const dialog = page.getByRole("dialog").filter({ hasText: key });
  await dialog.getByRole("tablist").waitFor();
  return dialog;
}

export type HeldBug = { id: string; bugKey: string; title: string; status: string; priority: string; visibility: string };
export const bugsOf = async (projectId: string): Promise<HeldBug[]> =>
  (await apiAs("ada@corvanta.test", "GET", `/projects/${projectId}/qa/bugs?limit=200`)).items;
