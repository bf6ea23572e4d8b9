// The whiteboard list: a new board from the dialog with a template, archive and delete from a
// card's menu, and a board made from the Templates tab.
import { test } from "node:test";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("new board with a template; archive and delete from the card menu; a board from the Templates tab", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "Whiteboard", exact: true }).first().click();
  await page.getByRole("article", { name: "Product Launch Plan" }).getByText("1 object", { exact: false }).waitFor();

  await page.getByRole("button", { name: "New Whiteboard" }).click();
  const dialog = page.getByRole("dialog", { name: "New Whiteboard" });
  await dialog.getByLabel("Name").fill("Q3 Offsite");
  await dialog.getByLabel("Template").selectOption({ label: "Flowchart" });
  await dialog.getByRole("button", { name: "Create" }).click();
  await page.getByRole("button", { name: "Rename whiteboard" }).filter({ hasText: "Q3 Offsite" }).waitFor();
  await page.getByTestId("board-canvas").getByText("Decide").waitFor();

  await page.getByRole("button", { name: "Back to whiteboards" }).click();
  const card = page.getByRole("article", { name: "Q3 Offsite" });
  await card.getByRole("button", { name: "Whiteboard menu Q3 Offsite" }).click();
  await page.getByRole("menuitem", { name: "Archive" }).click();
  await card.waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Archived", exact: true }).click();
  await card.getByText("Archived", { exact: true }).waitFor();
  await card.getByRole("button", { name: "Whiteboard menu Q3 Offsite" }).click();
  await page.getByRole("menuitem", { name: "Delete" }).click();
  await page.getByRole("dialog", { name: 'Delete "Q3 Offsite"? This cannot be undone.' }).getByRole("button", { name: "Delete" }).click();
  await page.getByText("Whiteboard deleted").waitFor();
  await card.waitFor({ state: "detached" });

  await page.getByRole("button", { name: "Templates", exact: true }).click();
  await page
    .getByRole("region", { name: "Agile" })
    .getByRole("button", { name: /Retrospective/ })
    .click();
  await page.getByTestId("board-canvas").getByText("Went well").waitFor();
});
