// The board's header and panels: a task card added and done from the Tasks panel, the Outline
// focusing an object, the workshop timer, and archiving from the header.
import { test } from "node:test";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { openBoard, savedUntil } from "./support.js";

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
  await page.getByRole("button", { name: "Workshop timer" }).filter({ hasText: /^[12]:\d\d$/ }).waitFor();

  await page.getByRole("button", { name: "Archive whiteboard" }).click();
  await page.getByRole("article", { name: "Product Launch Plan" }).waitFor({ state: "detached" });
  await page.getByRole("button", { name: "New Whiteboard" }).waitFor();
});
