// Shared bits of the home suites: policy watch, double controls, screenshots in both schemes.
import type { Page } from "playwright-core";
import { DOUBLE_URL } from "../../lib/double.js";

export function watch(page: Page): string[] {
  const faults: string[] = [];
  page.on("console", (m) => {
    if (/Content Security Policy|violates the following/i.test(m.text())) faults.push(m.text());
  });
  page.on("pageerror", (e) => faults.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error" && /App error/.test(m.text())) faults.push(m.text());
  });
  return faults;
}

export { control } from "../../lib/double.js";

export async function shots(page: Page, name: string): Promise<void> {
  const dir = process.env.HOME_SHOTS_DIR;
  if (!dir) return;
  for (const scheme of ["light", "dark"]) {
    await page.evaluate((dark) => document.documentElement.classList.toggle("dark", dark), scheme === "dark");
    await page.waitForTimeout(150);
    await page.screenshot({ path: `${dir}/${name}-${scheme}.png` });
  }
  await page.evaluate(() => document.documentElement.classList.remove("dark"));
}

export const view = (page: Page, v: string) => page.locator(`[data-testid="page"][data-view="${v}"]`);
