// Shared bits of the home suites: double controls, optional screenshots in both schemes, views.
import type { Page } from "playwright-core";

export { control } from "../../lib/double.js";

export async function shots(page: Page, name: string): Promise<void> {
  const dir = process.env.HOME_SHOTS_DIR;
  if (!dir) return;
  for (const scheme of ["light", "dark"]) {
    await page.evaluate((dark) => document.documentElement.classList.toggle("dark", dark), scheme === "dark");
    await page.screenshot({ path: `${dir}/${name}-${scheme}.png` });
  }
  await page.evaluate(() => document.documentElement.classList.remove("dark"));
}

export const view = (page: Page, v: string) => page.locator(`[data-testid="page"][data-view="${v}"]`);
export const text = async (page: Page, id: string) => (await page.getByTestId(id).textContent())?.trim();
