// What the whiteboard suites share: opening a board, the canvas's world points, objects as the
// double holds them, and calls as a signed-in member.
import type { Page } from "playwright-core";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";

export { apiAs };
export const LAUNCH = "0000007b-0000-4000-8000-000000000001";

export type Obj = { id: string; type: string; x: number; y: number; width: number; height: number; style: Record<string, any>; metadata: Record<string, any> };
export const objectsOf = async (id = LAUNCH): Promise<Obj[]> => (await apiAs("ada@corvanta.test", "GET", `/canvases/${id}`)).objects;

/** Opens a board from the list by its name. */
export async function openBoard(page: Page, name: string) {
  await page.getByRole("button", { name: "Whiteboard", exact: true }).first().click();
  await page.getByRole("button", { name: `Open ${name}` }).click();
  await page.getByTestId("board-canvas").waitFor();
}

/** The screen point (page coordinates) of a world point on the board. */
export async function screenOf(page: Page, x: number, y: number) {
  const box = (await page.getByTestId("board-canvas").boundingBox())!;
  const m = await worldMatrix(page);
  return { x: box.x + m[4]! + x * m[0]!, y: box.y + m[5]! + y * m[3]! };
}

/** The world's transform within the canvas (a b c d e f): its pan layer's and its own together. */
export function worldMatrix(page: Page): Promise<number[]> {
  return page.getByTestId("world").evaluate((el) => {
    const m = new DOMMatrix(getComputedStyle(el.parentElement!).transform).multiply(new DOMMatrix(getComputedStyle(el).transform));
    return [m.a, m.b, m.c, m.d, m.e, m.f];
  });
}

export async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, during?: () => Promise<void>) {
  const a = await screenOf(page, from.x, from.y);
  const b = await screenOf(page, to.x, to.y);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2, { steps: 4 });
  await page.mouse.move(b.x, b.y, { steps: 4 });
  if (during) await during();
  await page.mouse.up();
}

export async function clickAt(page: Page, x: number, y: number) {
  const p = await screenOf(page, x, y);
  await page.mouse.click(p.x, p.y);
}

/** Waits until the double holds objects passing the check (autosave runs every 800 ms). */
export function savedUntil(what: string, ok: (objs: Obj[]) => boolean, id = LAUNCH) {
  return until(what, async () => ok(await objectsOf(id)), 15_000);
}

/** A tool of the rail (the object toolbar has buttons of the same names). */
export const tool = (page: Page, name: string) => page.getByRole("navigation", { name: "Tools" }).getByRole("button", { name, exact: true });
