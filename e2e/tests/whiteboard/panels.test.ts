// The board's header and panels: a task card added and done from the Tasks panel, the Outline
// focusing an object, the workshop timer, the header's panel tabs, archiving from the header's
// menu, the share dialog and the mini map.
import assert from "node:assert/strict";
import { test } from "node:test";
import { useServiceDouble } from "../../lib/double.js";
import { atSize, linesOf, overflowingAround, sizeWindow } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, LAUNCH, openBoard, savedUntil, screenOf } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("tasks panel, outline, workshop timer and archiving from the header", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const panel = page.getByRole("complementary", { name: "Whiteboard panel" });
  await panel.getByRole("tab", { name: "Tasks" }).click();
  await panel.getByRole("button", { name: "Add task" }).click();
  await panel.getByLabel("Done").check();
  await savedUntil("a done task card", (objs) => objs.some((o) => o.type === "TASK" && o.metadata.status === "Done" && o.metadata.title === "New task"));

  await panel.getByRole("tab", { name: "Outline" }).click();
  await panel.getByRole("button", { name: /Pick launch date/ }).click();
  await page.getByRole("toolbar", { name: "Object toolbar" }).waitFor();

  await page.getByRole("button", { name: "Workshop timer" }).click();
  await page.getByLabel("Minutes").fill("2");
  await page.getByRole("button", { name: "Start" }).click();
  await page
    .getByRole("button", { name: "Workshop timer" })
    .filter({ hasText: /^[12]:\d\d$/ })
    .waitFor();

  // The header's tabs count task cards; "Board" leaves the board alone, another tab brings the panel back.
  const tabs = page.getByRole("navigation", { name: "Panels" });
  await tabs.getByRole("button", { name: "Tasks 1" }).waitFor();
  await tabs.getByRole("button", { name: "Board" }).click();
  await panel.waitFor({ state: "detached" });
  await tabs.getByRole("button", { name: "Tasks 1" }).click();
  await panel.getByRole("tab", { name: "Tasks", selected: true }).waitFor();

  await page.getByRole("button", { name: "More options" }).click();
  await page.getByRole("menuitem", { name: "Archive whiteboard" }).click();
  await page.getByRole("article", { name: "Product Launch Plan" }).waitFor({ state: "detached" });
  await page.getByRole("button", { name: "New Whiteboard" }).waitFor();
});

test("share dialog: visibility and a new collaborator reach the service", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await page.getByRole("button", { name: "Share", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "Share whiteboard" });
  const people = dialog.getByRole("list", { name: "Collaborators" });
  await people.getByText("Mira Okafor").waitFor();
  await dialog.getByLabel("Visibility").selectOption("private");
  await dialog.getByLabel("Person").selectOption({ label: "Hana Sato" });
  await dialog.getByLabel("Role").selectOption("commenter");
  await dialog.getByRole("button", { name: "Add collaborator" }).click();
  await page.getByText("Collaborator added").waitFor();
  await people.getByRole("listitem").filter({ hasText: "Hana Sato" }).filter({ hasText: "Commenter" }).waitFor();
  await dialog.getByRole("button", { name: "Done" }).click();
  await dialog.waitFor({ state: "detached" });
  // Away collaborators show in grey beside those on the board.
  await page.getByLabel("People on this board").locator('[title="Hana Sato"][data-active="false"]').waitFor();
  await until("the board made private", async () => (await apiAs("ada@corvanta.test", "GET", `/canvases/${LAUNCH}`)).visibility === "private", 10_000);
  const board = await apiAs("ada@corvanta.test", "GET", `/canvases/${LAUNCH}`);
  assert.deepEqual(board.collaborators.map((c: { role: string }) => c.role).sort(), ["commenter", "editor", "viewer"]);
});

