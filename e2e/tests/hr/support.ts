// What the HR journeys share: reaching the hub from the administration view's people section as HR
// staff do, a hub tab by its entry, and screenshots in both schemes when HR_SHOTS_DIR names a folder.
import type { Page } from "playwright-core";

export const HANA = "hana@corvanta.test";

export const hub = (page: Page) => page.locator('[data-testid="page"][data-view="hrms"]');

/** Opens the hub on the directory through the administration view's "Employee directory" card. */
export async function openDirectory(page: Page): Promise<void> {
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.getByPlaceholder("Search").fill("Admin: People");
  await dialog
    .getByRole("button", { name: /^Admin: People/ })
    .first()
    .click();
  await dialog.waitFor({ state: "detached" });
  await page.getByRole("button", { name: /Employee directory/ }).click({ timeout: 20_000 });
  await hub(page).getByTestId("directory-table").waitFor({ timeout: 20_000 });
}

export async function openTab(page: Page, label: string): Promise<void> {
  await hub(page).getByRole("navigation", { name: "HR sections" }).getByRole("button", { name: label, exact: true }).click();
  await hub(page).getByRole("heading", { name: label, exact: true }).first().waitFor(); // the tab may repeat it over its own content
}

export async function shots(page: Page, name: string): Promise<void> {
  const dir = process.env.HR_SHOTS_DIR;
  if (!dir) return;
  for (const scheme of ["light", "dark"]) {
    await page.evaluate((dark) => document.documentElement.classList.toggle("dark", dark), scheme === "dark");
    await page.screenshot({ path: `${dir}/${name}-${scheme}.png` });
  }
  await page.evaluate(() => document.documentElement.classList.remove("dark"));
}
