// What the administration journeys share: opening a section through the workspace search, and
// screenshots in both schemes when ADMIN_SHOTS_DIR names a folder.
import type { Page } from "playwright-core";

export const section = (page: Page) => page.getByTestId("admin-section");

/** Opens the administration view at a section through the global search, as a user does. */
export async function openSection(page: Page, label: string): Promise<void> {
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.getByPlaceholder("Search").fill("Admin: " + label);
  await dialog
    .getByRole("button", { name: new RegExp("^Admin: " + label.replace(/[&]/g, "\\$&")) })
    .first()
    .click();
  await dialog.waitFor({ state: "detached" });
  await page.locator(`[data-testid="admin-section"]`).and(page.locator(`[data-section]`)).getByRole("heading").first().waitFor();
  await page
    .getByRole("navigation", { name: "Administration sections" })
    .getByRole("button", { name: label, exact: true })
    .and(page.locator("[aria-current=page]"))
    .waitFor();
}

export async function shots(page: Page, name: string): Promise<void> {
  const dir = process.env.ADMIN_SHOTS_DIR;
  if (!dir) return;
  for (const scheme of ["light", "dark"]) {
    await page.evaluate((dark) => document.documentElement.classList.toggle("dark", dark), scheme === "dark");
    await page.screenshot({ path: `${dir}/${name}-${scheme}.png` });
  }
  await page.evaluate(() => document.documentElement.classList.remove("dark"));
}

export const ADA = "ada@corvanta.test";
export const ORG = "000000a1-0000-4000-8000-000000000001";

/** A member's row in the members table. */
export const memberRow = (page: Page, name: string) => page.getByTestId("members-card").getByTestId("table-row").filter({ hasText: name });

/** Sets a new password in the forced change (with an authenticator code once enrolled). */
export async function setNewPassword(page: Page, temporary: string, next: string, code?: string): Promise<void> {
  const dialog = page.getByRole("dialog", { name: "Set a new password" });
  if (code) await dialog.getByLabel("Authenticator code").fill(code);
  await dialog.getByLabel("Temporary password", { exact: true }).fill(temporary);
  await dialog.getByLabel("New password", { exact: true }).fill(next);
  await dialog.getByLabel("Confirm new password", { exact: true }).fill(next);
  await dialog.getByRole("button", { name: "Save password" }).click();
  await dialog.waitFor({ state: "detached" });
}
