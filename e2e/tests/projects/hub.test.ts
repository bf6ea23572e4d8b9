// The projects hub around the cards: stat cards, the side column, Milestones and Files.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("stat cards, side column, milestones in order, and a project's file in the Files tab", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "My Projects" }).first().click();
  const stat = (name: string) => page.getByTestId(`stat-${name}`);
  await page.getByRole("region", { name: "Recent Bug Reports" }).getByText("CORE-6").waitFor();
  assert.equal(await page.getByRole("region", { name: "Recent Bug Reports" }).getByText("CORE-1", { exact: true }).count(), 0);
  const cases: Array<[string, string]> = [
    ["Active Projects", "4"],
    ["Open Bugs", "9"],
    ["Logged This Week", "45m"],
  ];
  for (const [name, value] of cases) await until(`${name} shows ${value}`, async () => (await stat(name).textContent()) === value);
  await page.getByRole("region", { name: "Project Activity" }).getByText('created the project "Apollo Launch"').waitFor();

  await page.getByRole("region", { name: "Upcoming Milestones" }).getByRole("button", { name: "View All" }).click();
  await page.locator("[data-milestone]").first().waitFor();
  const order = await page.locator("[data-milestone] td:first-child").allTextContents();
  assert.deepEqual(order, ["Build", "Release", "Design"]);

  await page.getByRole("tab", { name: "Files" }).click();
  await page.getByText("Files shared in your projects will appear here.").waitFor();
  await page.getByRole("tab", { name: "Projects", exact: true }).click();
  await page.getByRole("button", { name: "Apollo Launch", exact: true }).click();
  await page.getByRole("tab", { name: "Files", exact: true }).click();
  await page.getByLabel("Upload file").setInputFiles({ name: "plan.txt", mimeType: "text/plain", buffer: Buffer.from("plan") });
  await page.locator("[data-file]").getByText("plan.txt").waitFor();
  await page.getByRole("button", { name: "My Projects" }).first().click();
  await page.getByRole("tab", { name: "Files" }).click();
  await page.locator('[data-file="plan.txt"]').getByRole("button", { name: "Download" }).waitFor();
});
