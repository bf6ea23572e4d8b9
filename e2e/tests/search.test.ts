// The global search right after signing in, before any list was opened: projects, messages and
// drive files come from the service, and each hit opens where it lives.
import { test } from "node:test";
import type { Page } from "playwright-core";
import { useServiceDouble } from "../lib/double.js";
import { useSignedInApp } from "../lib/shared.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

async function find(page: Page, text: string, entry: RegExp) {
  await page.keyboard.press("Control+k");
  const dialog = page.getByRole("dialog", { name: "Search" });
  await dialog.getByPlaceholder("Search").fill(text);
  const hit = dialog.getByRole("button", { name: entry }).first();
  await hit.waitFor({ timeout: 10_000 });
  await hit.click();
  await dialog.waitFor({ state: "detached" });
}

test("a project, a message and a file are found from the service and open in their place", async () => {
  const { page } = await signedIn();
  const view = (v: string) => page.locator(`[data-testid="page"][data-view="${v}"]`);

  await find(page, "Apollo", /^Apollo Launch/);
  await page.getByRole("heading", { name: "Apollo Launch" }).first().waitFor();

  await find(page, "stand-up", /^Morning all, stand-up in ten minutes\. \(#297\)/);
  await page.getByPlaceholder("Message #general").waitFor();

  await find(page, "welcome", /^welcome\.txt/);
  await view("files").waitFor();
});
