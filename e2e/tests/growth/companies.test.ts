// The company database as a sales member: a filter and a sort, page 2 loading under a slow service
// with page 1 still shown, a bulk move, a company added by hand, an internal link's score floor
// applied once, and the table's gaps in a 1280 × 800 window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { double, useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { asSales, companyRows, firstColumn, growthApi, openGrowth, SALES, shots } from "./support.js";

useServiceDouble();
const app = useSignedInApp(SALES);
const names = async (query: string) => ((await growthApi("GET", `/companies?${query}`)).items as Array<{ name: string }>).map((c) => c.name);

test("filter, sort, a slow page 2, bulk Mark Ready, add by hand, the fit link's floor once", async () => {
  await asSales();
  const { page } = await app();
  await openGrowth(page, "Companies");
  const rows = companyRows(page);
  await rows.first().waitFor();

  await page.getByLabel("Industry").selectOption("SaaS");
  await page.getByLabel("Sort by").selectOption("name");
  const saas = await names("industry=SaaS&sort=name&order=asc&pageSize=25");
  await until("SaaS companies by name", async () => JSON.stringify(await firstColumn(rows)) === JSON.stringify(saas));

  await page.getByLabel("Industry").selectOption("");
  await page.getByLabel("Country").selectOption("India");
  const first = await names("country=India&sort=name&order=asc&page=1&pageSize=25");
  const second = await names("country=India&sort=name&order=asc&page=2&pageSize=25");
  await until("page 1 of India", async () => JSON.stringify(await firstColumn(rows)) === JSON.stringify(first));
  await double.fault({ path: "/growth/companies", method: "GET", kind: "delay", delayMs: 2500, times: 1 });
  await page.getByRole("button", { name: "Next" }).click();
  await double.faultsTaken();
  assert.deepEqual(await firstColumn(rows), first, "page 1 stays while page 2 loads");
  await until("page 2 shown", async () => JSON.stringify(await firstColumn(rows)) === JSON.stringify(second));
  await page.getByText(/^Page 2 of \d+$/).waitFor();

  // Any filter change returns to page 1.
  await page.getByLabel("Needs review").check();
  await page.getByText(/^Page 1 of \d+$/).waitFor();
  await page.getByLabel("Needs review").uncheck();
  await until("page 1 again", async () => JSON.stringify(await firstColumn(rows)) === JSON.stringify(first));

  // Two names may repeat (duplicates from the provider), so rows are picked by place.
  const picked = ((await growthApi("GET", "/companies?country=India&sort=name&order=asc&page=1&pageSize=25")).items as Array<{ id: string }>).slice(0, 2);
  for (const i of [0, 1]) await rows.nth(i).getByRole("checkbox").check();
  await page.getByRole("button", { name: "Mark Ready" }).click();
  await page.getByText("Bulk action applied").waitFor();
  for (const c of picked) assert.equal((await growthApi("GET", `/companies/${c.id}`)).stage, "READY");

  await page.getByRole("button", { name: "Add company manually" }).click();
  const dialog = page.getByRole("dialog", { name: "Add company manually" });
  await dialog.getByLabel("Name").fill("Zeta Widgets");
  await dialog.getByLabel("Website").fill("zeta.example");
  await dialog.getByRole("button", { name: "Add company" }).click();
  await page.getByText("Company added").waitFor();
  const added = (await growthApi("GET", "/companies?q=Zeta%20Widgets")).items;
  assert.deepEqual([added.length, added[0].website, added[0].stage], [1, "zeta.example", "DISCOVERED"]);
  await shots(page, "companies");

  // The fit badge of a research report is an internal link to "/companies?icpMin=75".
  await openGrowth(page, "AI Research");
  await page.getByRole("list", { name: "Research reports" }).getByRole("link", { name: "Strong Fit" }).first().click();
  assert.equal(await page.getByLabel("ICP score ≥").inputValue(), "75");
  const strong = await names("icpMin=75&pageSize=25");
  await until("only strong fits", async () => JSON.stringify((await firstColumn(rows)).sort()) === JSON.stringify([...strong].sort()));
  await openGrowth(page, "People");
  await openGrowth(page, "Companies");
  await rows.first().waitFor();
  assert.equal(await page.getByLabel("ICP score ≥").inputValue(), "", "the floor is handed over once");

  await atSize(page, 1280, 800, async () => {
    assert.deepEqual(await cellsTooClose(page.getByRole("table", { name: "Companies" }), "tbody tr"), []);
  });
});
