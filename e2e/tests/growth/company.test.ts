// A company's page as a sales member: a move shown in the pipeline history, the owner and the
// campaign, AI research shown once its refresh comes, a contact added, a rescore and a note, the
// lead push answered as disabled; the scraped website without a scheme opens in the browser, a
// script address stays text.
import { after, test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { asSales, growthApi, openGrowth, pace, SALES, shots } from "./support.js";
import type { Page } from "playwright-core";

useServiceDouble();
const links = homeRecordingLinks();
let running: Awaited<ReturnType<typeof launchApp>> | undefined;
after(() => running?.close());

async function openCompany(page: Page, name: string) {
  await openGrowth(page, "Companies");
  await page.getByLabel("Search companies").fill(name);
  await page.getByRole("table", { name: "Companies" }).getByRole("button", { name, exact: true }).click();
  await page.getByRole("heading", { name, exact: true }).waitFor();
}

test("move, owner, campaign, research, a contact, a rescore and a note, the push; the website's link and a script address", async () => {
  await asSales();
  await pace({ researchMs: 500, rescoreMs: 300 });
  running = await launchApp({ home: links.home });
  const { page } = running;
  await signIn(page, SALES);
  const acme = (await growthApi("GET", "/companies?q=Acme%20Cloudworks")).items[0];
  await openCompany(page, "Acme Cloudworks");

  await page.getByLabel("Move to…").selectOption("READY");
  await page.getByText("Moved to Ready").waitFor();
  await page.getByRole("tab", { name: "Activity" }).click();
  await page
    .getByRole("list", { name: "Pipeline history" })
    .getByText(`${acme.stage === "READY" ? "" : "Discovered"} → Ready`)
    .waitFor();

  await page.getByLabel("Owner").selectOption({ label: "Milo Fischer" });
  await page.getByText("Owner updated").waitFor();
  await until("the owner is kept", async () => (await growthApi("GET", `/companies/${acme.id}`)).owner?.name === "Milo Fischer");

  // "Add to campaign…" puts the company into another campaign, which the selector then names.
  const campaigns: Array<{ id: string; name: string }> = await growthApi("GET", "/campaigns");
  const other = campaigns.find((k) => k.id !== acme.campaignId)!;
  await page.getByLabel("Campaign", { exact: true }).selectOption(other.id);
  await page.getByText("Campaign updated").waitFor();
  const chosen = () => page.getByLabel("Campaign", { exact: true }).evaluate((sel: HTMLSelectElement) => sel.selectedOptions[0]?.textContent);
  await until("the selector names the campaign", async () => (await chosen()) === `Campaign: ${other.name}`);
  assert.equal((await growthApi("GET", `/companies/${acme.id}`)).campaignId, other.id);

  await page.locator("section header").getByRole("button", { name: "AI Research", exact: true }).click();
  await page.getByText("AI research queued").waitFor();
  await page.getByRole("tab", { name: "Research" }).click();
  await page.getByText("No research yet — qualify companies or run batch research.").waitFor();
  // The page reads the company again 3 s later, when the research is there.
  await page.getByTestId("research").getByText("AI GENERATED").waitFor();
  await page.getByRole("button", { name: "Regenerate" }).waitFor();

  const scoresBefore = (await growthApi("GET", `/companies/${acme.id}`)).scores.length;
  await page.getByRole("tab", { name: /^People/ }).click();
  const form = page.getByRole("form", { name: "Add a contact" });
  await form.getByLabel("Name").fill("Dee Maker");
  await form.getByLabel("Title").fill("COO");
  await form.getByRole("button", { name: "Add contact" }).click();
  await page.getByText("Contact added").waitFor();
  const dee = (await growthApi("GET", `/companies/${acme.id}`)).contacts.find((c: { name: string }) => c.name === "Dee Maker");
  assert.equal(dee.isDecisionMaker, true);
  await page.getByRole("button", { name: "Rescore" }).click();
  await page.getByText("Rescore queued").waitFor();
  await page.getByRole("tab", { name: "Overview" }).click();
  const after = await until("rescored", async () => {
    const c = await growthApi("GET", `/companies/${acme.id}`);
    return c.scores.length > scoresBefore && c;
  });
  await until("the new score shown", async () => (await page.getByTestId("score-total").textContent()) === `${after.scores[0].total}/100`);

  // A note, kept with its author.
  await page.getByLabel("Add note").fill("Call after their budget review");
  await page.getByRole("button", { name: "Add", exact: true }).click();
  await page.getByText("Call after their budget review").waitFor();
  assert.equal(await page.getByLabel("Add note").inputValue(), "");
  const notes: Array<{ body: string; user: { name: string } }> = (await growthApi("GET", `/companies/${acme.id}`)).notes;
  assert.deepEqual(
    notes.filter((n) => n.body === "Call after their budget review").map((n) => n.user.name),
    ["Milo Fischer"],
  );

  await page.getByRole("button", { name: "Push to Corvanta" }).click();
  await page.getByText("Integration disabled — logged locally").waitFor();
  await shots(page, "company");

  await page.getByRole("link", { name: "acme.in", exact: true }).click();
  // The host hands the browser the address in its normal form.
  await until("the website handed to the browser", async () => links.openedLinks().includes("https://acme.in/"), 10_000);

  await openCompany(page, "Scriptwave Labs");
  await page.getByText("javascript:alert(document.domain)", { exact: true }).waitFor();
  assert.equal(await page.getByRole("link", { name: "javascript:alert(document.domain)" }).count(), 0);
});
