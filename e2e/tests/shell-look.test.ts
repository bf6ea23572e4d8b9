// How the shell looks and where it leads, in the real app: the logo and the interface's own font
// are served, the top bar keeps its height, a member of two organisations switches between them,
// and a guest is never sent round in circles by "Access denied".
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import type { Page } from "playwright-core";
import { EXE, launchApp, type AppHome } from "../lib/app.js";
import { useServiceDouble } from "../lib/double.js";
import { fillSignIn, signIn, waitForSignIn } from "../lib/signin.js";

useServiceDouble();

const currentView = (page: Page) => page.locator('[data-testid="page"]').getAttribute("data-view");

// A second launch hands its deep links to the running app, as the desktop does with a clicked link.
function openLink(home: AppHome, link: string): Promise<number | null> {
  const proc = spawn(EXE, ["--test-mode", link], { env: home.env, stdio: "ignore" });
  return new Promise((resolve) => proc.on("exit", (code) => resolve(code)));
}

// Records, every frame, the colour painted behind the middle of the window (the first element
// with a background, walking up from the one there).
// (A script text: the test runner's transform would wrap named functions inside an evaluate.)
async function sampleBackdrop(page: Page): Promise<void> {
  await page.evaluate(`(() => {
    const seen = (window.__backdrops = []);
    const tick = () => {
      let el = document.elementFromPoint(innerWidth / 2, innerHeight / 2);
      let bg = "";
      for (; el && !bg; el = el.parentElement) {
        const c = getComputedStyle(el).backgroundColor;
        if (c && c !== "rgba(0, 0, 0, 0)" && c !== "transparent") bg = c;
      }
      if (seen[seen.length - 1] !== bg) seen.push(bg);
      requestAnimationFrame(tick);
    };
    tick();
  })()`);
}

test("the logo, the font and the top bar; nothing flashes dark between sign-in and the layout", async () => {
  const { page } = await launchApp();
  await waitForSignIn(page);
  await sampleBackdrop(page);
  await fillSignIn(page, "ada@corvanta.test");
  await page.getByTestId("layout").waitFor();
  const backdrops = await page.evaluate(() => (window as unknown as { __backdrops: string[] }).__backdrops);
  // The sign-in card, the gate screens and the layout all sit on the light page background.
  assert.ok(
    backdrops.every((c) => !/rgb\(2, 4, 10\)|^$/.test(c)),
    backdrops.join(" → "),
  );

  const logo = await page.getByTestId("sidebar-logo").evaluate(async (img: HTMLImageElement) => {
    await img.decode();
    const res = await fetch(img.src);
    return { width: img.naturalWidth, type: res.headers.get("content-type") };
  });
  assert.ok(logo.width > 0, JSON.stringify(logo));
  assert.equal(logo.type, "image/png");

  const font = await page.evaluate(async () => {
    await document.fonts.ready;
    const faces = [...document.fonts].filter((f) => f.family.replace(/"/g, "") === "Inter Variable");
    return {
      family: getComputedStyle(document.body).fontFamily,
      loaded: faces.filter((f) => f.status === "loaded").length,
      usable: document.fonts.check('14px "Inter Variable"', "Corvanta"),
    };
  });
  assert.match(font.family, /^"Inter Variable"/);
  assert.ok(font.loaded > 0 && font.usable, JSON.stringify(font));

  // The root font size grows with the window; the top bar does not.
  for (const width of [1280, 800, 1800]) {
    await page.setViewportSize({ width, height: 800 });
    await page.waitForFunction((w) => innerWidth === w, width);
    const box = await page.getByTestId("top-bar").boundingBox();
    assert.equal(box?.height, 48, `top bar at ${width} px`);
  }
});

test("a member of two organisations switches between them", async () => {
  const { page } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  const status = page.getByTestId("status-bar");
  await status.getByText("vorlumex-demo").waitFor();

  for (const [name, slug] of [
    ["Northwind Labs", "northwind-labs"],
    ["Vorlumex Demo", "vorlumex-demo"],
  ]) {
    await page.getByRole("button", { name: /switch organisation/ }).click();
    const menu = page.getByRole("menu");
    // Both of the member's organisations are offered, and only those.
    assert.deepEqual(await menu.getByRole("menuitemradio").allInnerTexts(), ["Vorlumex Demo\nvorlumex-demo", "Northwind Labs\nnorthwind-labs"]);
    await menu.getByRole("menuitemradio", { name: new RegExp(name) }).click();
    await status.getByText(slug).waitFor();
    await page.getByTestId("current-organisation").getByText(name).waitFor();
    assert.equal(await currentView(page), "home");
  }
});

test("a guest lands on a page it may see, and Access denied leads there too", async () => {
  const app = await launchApp();
  const { page } = app;
  await signIn(page, "gus@corvanta.test");
  await page.locator('[data-testid="page"][data-view="email"]').waitFor();
  assert.equal(await page.getByText("Access denied").count(), 0);

  // A link to a page the guest may not open shows the refusal; its way back leads out of it.
  assert.equal(await openLink(app.home, "corvanta://project/p1/task/t1"), 0);
  await page.getByRole("heading", { name: "Access denied" }).waitFor();
  await page.getByRole("button", { name: "Back to home" }).click();
  await page.locator('[data-testid="page"][data-view="email"]').waitFor();
  assert.equal(await page.getByText("Access denied").count(), 0);
});
