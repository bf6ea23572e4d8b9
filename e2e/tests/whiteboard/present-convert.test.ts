// Presenting frames one at a time, and turning a sticky note into a project task from the
// context menu or the AI panel; a suggested prompt generating a diagram.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { APOLLO, tasksOf } from "../projects/support.js";
import { until } from "../../lib/until.js";
import { LAUNCH, apiAs, clickAt, objectsOf, openBoard, savedUntil, screenOf } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("presentation walks the visible frames and shows what lies inside each", async () => {
  const frame = (id: string, name: string, x: number, z: number) => ({ id, type: "FRAME", x, y: 400, width: 400, height: 300, zIndex: z, metadata: { name } });
  await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/objects/batch`, {
    create: [
      frame("f1", "Plan", 0, -2),
      frame("f2", "Build", 600, -1),
      { id: "s1", type: "STICKY", x: 40, y: 460, width: 140, height: 120, zIndex: 3, style: { stickyColor: "green" }, metadata: { text: "Kick-off" } },
    ],
  });
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await page.getByRole("button", { name: "Present" }).click();
  const show = page.getByRole("dialog", { name: "Presentation" });
  await show.getByText("Plan — 1 / 2").waitFor();
  await show.getByText("Kick-off").waitFor();
  await show.getByRole("button", { name: "Next →" }).click();
  await show.getByText("Build — 2 / 2").waitFor();
  assert.equal(await show.getByText("Kick-off").count(), 0);
  await page.keyboard.press("Escape");
  await show.waitFor({ state: "detached" });
});

test("a sticky becomes a linked project task from the context menu", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const p = await screenOf(page, 180, 180);
  await page.mouse.click(p.x, p.y, { button: "right" });
  await page.getByRole("menuitem", { name: "Convert to task" }).click();
  const dialog = page.getByRole("dialog", { name: "Convert to tasks" });
  await dialog.getByLabel("Project").selectOption(APOLLO);
  await dialog.getByRole("button", { name: "Create 1 task" }).click();
  await page.getByText("Created 1 task — linked on the whiteboard").waitFor();
  const task = (await tasksOf(APOLLO)).find((t) => t.title === "Pick launch date");
  assert.ok(task, "the task exists in the project");
  await savedUntil("the sticky linked to its task", (objs) => objs.some((o) => o.metadata.taskId === task!.id && o.metadata.projectId === APOLLO));
  assert.equal((await objectsOf()).length, 1);
});

test("the AI panel converts the selection into tasks of the board's project, and a suggestion generates a diagram", async () => {
  await apiAs("ada@corvanta.test", "PATCH", `/canvases/${LAUNCH}`, { projectId: APOLLO });
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const panel = page.getByRole("complementary", { name: "Whiteboard panel" });
  await panel.getByRole("tab", { name: "AI" }).click();
  await panel.getByRole("button", { name: "Convert to tasks" }).click();
  await panel.getByRole("status").filter({ hasText: "Select objects first, then convert them to tasks." }).waitFor();
  await clickAt(page, 180, 180);
  await panel.getByRole("button", { name: "Convert to tasks" }).click();
  await panel.getByRole("status").filter({ hasText: "Created 1 linked task(s)." }).waitFor();
  const task = (await tasksOf(APOLLO)).find((t) => t.title === "Pick launch date");
  assert.ok(task, "the task exists in the project");
  await savedUntil("the sticky linked to its task", (objs) => objs.some((o) => o.metadata.taskId === task!.id && o.metadata.projectId === APOLLO));

  await panel.getByRole("button", { name: /^sprint plan:/ }).click();
  await panel
    .getByRole("status")
    .filter({ hasText: /^Created \d+ objects \(flowchart\)\.$/ })
    .waitFor();
  await until("the generated shapes on the board", async () => (await page.locator('[data-type="SHAPE"]').count()) >= 4, 10_000);
  // The diagram lands in free space in view: clear of the seeded sticky, inside the canvas.
  const objs = await objectsOf();
  const sticky = objs.find((o) => o.type === "STICKY")!;
  const canvas = (await page.getByTestId("board-canvas").boundingBox())!;
  const shapes = objs.filter((o) => o.type === "SHAPE");
  for (const s of shapes) {
    const apart = s.x > sticky.x + sticky.width || s.x + s.width < sticky.x || s.y > sticky.y + sticky.height || s.y + s.height < sticky.y;
    assert.ok(apart, `${s.metadata.text} at ${s.x},${s.y} clear of the sticky at ${sticky.x},${sticky.y}`);
    const a = await screenOf(page, s.x, s.y);
    const b = await screenOf(page, s.x + s.width, s.y + s.height);
    assert.ok(a.x >= canvas.x && a.y >= canvas.y && b.x <= canvas.x + canvas.width && b.y <= canvas.y + canvas.height, `${s.metadata.text} in view`);
  }

  // Its connectors stand out from the board in both schemes: 4.5:1 at least, as thin lines need.
  const line = objs.find((o) => o.type === "CONNECTOR")!;
  for (const dark of [false, true]) {
    await page.evaluate((d) => document.documentElement.classList.toggle("dark", d), dark);
    const [stroke, bg] = await page.evaluate(
      (id) => [
        getComputedStyle(document.querySelector(`[data-line-id="${id}"] > path[stroke-width]`)!).stroke,
        getComputedStyle(document.querySelector('[data-testid="board-canvas"]')!).backgroundColor,
      ],
      line.id,
    );
    const [hi, lo] = [luminance(stroke), luminance(bg)].sort((x, y) => y - x);
    const ratio = (hi! + 0.05) / (lo! + 0.05);
    assert.ok(ratio >= 4.5, `connector contrast ${ratio.toFixed(2)}:1 in the ${dark ? "dark" : "light"} scheme`);
  }
  await page.evaluate(() => document.documentElement.classList.remove("dark"));
});

/** Relative luminance of a computed "rgb(r, g, b)" colour. */
function luminance(c: string): number {
  const [r, g, b] = (c.match(/\d+(\.\d+)?/g) ?? []).slice(0, 3).map((v) => {
    const x = Number(v) / 255;
    return x <= 0.03928 ? x / 12.92 : ((x + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r! + 0.7152 * g! + 0.0722 * b!;
}
