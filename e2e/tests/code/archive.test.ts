// Archived workspaces: the list's Archived tab shows the archived workspaces the user owns (not
// those they only belong to), their cards offer no delete, and one still opens; with none it says
// so. Workspaces are archived through the double's PATCH of their status.
import { test } from "node:test";
import assert from "node:assert/strict";
import { until } from "../../lib/until.js";
import { PAYMENTS, REVIEW, apiAs, useRestCodeApp } from "./support.js";

const ADA = "ada@corvanta.test";
const MILO = "milo@corvanta.test";
const app = useRestCodeApp(ADA);
const archive = (as: string, id: string) => apiAs(as, "PATCH", `/code/workspaces/${id}`, { status: "archived" });

test("the Archived tab lists only the archived workspaces I own, without delete, and one opens", async () => {
  await archive(ADA, REVIEW);
  // Milo's own workspace, archived, with Ada as an admin: listed for her by the server but not hers.
  const ada = ((await apiAs(ADA, "GET", `/code/workspaces/${PAYMENTS}`)) as { createdBy: string }).createdBy;
  const milos = (await apiAs(MILO, "POST", "/code/workspaces", { name: "Milo Scratch", description: "", mode: "live" })) as { id: string };
  await apiAs(MILO, "POST", `/code/workspaces/${milos.id}/members`, { userId: ada, role: "admin" });
  await archive(MILO, milos.id);
  const listed = (await apiAs(ADA, "GET", "/code/workspaces?search=&status=archived")) as Array<{ name: string }>;
  assert.deepEqual(listed.map((w) => w.name).sort(), ["Docs Review", "Milo Scratch"]);

  const { page } = await app();
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  const overview = page.getByRole("region", { name: "Overview" });
  await overview.getByText("Active workspaces").locator("xpath=..").getByText("1", { exact: true }).waitFor();
  await page.getByRole("button", { name: "My Workspaces" }).click();
  await page.getByRole("article", { name: "Payments API" }).waitFor();
  await until("only the active workspace under My Workspaces", async () => (await page.getByRole("article").count()) === 1);
  assert.equal(await page.getByRole("button", { name: "Delete Payments API" }).count(), 1, "an active card offers delete");

  await page.getByRole("button", { name: "Archived", exact: true }).click();
  const card = page.getByRole("article", { name: "Docs Review" });
  await card.getByText("Review", { exact: true }).waitFor();
  await until("only the owned archived workspace", async () => (await page.getByRole("article").count()) === 1);
  assert.equal(await page.getByRole("article", { name: "Milo Scratch" }).count(), 0);
  assert.equal(await card.getByRole("button", { name: "Delete Docs Review" }).count(), 0, "an archived card offers no delete");

  await card.getByRole("button", { name: "Docs Review", exact: true }).click();
  await page.getByRole("complementary", { name: "Explorer" }).getByRole("button", { name: "guide.md", exact: true }).waitFor();
});

test("with no archived workspace of mine the Archived tab says so", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  await page.getByRole("article", { name: "Docs Review" }).waitFor();
  await page.getByRole("button", { name: "Archived", exact: true }).click();
  await page.getByRole("heading", { name: "No archived workspaces" }).waitFor();
  await page.getByText("Archived workspaces you own will show up here.").waitFor();
  assert.equal(await page.getByRole("article").count(), 0);
  assert.equal(await page.getByRole("button", { name: "Create Workspace" }).count(), 0, "the archived empty text offers no create");
});
