// Signs in through the real sign-in screen.
import type { Page } from "playwright-core";

export const PASSWORD = "Corvanta-Demo-2024";

export async function waitForSignIn(page: Page): Promise<void> {
  await page.getByRole("heading", { name: "Sign in" }).waitFor({ timeout: 20_000 });
}

export async function fillSignIn(page: Page, email: string, password = PASSWORD): Promise<void> {
  await waitForSignIn(page);
  await page.getByLabel("Email").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
}

export async function signIn(page: Page, email: string, password = PASSWORD): Promise<void> {
  await fillSignIn(page, email, password);
  await page.getByTestId("layout").waitFor({ timeout: 20_000 });
}
