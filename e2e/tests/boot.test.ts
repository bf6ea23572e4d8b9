import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../lib/app.js";
import { double, useServiceDouble } from "../lib/double.js";
import { useSignedInApp } from "../lib/shared.js";
import { waitForSignIn } from "../lib/signin.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

test("the splash shows first for its full minimum, then the sign-in screen", async () => {
  // The one launch that keeps the real minimum; every other test shortens it.
  const app = await launchApp({ realSplash: true });
  // Record in the page's own clock (from the start of its load, before the splash's timer starts)
  // when the splash appears and leaves, then load the page again under that record.
  await app.page.addInitScript(`window.__splash = {};
    new MutationObserver(() => {
      const shown = !!document.querySelector('[data-testid="splash"]');
      if (shown && window.__splash.shown === undefined) window.__splash.shown = performance.now();
      if (!shown && window.__splash.shown !== undefined && window.__splash.left === undefined) window.__splash.left = performance.now();
    }).observe(document, { childList: true, subtree: true });`);
  await app.page.reload();
  await waitForSignIn(app.page);
  const splash = await app.page.evaluate(() => (window as unknown as { __splash: { shown?: number; left?: number } }).__splash);
  assert.ok(splash.shown !== undefined, "the splash was shown");
  assert.ok(splash.left! >= 4000, `the splash left ${splash.left} ms after the page started loading`);
  assert.equal(await app.page.title(), "Corvanta");
});

test("search opens a direct conversation with a member and an administration section", async () => {
  const { page } = await signedIn();
  await page.keyboard.press("Control+k");
  const search = page.getByRole("dialog", { name: "Search" });
  await search.getByPlaceholder("Search").fill("Hana");
  await search.getByRole("button", { name: /Hana .*HR Manager/ }).click();
  await page.locator('[data-testid="page"][data-view="dm"]').waitFor();
  const direct = await double.requests("/channels/direct");
  assert.deepEqual(
    direct.map((r) => r.status),
    [201],
  );

  await page.keyboard.press("Control+k");
  await search.getByRole("button", { name: "Admin", exact: true }).click();
  await search.getByPlaceholder("Search").fill("audit");
  await search.getByRole("button", { name: /Admin: Audit Logs/ }).click();
  await page.locator('[data-testid="page"][data-view="admin"]').waitFor();
});
