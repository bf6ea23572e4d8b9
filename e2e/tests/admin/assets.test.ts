// An asset's life in the register: added, handed to a member, passed on, returned damaged (so it
// goes to maintenance), the repair completed, and every step in its audit trail.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { atSize } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { ADA, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("Ada adds an asset, assigns, transfers and returns it damaged, completes the repair and reads its audit trail", async () => {
  const { page } = await signedIn();
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Assets", exact: true }).click();
  const view = page.getByTestId("assets-page");
  // In a 1280 × 800 window the search field stays on the filters' line.
  await atSize(page, 1280, 800, async () => {
    const top = async (label: string) => (await view.getByLabel(label, { exact: true }).boundingBox())!.y;
    assert.equal(await top("Search assets"), await top("Status"));
    await shots(page, "assets-1280");
  });
  await view.getByRole("button", { name: "Add New Asset" }).click();
  const add = page.getByRole("dialog", { name: "Add new asset" });
  await add.getByLabel("Asset name").fill("Dock 7");
  await add.getByLabel("Category").selectOption("peripheral");
  await add.getByLabel("Asset ID / tag").fill("DK-7");
  await add.getByLabel("Purchase cost").fill("0");
  await add.getByRole("button", { name: "Add asset" }).click();
  await add.waitFor({ state: "detached" });
  const row = view.getByTestId("asset-row").filter({ hasText: "Dock 7" });
  await row.getByTestId("asset-status").getByText("available").waitFor();

  const step = async (action: string, title: string, fill: (d: ReturnType<typeof page.getByRole>) => Promise<void>, submit: string, status: string) => {
    await row.getByRole("button", { name: action }).click();
    const d = page.getByRole("dialog", { name: title });
    await fill(d);
    await d.getByRole("button", { name: submit, exact: true }).click();
    await d.waitFor({ state: "detached" });
    await row.getByTestId("asset-status").getByText(status, { exact: true }).waitFor();
  };
  await step(
    "Assign to member",
    "Assign asset",
    (d) =>
      d
        .getByLabel("Member")
        .selectOption({ label: "Milo Fischer" })
        .then(() => undefined),
    "Assign",
    "assigned",
  );
  await row.getByText("Milo Fischer").waitFor();
  // Held: no maintenance offered.
  assert.equal(await row.getByRole("button", { name: "Schedule maintenance" }).count(), 0);
  await step(
    "Transfer to another member",
    "Transfer asset",
    (d) =>
      d
        .getByLabel("New assignee")
        .selectOption({ label: "Hana Sato" })
        .then(() => undefined),
    "Transfer",
    "assigned",
  );
  await row.getByText("Hana Sato").waitFor();
  await step(
    "Return asset",
    "Return asset",
    (d) =>
      d
        .getByLabel("Condition")
        .selectOption("damaged")
        .then(() => undefined),
    "Return",
    "maintenance",
  );
  await shots(page, "assets");

  await row.getByRole("button", { name: "Dock 7" }).click();
  const detail = page.getByRole("dialog", { name: "Dock 7" });
  await detail.getByTestId("asset-assignments").getByText("(damaged)").waitFor();
  await detail.getByTestId("asset-maintenance").getByRole("button", { name: "Complete" }).click();
  await detail.getByTestId("asset-maintenance").getByText("completed").waitFor();
  const trail = await detail.getByTestId("asset-events").innerText();
  for (const action of ["created", "assigned", "transferred", "returned", "maintenance scheduled", "maintenance completed"])
    assert.match(trail, new RegExp(`— ${action}`), trail);
  await page.keyboard.press("Escape");
  await row.getByTestId("asset-status").getByText("available", { exact: true }).waitFor();
});
