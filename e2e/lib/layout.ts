// Checks of layouts in narrow windows. The window manager of a busy test display may drop a
// request, so a size is asked for again until the page sees the new width.
import type { Locator, Page } from "playwright-core";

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

/** Runs `check` with the window at width × height, and maximizes the window again after it. */
export async function atSize(page: Page, width: number, height: number, check: () => Promise<void>): Promise<void> {
  const maximize = await sizeWindow(page, width, height);
  try {
    await check();
  } finally {
    await maximize();
  }
}

/**
 * Neighbouring cells of a table whose texts come closer than 8 px, in the heading and in the rows
 * `rows` selects; unless `withLast`, the last column (a row's actions) is left out.
 */
export function cellsTooClose(table: Locator, rows: string, withLast = false): Promise<string[]> {
  return table.evaluate(
    (t, [sel, last]) => {
      const out: string[] = [];
      const range = document.createRange();
      for (const row of t.querySelectorAll(`thead tr, ${sel}`)) {
        const cells = last ? [...row.children] : [...row.children].slice(0, -1);
        const boxes = cells.map((cell) => {
          range.selectNodeContents(cell);
          return range.getBoundingClientRect();
        });
        for (let i = 0; i + 1 < cells.length; i++) {
          const gap = boxes[i + 1]!.left - boxes[i]!.right;
          if (gap < 8) out.push(`${cells[i]!.textContent} | ${cells[i + 1]!.textContent}: ${gap.toFixed(1)} px`);
        }
      }
      return out;
    },
    [rows, withLast] as const,
  );
}

/** How many lines the text of each element takes (its line boxes counted by their tops). */
export function linesOf(elements: Locator): Promise<number[]> {
  return elements.evaluateAll((els) =>
    els.map((el) => {
      const r = document.createRange();
      r.selectNodeContents(el);
      return new Set([...r.getClientRects()].map((line) => Math.round(line.top))).size;
    }),
  );
}

/** The ancestors of an element that something has pushed wider than they are. */
export function overflowingAround(element: Locator): Promise<string[]> {
  return element.evaluate((el) => {
    const out: string[] = [];
    for (let p = el.parentElement; p; p = p.parentElement) if (p.scrollWidth > p.clientWidth + 1) out.push(`${p.tagName} ${p.scrollWidth} > ${p.clientWidth}`);
    return out;
  });
}
