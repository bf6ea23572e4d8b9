// Every dialog, menu and popover of the shell opens under the page's policy: the styles the
// libraries inject carry the page's nonce and apply (the scroll lock holds), and the shared guard
// fails the test on any violation or page error.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { until } from "../lib/until.js";
import { useServiceDouble } from "../lib/double.js";
import { useSignedInApp } from "../lib/shared.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

// While an overlay is open: every <style> of the page carries the boot style's nonce, and the
// scroll lock's injected style applies to the locked body (it sets overscroll-behavior there).
async function injectedStyles(page: Page): Promise<{ unnonced: number; styles: number; locked: boolean; overscroll: string }> {
  return page.evaluate(() => {
    const boot = document.querySelector<HTMLStyleElement>("style[nonce]")?.nonce ?? "";
    const all = [...document.querySelectorAll("style")];
    return {
      unnonced: all.filter((s) => !boot || s.nonce !== boot).length,
      styles: all.length,
      locked: document.body.hasAttribute("data-scroll-locked"),
      overscroll: getComputedStyle(document.body).overscrollBehaviorY,
    };
  });
}

test("the shell's overlays open without a policy violation", async (t) => {
  const { page } = await signedIn();
  const overlays: { name: string; open: () => Promise<void>; visible: () => Promise<void>; locksScroll: boolean }[] = [
    {
      name: "user menu",
      open: () => page.getByRole("button", { name: "User menu" }).click(),
      visible: () => page.getByRole("menuitem", { name: "Profile & settings" }).waitFor(),
      // The user menu is not modal: it locks no scrolling and injects no style.
      locksScroll: false,
    },
    {
      name: "organisation switcher",
      open: () => page.getByRole("button", { name: /switch organisation/ }).click(),
      visible: () => page.getByRole("menu").waitFor(),
      locksScroll: false,
    },
    {
      name: "contextual help",
      open: () => page.getByRole("button", { name: "Contextual help" }).click(),
      visible: () => page.getByRole("dialog", { name: "Help for this screen" }).waitFor(),
      locksScroll: false,
    },
    {
      name: "search by shortcut",
      open: () => page.keyboard.press("Control+k"),
      visible: () => page.getByRole("dialog", { name: "Search" }).waitFor(),
      locksScroll: true,
    },
    {
      name: "search by the top bar",
      open: () => page.getByRole("button", { name: /^Search/ }).click(),
      visible: () => page.getByRole("dialog", { name: "Search" }).waitFor(),
      locksScroll: true,
    },
  ];
  for (const o of overlays) {
    await t.test(o.name, async () => {
      await o.open();
      await o.visible();
      const s = await injectedStyles(page);
      assert.equal(s.unnonced, 0, `${s.unnonced} of ${s.styles} style elements lack the page's nonce`);
      if (o.locksScroll) assert.deepEqual([s.locked, s.overscroll], [true, "contain"], "the scroll lock's injected style applies");
      await page.keyboard.press("Escape");
      await page.getByRole("dialog").or(page.getByRole("menu")).first().waitFor({ state: "detached" });
    });
  }

  await t.test("tooltips of the collapsed sidebar", async () => {
    await page.getByRole("button", { name: "Collapse sidebar" }).click();
    // The sidebar narrows with a transition: point at the entry again until it has settled under the
    // pointer. The tooltip's text for assistive technology is visually hidden, so it is only attached.
    const home = page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Home" });
    await until("the Home tooltip", async () => {
      await page.mouse.move(600, 400);
      await home.hover();
      return page
        .getByRole("tooltip", { name: "Home" })
        .waitFor({ state: "attached", timeout: 2_000 })
        .then(
          () => true,
          () => false,
        );
    });
    await page.getByRole("button", { name: "Expand sidebar" }).click();
  });

  await t.test("pages the top bar opens", async () => {
    for (const [button, view] of [
      ["Notifications", "inbox"],
      ["Settings", "settings"],
    ]) {
      await page.getByRole("button", { name: button, exact: true }).click();
      await page.locator(`[data-testid="page"][data-view="${view}"]`).waitFor();
    }
  });
});
