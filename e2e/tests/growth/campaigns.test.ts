// A campaign from creation to deletion: created as a draft, its template saved from the default
// sequence, a batch sent with the companies lacking an address counted, activated, paused and
// resumed, a discovery run from its page, then deleted after a confirmation naming what goes with it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { growthApi, MANAGER, openGrowth, pace, shots } from "./support.js";

useServiceDouble();
const app = useSignedInApp(MANAGER);

/** Two companies whose first contact has an address and one without any. */
async function pickCompanies(): Promise<{ mail: string[]; none: string[] }> {
  const out = { mail: [] as string[], none: [] as string[] };
  for (const c of (await growthApi("GET", "/companies?pageSize=30&sort=name&order=asc")).items) {
    const full = await growthApi("GET", `/companies/${c.id}`);
    const list = full.contacts.some((k: { email: string | null }) => k.email) ? out.mail : out.none;
    if (list.length < (list === out.mail ? 2 : 1)) list.push(c.id);
    if (out.mail.length === 2 && out.none.length === 1) return out;
  }
  throw new Error("the seed lacks companies with and without an address");
}

test("a campaign: created, template saved, a batch with the skipped count, paused, resumed, deleted", async () => {
  const { page } = await app();
  await openGrowth(page, "Campaigns");
  await page.getByRole("button", { name: "New campaign" }).click();
  const dialog = page.getByRole("dialog", { name: "New campaign" });
  await dialog.getByText("Leave empty for AI-generated outreach.").waitFor();
  assert.deepEqual(
    [
      await dialog.getByLabel("Target companies").inputValue(),
      await dialog.getByLabel("Daily send limit").inputValue(),
      await dialog.getByLabel("Country").inputValue(),
    ],
    ["100", "25", "India"],
  );
  await dialog.getByLabel("Name").fill("Pune push");
  await dialog.getByRole("button", { name: "Create campaign" }).click();
  await page.getByText("Campaign created").waitFor();
  const camp = await until("the campaign is kept", async () => (await growthApi("GET", "/campaigns")).find((c: { name: string }) => c.name === "Pune push"));
  assert.equal(camp.status, "DRAFT");
  const picked = await pickCompanies();
  for (const id of [...picked.mail, ...picked.none]) await growthApi("PATCH", `/companies/${id}`, { campaignId: camp.id });

  const card = page.getByTestId("campaign-card").filter({ hasText: "Pune push" });
  // Without a template there is nothing to send.
  await card.getByRole("button", { name: "Activate" }).waitFor();
  assert.equal(await card.getByRole("button", { name: "Send batch" }).count(), 0);
  await card.getByRole("link", { name: "Pune push" }).click();
  await page.getByRole("heading", { name: "Pune push" }).waitFor();
  await page.getByText("No ICP · India · target 100 companies").waitFor();
  await until("the page's figures", async () => (await page.getByTestId("figure-Companies").textContent()) === "3");

  await page.getByRole("button", { name: "Email template" }).click();
  const editor = page.getByRole("dialog", { name: "Email template" });
  assert.match(await editor.getByLabel("Subject lines").inputValue(), /^How does \{\{Company\}\} manage work as it grows\?\n/);
  assert.match(await editor.getByLabel("Template body").inputValue(), /^Hi \{\{FirstName\}\},\n\n.*\n\nBest,\nFounder, Corvanta\n\S+$/s);
  await editor.getByLabel("Subject lines").fill("Hello {{Company}}\n\n  A note for {{Company}}  ");
  await editor.getByRole("button", { name: "Save template" }).click();
  await page.getByText("Template saved").waitFor();
  const saved = await growthApi("GET", `/campaigns/${camp.id}`);
  assert.deepEqual(saved.subjectTemplates, ["Hello {{Company}}", "A note for {{Company}}"]);
  assert.match(saved.bodyTemplate, /^Hi \{\{FirstName\}\},/);

  await page.getByRole("button", { name: "Send batch" }).click();
  await page.getByText("2 emails queued — sending one every 15s").waitFor();
  await page.getByText("1 companies skipped — no email extracted yet").waitFor();
  await page.getByRole("tab", { name: "Outreach" }).click();
  await until("the queued messages listed", async () => (await page.getByRole("list", { name: "Campaign messages" }).locator("li").count()) === 2);

  await page.getByRole("button", { name: "Activate" }).click();
  await page.getByText("Campaign activated").waitFor();
  await page.getByRole("button", { name: "Pause" }).click();
  await page.getByText("Campaign paused").waitFor();
  await page.getByTestId("figure-Status").getByText("PAUSED").waitFor();
  await page.getByRole("button", { name: "Resume" }).click();
  await page.getByText("Campaign resumed").waitFor();
  await page.getByTestId("figure-Status").getByText("ACTIVE").waitFor();
  await shots(page, "campaign");

  await pace({ paceMs: 5 });
  await page.getByRole("button", { name: "Run discovery" }).click();
  await page.getByText("Discovery started — watch progress on Discover").waitFor();
  await page.getByRole("tab", { name: "Overview" }).click();
  await page.getByRole("table", { name: "Discovery runs" }).getByText("completed").waitFor();

  await page.getByRole("button", { name: "← Campaigns" }).click();
  const { stats } = await growthApi("GET", `/campaigns/${camp.id}`);
  assert.ok(stats.companies > 3, "discovery added companies to the campaign");
  await card.getByRole("button", { name: "Delete" }).click();
  const confirm = page.getByRole("dialog", { name: "Delete campaign" });
  await confirm
    .getByText(
      `Delete the campaign "Pune push" with its ${stats.companies} companies, ${stats.contacts} contacts and ${stats.messages} messages? This cannot be undone.`,
    )
    .waitFor();
  await confirm.getByRole("button", { name: "Delete" }).click();
  await page.getByText(`Campaign deleted — ${stats.companies} companies removed`).waitFor();
  await card.waitFor({ state: "detached" });
  const gone = await growthApi("GET", `/companies/${picked.none[0]}`);
  assert.equal(gone.message ?? gone.error?.message, "Company not found");
});
