// Sizes the app's window for checks of narrow layouts. The window manager of a busy test display
// may drop a request, so it is asked again until the page sees the new width.
import type { Page } from "playwright-core";

/** Puts the window at width × height; the returned function maximizes it again. */
export async function sizeWindow(page: Page, width: number, height: number): Promise<() => Promise<void>> {
  const cdp = await page.context().newCDPSession(page);
  const { windowId } = (await cdp.send("Browser.getWindowForTarget")) as { windowId: number };
  const fits = () => page.evaluate((w) => innerWidth < w + 20, width);
  for (let i = 0; i < 6 && !(await fits()); i++) {
    await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "normal" } });
    await cdp.send("Browser.setWindowBounds", { windowId, bounds: { width, height } });
    await page.waitForFunction((w) => innerWidth < w + 20, width, { timeout: 3000 }).catch(() => {});
  }
  return async () => {
    await cdp.send("Browser.setWindowBounds", { windowId, bounds: { windowState: "maximized" } });
    await cdp.detach();
  };
}