test("the mini map shows the board on a wide area and a press there centres the view; far out the board is one drawing that still selects", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  const map = page.getByRole("img", { name: "Mini map" });
  // The panel takes room from the board area; with it closed the area is wide enough for the map.
  await page.getByRole("button", { name: "Close panel" }).click();
  await map.waitFor();
  // The map is one drawing: the sticky note's mark is where its colour is.
  const mark = await page.getByTestId("mini-map-marks").evaluate((c: HTMLCanvasElement) => {
    const { data, width, height } = c.getContext("2d")!.getImageData(0, 0, c.width, c.height);
    let n = 0,
      sx = 0,
      sy = 0;
    for (let i = 0; i < data.length; i += 4)
      if (data[i] === 0xf5 && data[i + 1] === 0xd7 && data[i + 2] === 0x6e) {
        n++;
        sx += (i / 4) % width;
        sy += Math.floor(i / 4 / width);
      }
    const r = c.getBoundingClientRect();
    return n ? { x: r.left + ((sx / n + 0.5) * r.width) / width, y: r.top + ((sy / n + 0.5) * r.height) / height } : null;
  });
  assert.ok(mark, "the sticky note has its mark on the map");
  await page.mouse.click(mark.x, mark.y);
  const area = (await page.getByTestId("board-canvas").boundingBox())!;
  await until(
    "the sticky's centre in the middle of the board area",
    async () => {
      const p = await screenOf(page, 180, 180);
      return Math.abs(p.x - (area.x + area.width / 2)) < 4 && Math.abs(p.y - (area.y + area.height / 2)) < 4;
    },
    10_000,
  );

  // Zoomed far out (six steps of 1.2 about the centre, below 0.4) the boxes are drawn to one
  // canvas: the sticky's element goes, its colour stands where it was, and a click there selects it.
  const note = page.locator('[data-type="STICKY"]');
  const paper = await note.locator(":scope > div").evaluate((el) => getComputedStyle(el).backgroundColor);
  await page.getByTestId("board-canvas").focus();
  for (let i = 0; i < 6; i++) await page.keyboard.press("-");
  await note.waitFor({ state: "detached" });
  const p = await screenOf(page, 180, 180);
  const drawn = await page.getByTestId("board-far").evaluate(
    (c: HTMLCanvasElement, at) => {
      const r = c.getBoundingClientRect();
      const k = c.width / r.width;
      const px = c.getContext("2d")!.getImageData(Math.round((at.x - r.left) * k), Math.round((at.y - r.top) * k), 1, 1).data;
      return `rgb(${px[0]}, ${px[1]}, ${px[2]})`;
    },
    { x: p.x, y: p.y },
  );
  assert.equal(drawn, paper);
  await page.mouse.click(p.x, p.y);
  await page.getByRole("toolbar", { name: "Object toolbar" }).waitFor();
  await page.keyboard.press("Escape");
  await page.keyboard.press("0");
  await note.waitFor();
  assert.equal(await page.getByTestId("board-far").count(), 0);
});

test("in narrow windows the header keeps the board's name on one line and fits the window", async () => {
  const { page } = await app();
  await openBoard(page, "Product Launch Plan");
  await atSize(page, 1280, 800, async () => {
    const name = page.getByRole("button", { name: "Rename whiteboard" });
    assert.deepEqual(await linesOf(name), [1]);
    assert.equal(await name.getAttribute("title"), "Product Launch Plan");
    // Nothing around the header is pushed wider than the window.
    assert.deepEqual(await overflowingAround(page.getByRole("navigation", { name: "Panels" })), []);
    // Narrower still, the header gives up its crumb and panel tabs; the panel keeps its own tabs.
    await sizeWindow(page, 800, 600);
    await page.getByRole("navigation", { name: "Panels" }).waitFor({ state: "hidden" });
    assert.deepEqual(await overflowingAround(name), []);
    const share = (await page.getByRole("button", { name: "Share" }).boundingBox())!;
    assert.ok(share.x + share.width <= (await page.evaluate(() => innerWidth)), "Share is inside the window");
  });
});
