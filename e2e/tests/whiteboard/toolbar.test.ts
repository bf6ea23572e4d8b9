// The rest of the floating toolbars: text style, an address with the link button that hands it to
// the system's browser, a tag, a comment and the AI panel from a sticky; a shape inserted on a
// connector and its caption's size.
import assert from "node:assert/strict";
import { after, test } from "node:test";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs, clickAt, LAUNCH, objectsOf, openBoard, savedUntil } from "./support.js";

useServiceDouble();
const links = homeRecordingLinks();
let running: Awaited<ReturnType<typeof launchApp>> | undefined;
after(() => running?.close());

test("a sticky's text style, link, tag, comment and Ask AI; a shape inserted on a connector", async () => {
  await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/objects/batch`, {
    create: [
      { id: "b", type: "SHAPE", x: 600, y: 400, width: 100, height: 60, style: { shape: "rectangle" } },
      {
        id: "l",
        type: "CONNECTOR",
        x: 0,
        y: 0,
        width: 1,
        height: 1,
        zIndex: 5,
        style: { routing: "straight", endArrow: true },
        metadata: { startPoint: { x: 100, y: 430 }, endObjectId: "b", endAnchor: "w" },
      },
    ],
  });
  running = await launchApp({ home: links.home });
  const { page } = running;
  await signIn(page, "ada@corvanta.test");
  await openBoard(page, "Product Launch Plan");
  const stickyId = (await objectsOf()).find((o) => o.type === "STICKY")!.id;
  // The board's frame shows before its objects: the click needs the sticky there.
  await page.locator(`[data-object-id="${stickyId}"]`).waitFor();
  await clickAt(page, 180, 180);
  const bar = page.getByRole("toolbar", { name: "Object toolbar" });
  await bar.getByRole("button", { name: "Text style" }).click();
  await bar.getByRole("button", { name: "Italic" }).click();
  await bar.getByRole("button", { name: "Underline" }).click();
  await bar.getByRole("button", { name: "Link", exact: true }).click();
  await bar.getByLabel("Link address").fill("  https://example.com/plan  ");
  await bar.getByLabel("Link address").press("Enter");
  await bar.getByRole("button", { name: "Tag", exact: true }).click();
  await bar.getByRole("button", { name: "Tag colour #c5f1bd" }).click();
  await bar.getByLabel("Tag name").fill("Launch");
  await bar.getByLabel("Tag name").press("Enter");
  await savedUntil("the sticky's style, link and tag", (objs) => {
    const s = objs.find((o) => o.id === stickyId)!;
    return (
      s.style.fontStyle === "italic" &&
      s.style.underline === true &&
      s.metadata.linkUrl === "https://example.com/plan" &&
      s.metadata.tag === "Launch" &&
      s.metadata.tagColor === "#c5f1bd"
    );
  });
  await page.locator(`[data-object-id="${stickyId}"]`).getByText("Launch", { exact: true }).waitFor();

  await page.getByRole("button", { name: "Open link" }).click();
  await until("the address handed to the browser", async () => links.openedLinks().includes("https://example.com/plan"), 10_000);

  await clickAt(page, 180, 180);
  await bar.getByRole("button", { name: "Comment", exact: true }).click();
  const dialog = page.getByRole("dialog", { name: "New comment" });
  await dialog.getByLabel("Comment text").fill("Which date?");
  await dialog.getByRole("button", { name: "Comment" }).click();
  await until(
    "the comment pinned to the sticky",
    async () => (await apiAs("ada@corvanta.test", "GET", `/canvases/${LAUNCH}`)).comments.some((c: { objectId: string }) => c.objectId === stickyId),
    10_000,
  );
  await page.getByRole("tab", { name: "Outline" }).click();
  await clickAt(page, 180, 180);
  await bar.getByRole("button", { name: "Ask AI" }).click();
  await page.getByRole("heading", { name: "Whiteboard AI" }).waitFor();

  // The connector's middle (at x 345) gets a diamond; the line ends there and a new one runs on to b.
  await clickAt(page, 300, 430);
  const lineBar = page.getByRole("toolbar", { name: "Connector toolbar" });
  await lineBar.getByRole("button", { name: "Insert shape" }).click();
  await lineBar.getByRole("button", { name: "Insert Diamond" }).click();
  const objs = await savedUntil(
    "the diamond on the line",
    (all) => all.some((o) => o.type === "SHAPE" && o.style.shape === "diamond") && all.filter((o) => o.type === "CONNECTOR").length === 2,
  ).then(() => objectsOf());
  const diamond = objs.find((o) => o.style.shape === "diamond")!;
  const lines = objs.filter((o) => o.type === "CONNECTOR");
  assert.deepEqual(
    lines.map((o) => [o.metadata.startObjectId ?? "free", o.metadata.endObjectId]).sort(),
    [
      [diamond.id, "b"],
      ["free", diamond.id],
    ].sort(),
  );

  await clickAt(page, 200, 430);
  await lineBar.getByLabel("Text…").fill("yes");
  await lineBar.getByLabel("Text…").press("Enter");
  await lineBar.getByRole("button", { name: "Text size" }).click();
  await lineBar.getByRole("button", { name: "20", exact: true }).click();
  await savedUntil("a caption of size 20", (all) => all.some((o) => o.id === "l" && o.style.label === "yes" && o.style.fontSize === 20));
});
