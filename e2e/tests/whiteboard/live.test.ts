// Two users on one board, each in their own app: edits and named cursors reach the other, a
// viewer moves nothing, and a restore by one resets the other.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { LAUNCH, apiAs, clickAt, drag, objectsOf, openBoard, savedUntil, screenOf, tool } from "./support.js";

useServiceDouble();
const adaApp = useSignedInApp("ada@corvanta.test");
const miloApp = useSignedInApp("milo@corvanta.test");
const MILO = "000000d1-0000-4000-8000-000000000006";

test("edits and named cursors reach the other user; a restore by one resets the other", async () => {
  const ada = (await adaApp()).page;
  const milo = (await miloApp()).page;
  await openBoard(ada, "Product Launch Plan");
  await openBoard(milo, "Product Launch Plan");

  // Milo's sticky appears on Ada's board.
  await tool(milo, "Sticky").click();
  await milo.getByRole("button", { name: "Sticky blue" }).click();
  await clickAt(milo, 420, 160);
  const made = await savedUntil("Milo's sticky", (objs) => objs.some((o) => o.style.stickyColor === "blue")).then(async () =>
    (await objectsOf()).find((o) => o.style.stickyColor === "blue")!,
  );
  await ada.locator(`[data-object-id="${made.id}"]`).waitFor();

  // Ada's pointer shows on Milo's board under her name.
  await until("Ada's cursor on Milo's board", async () => {
    const p = await screenOf(ada, 200 + Math.random() * 50, 300);
    await ada.mouse.move(p.x, p.y);
    return (await milo.getByTestId("remote-cursor").filter({ hasText: "Ada Lindqvist" }).count()) > 0;
  });

  // A snapshot without Milo's sticky, restored by Ada: it goes from Milo's board too.
  const v = await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/versions`, { label: "before" });
  await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/objects/batch`, {
    create: [{ id: "late-1", type: "TEXT", x: 40, y: 500, width: 120, height: 28, metadata: { text: "Late note" } }],
  });
  await milo.getByText("Late note").waitFor();
  await ada.getByRole("tab", { name: "History" }).click();
  await ada.getByText(`v${v.version} · before`).locator("..").getByRole("button", { name: "Restore" }).click();
  await ada.getByText(`Restored version ${v.version}`).waitFor();
  await until("the late note gone from Milo's board", async () => (await milo.getByText("Late note").count()) === 0);
});

test("a viewer sees changes but moves and saves nothing", async () => {
  await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/collaborators`, { userId: MILO, role: "viewer" });
  const milo = (await miloApp()).page;
  await openBoard(milo, "Product Launch Plan");
  await milo.getByText("View only").waitFor();
  assert.equal(await milo.getByRole("navigation", { name: "Tools" }).count(), 0);
  const sticky = (await objectsOf())[0]!;
  await drag(milo, { x: sticky.x + 100, y: sticky.y + 100 }, { x: sticky.x + 300, y: sticky.y + 200 });
  await milo.keyboard.press("Delete");
  await apiAs("ada@corvanta.test", "POST", `/canvases/${LAUNCH}/objects/batch`, {
    update: [{ id: sticky.id, metadata: { ...sticky.metadata, text: "Launch on the 9th" } }],
  });
  await milo.getByText("Launch on the 9th").waitFor();
  const now = (await objectsOf()).find((o) => o.id === sticky.id)!;
  assert.deepEqual([now.x, now.y], [sticky.x, sticky.y]);
});
