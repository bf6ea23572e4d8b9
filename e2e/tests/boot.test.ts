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
  await app.page.getByTestId("splash").waitFor();
  // When the splash leaves, in the page's own clock (from the start of the page's load, which is
  // before the splash's timer starts).
  const left = app.page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const seen = () => !document.querySelector('[data-testid="splash"]') && resolve(performance.now());
        new MutationObserver(seen).observe(document.body, { childList: true, subtree: true });
        seen();
      }),
  );
  await waitForSignIn(app.page);
  assert.ok((await left) >= 4000, `the splash left ${await left} ms after the page started loading`);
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
  assert.deepEqual(direct.map((r) => r.status), [201]);

  await page.keyboard.press("Control+k");
  await search.getByRole("button", { name: "Admin", exact: true }).click();
  await search.getByPlaceholder("Search").fill("audit");
  await search.getByRole("button", { name: /Admin: Audit Logs/ }).click();
  await page.locator('[data-testid="page"][data-view="admin"]').waitFor();
});
