// The slide column in the real app at the smallest window (800 × 600) and a large one, in the light
// and dark schemes: with more slides than fit, every thumbnail stays inside its column and the
// column scrolls only up and down.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { newDeck, openDeck, roomSlides } from "./slides-support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

const FIT = `(() => {
  const nav = document.querySelector('nav[aria-label="Slides"]');
  const box = nav.getBoundingClientRect();
  const inner = box.left + nav.clientLeft + nav.clientWidth;
  return {
    sideways: nav.scrollWidth - nav.clientWidth,
    scrolls: nav.scrollHeight > nav.clientHeight,
    outside: [...nav.querySelectorAll("[data-thumb]")].filter((t) => t.getBoundingClientRect().right > inner + 0.5).length,
  };
})()`;

test("thumbnails fit their column at 800 × 600 and 1400 × 860, light and dark", async () => {
  const id = await newDeck("Long deck", true);
  const { page } = await app();
  await openDeck(page, "Long deck");
  await until("the sample deck in the room", async () => (await roomSlides(id)).length === 4);
  for (let i = 0; i < 6; i++) await page.getByRole("button", { name: "+ Add slide" }).click();
  await until("ten slides", async () => (await roomSlides(id)).length === 10);
  for (const [width, height] of [
    [800, 600],
    [1400, 860],
  ] as const) {
    await page.setViewportSize({ width, height });
    for (const scheme of ["light", "dark"]) {
      await page.evaluate(`document.documentElement.classList.toggle("dark", ${scheme === "dark"})`);
      await page.waitForFunction(`innerWidth === ${width}`);
      const fit = (await page.evaluate(FIT)) as { sideways: number; scrolls: boolean; outside: number };
      if (process.env.CORVANTA_SHOTS) await page.screenshot({ path: `${process.env.CORVANTA_SHOTS}/slides-${width}x${height}-${scheme}.png` });
      assert.deepEqual(fit, { sideways: 0, scrolls: height === 600 || fit.scrolls, outside: 0 }, `${width} × ${height}, ${scheme}`);
    }
  }
});
