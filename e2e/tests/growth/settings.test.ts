// The growth settings as a manager: "Fire TRIAL_STARTED" moves a company to Trial on the pipeline
// with its webhook log row, an organisation AI key saved and shown only as its hint, then removed, and
// the growth SMTP sender pointed at the SMTP sink with "Send test" accepted there; the data sources,
// the team, the audit log narrowed to the webhook, and the way to the organisation's mail server.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control } from "../../lib/double.js";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { growthApi, MANAGER, openGrowth, shots } from "./support.js";

useServiceDouble();
const app = useSignedInApp(MANAGER);

test("a simulated trial moves the pipeline, the AI key's hint, the SMTP sender's test reaches the sink", async () => {
  const best = (await growthApi("GET", "/companies?sort=icpScore&order=desc&pageSize=100")).items as Array<{ id: string; name: string; stage: string }>;
  const target = best.find((c) => ["DISCOVERED", "QUALIFIED", "READY"].includes(c.stage))!;
  const { page } = await app();

  await openGrowth(page, "Integrations");
  await page.getByText("No webhooks received.").waitFor();
  await page.getByRole("region", { name: "Simulate inbound webhook (dev)" }).getByRole("combobox", { name: "Company" }).selectOption(target.id);
  await page.getByRole("button", { name: "Fire TRIAL_STARTED" }).click();
  await page.getByText("Webhook simulated — watch the pipeline move").waitFor();
  const log = page.getByRole("table", { name: "Webhook log" });
  await log.getByRole("row", { name: /TRIAL_STARTED\s+simulate\s+PROCESSED/ }).waitFor();
  await page
    .getByRole("table", { name: "Synced prospects" })
    .getByRole("row", { name: new RegExp(`${target.name}.*Trial.*TRIAL_STARTED.*synced`) })
    .waitFor();
  await shots(page, "growth-integrations");
  await openGrowth(page, "Pipeline");
  await page.getByRole("list", { name: "Trial", exact: true }).locator(`[data-company-id="${target.id}"]`).waitFor({ state: "attached" });

  await openGrowth(page, "AI settings");
  await page.getByTestId("ai-key-line").getByText("not set").waitFor();
  const field = page.getByLabel("New AI key");
  const save = page.getByRole("button", { name: "Save key" });
  await field.fill(`  ${"k".repeat(19)}  `);
  assert.equal(await save.isDisabled(), true, "19 characters after trimming are too few");
  const key = "sk-test-growth-key-0123WXYZ";
  await field.fill(` ${key} `);
  await save.click();
  await page.getByTestId("ai-key-line").getByText("configured ••••WXYZ").waitFor();
  assert.equal(await field.inputValue(), "", "the typed key is emptied once saved");
  assert.equal(await field.getAttribute("placeholder"), "Paste a new key to replace");
  assert.equal(await page.getByText(key).count(), 0);
  await shots(page, "growth-ai");
  await page.getByRole("button", { name: "Remove" }).click();
  await page.getByTestId("ai-key-line").getByText("not set").waitFor();

  const sink = await control("GET", "/__control/smtp-sink");
  await openGrowth(page, "Email");
  await page.getByTestId("growth-smtp-line").getByText("not configured").waitFor();
  const form = page.getByRole("form", { name: "Growth SMTP" });
  await form.getByLabel("Host").fill("127.0.0.1");
  await form.getByLabel("Port", { exact: true }).fill(String(sink.port));
  await form.getByLabel("User").fill("growth-mailer");
  await form.getByLabel("Password", { exact: true }).fill("sink-password-1");
  await form.getByLabel("From address").fill("growth@vorlumex.test");
  await form.getByRole("button", { name: "Save SMTP settings" }).click();
  await page.getByText("SMTP settings saved").waitFor();
  await page.getByTestId("growth-smtp-line").getByText(`127.0.0.1:${sink.port}`, { exact: true }).waitFor();
  assert.equal(await form.getByLabel("Password", { exact: true }).inputValue(), "", "the saved password is never shown");
  await page.getByLabel("Test recipient").fill("buyer@acme.test");
  await page.getByRole("button", { name: "Send test" }).click();
  await page.getByText("Test email accepted by the SMTP server.").waitFor();
  const got = await until("the test mail in the sink", async () => {
    const box = await control("GET", "/__control/smtp-sink?to=buyer@acme.test");
    return box.messages.length ? box.messages : undefined;
  });
  assert.deepEqual([got[0].mailFrom, got[0].user, got[0].subject], ["growth@vorlumex.test", "growth-mailer", "Growth Engine test email"]);
  await shots(page, "growth-email");

  // The data sources, the team with the signed-in manager, the audit log narrowed to the webhook.
  await openGrowth(page, "Data sources");
  await page.getByRole("listitem", { name: "Company discovery" }).getByText("mock", { exact: true }).waitFor();
  await page
    .getByRole("table", { name: "Provider calls" })
    .getByRole("row", { name: /company_search/ })
    .first()
    .waitFor();
  await shots(page, "growth-data-sources");
  await openGrowth(page, "Team members");
  await page
    .getByRole("table", { name: "Team members" })
    .getByRole("row", { name: /Ada .*\(you\).*GROWTH MANAGER/ })
    .waitFor();
  await openGrowth(page, "Audit logs");
  await page.getByLabel("Action", { exact: true }).fill("webhook");
  const audit = page.getByRole("table", { name: "Audit log" });
  await audit.getByRole("row", { name: new RegExp(`system\\s+webhook\\.process\\s+company \\(${target.id.slice(0, 8)}\\)\\s+127\\.0\\.0\\.1`) }).waitFor();
  await page.getByText("1 events · page 1 of 1").waitFor();
  await shots(page, "growth-audit");

  // The Email page's button opens the organisation's own mail server settings.
  await openGrowth(page, "Email");
  await page.getByRole("button", { name: "Open organisation email settings" }).click();
  await page.getByTestId("mail-server").waitFor();
});
