// Shared bits of the growth journeys: the sales member, opening a section, the double's growth
// records, screenshots in both schemes when GROWTH_SHOTS_DIR is set.
import type { Locator, Page } from "playwright-core";
import { control } from "../../lib/double.js";
import { apiAs } from "../projects/support.js";

export const SALES = "milo@corvanta.test";
export const MANAGER = "ada@corvanta.test";

/** Gives the sales member the growth sales role (a reset restores the seed). */
export const asSales = () => control("POST", "/__control/growth/role", { email: SALES, role: "sales" });
export const growthApi = (method: string, path: string, body?: unknown) => apiAs(MANAGER, method, `/growth${path}`, body);
export const pace = (body: Record<string, unknown>) => control("POST", "/__control/growth/discovery", body);

export async function openGrowth(page: Page, section: string): Promise<void> {
  const nav = page.getByRole("navigation", { name: "Growth sections" });
  if (!(await nav.isVisible())) await page.getByRole("button", { name: "Growth", exact: true }).first().click();
  await nav.getByRole("button", { name: section, exact: false }).first().click();
}

export const companyRows = (page: Page): Locator => page.getByRole("table", { name: "Companies" }).locator("tbody tr");
export async function firstColumn(rows: Locator): Promise<string[]> {
  return rows.evaluateAll((trs) => trs.map((tr) => tr.querySelector("td:nth-child(2) button")?.textContent ?? ""));
}

export async function shots(page: Page, name: string): Promise<void> {
  const dir = process.env.GROWTH_SHOTS_DIR;
  if (!dir) return;
  for (const scheme of ["light", "dark"]) {
    await page.evaluate((dark) => document.documentElement.classList.toggle("dark", dark), scheme === "dark");
    await page.screenshot({ path: `${dir}/${name}-${scheme}.png` });
  }
  await page.evaluate(() => document.documentElement.classList.remove("dark"));
}
