// The hub's project cards in the real app: health labels, the health filter and search, and a card
// leading to its project.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { sizeWindow } from "../../lib/layout.js";
import { SHOTS } from "./support.js";

useServiceDouble();

test("project cards filter by health and search, and open the project", async () => {
  const { page } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "My Projects" }).first().click();
  const card = (name: string) => page.getByRole("button", { name, exact: true });
  await card("Beacon").waitFor();
  // Beacon's target date has passed.
  assert.equal(await card("Beacon").getByText("At Risk").count(), 1);
  await page.screenshot({ path: `${SHOTS}/my-projects-light.png` });
  await page.getByLabel("Health").selectOption("On Track");
  await card("Beacon").waitFor({ state: "detached" });
  await card("Apollo Launch").waitFor();
  await page.getByLabel("Search projects").fill("CLUSTER");
  await card("Atlas Migration").waitFor();
  assert.equal(await card("Apollo Launch").count(), 0);
  await page.getByLabel("Search projects").fill("nothing like this");
  await page.getByText("No projects found.").waitFor();
  await page.getByLabel("Search projects").fill("");
  await card("Apollo Launch").click();
  await page.getByRole("heading", { name: "Apollo Launch" }).waitFor();
  await page.getByRole("button", { name: "My Projects" }).first().click();
  await page.evaluate(() => document.documentElement.classList.add("dark"));
  await card("Apollo Launch").waitFor();
  await page.screenshot({ path: `${SHOTS}/my-projects-dark.png` });

  // In a 1280 × 800 window the cards are narrow: a card's dates, in the app's one date format, go
  // below its figure, whole, rather than running into it and breaking inside a date.
  await sizeWindow(page, 1280, 800);
  const dates = card("Apollo Launch").getByText(/^[A-Z][a-z]{2} \d{1,2}, \d{4} → [A-Z][a-z]{2} \d{1,2}, \d{4}$/);
  await dates.waitFor();
  const figure = await card("Apollo Launch")
    .getByText(/^\d+%$/)
    .boundingBox();
  const span = await dates.evaluate((el) => ({ box: el.getBoundingClientRect().toJSON(), line: parseFloat(getComputedStyle(el).lineHeight) }));
  assert.ok(span.box.height < span.line * 1.5, "the dates stay on one line");
  assert.ok(span.box.top >= figure!.y + figure!.height - 1 || span.box.left >= figure!.x + figure!.width, "the dates do not run into the figure");
});
