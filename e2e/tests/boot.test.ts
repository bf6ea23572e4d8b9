import { after, afterEach, before, test } from "node:test";
import assert from "node:assert/strict";
import { launchApp, type RunningApp } from "../lib/app.js";
import { double, useServiceDouble } from "../lib/double.js";
import { signIn, waitForSignIn } from "../lib/signin.js";

let app: RunningApp | undefined;
useServiceDouble();

test("the splash shows first, then the sign-in screen", async () => {
  app = await launchApp();
  await app.page.getByTestId("splash").waitFor();
  await waitForSignIn(app.page);
  assert.equal(await app.page.title(), "Corvanta");
});

test("search opens a direct conversation with a member and an administration section", async () => {
  app = await launchApp();
  await signIn(app.page, "ada@corvanta.test");
  const page = app.page;
  await page.keyboard.press("Control+k");
  const search = page.getByRole("dialog", { name: "Search" });
  await search.getByPlaceholder("Search").fill("Hana");
  await search.getByRole("button", { name: /Hana .*HR Manager/ }).click();
  await page.locator('[data-testid="page"][data-view="dm"]').waitFor();
  const direct = await double.requests("/channels/direct");
  assert.deepEqual(direct.map((r) => r.status), [201]);

  await page.keyboard.press("Control+k");
  await search.getByRole("button", { name: "Admin", exact: true }).click();
  await search.getByPlaceholder("Search").fill("audit");
  await search.getByRole("button", { name: /Admin: Audit Logs/ }).click();
  await page.locator('[data-testid="page"][data-view="admin"]').waitFor();
});
