// An administrator's mail setup: a domain from "Add domain" to a record marked applied, then a
// migration from its creation to completed with the stepper following each status.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { until } from "../../lib/until.js";
import { openMail, shots, useMailApp } from "./support.js";

useServiceDouble();
const { app } = useMailApp();

const setupTab = (page: Page, name: string) => page.getByRole("navigation", { name: "Mail setup" }).getByRole("button", { name, exact: true });
const currentStep = (page: Page) => page.getByRole("list", { name: "Migration steps" }).locator('[aria-current="step"]');

test("Ada takes a domain to an applied record and a migration from creation to completed", async () => {
  const { page } = await app();
  await openMail(page);
  await setupTab(page, "Domains & DNS").click();
  await page.getByLabel("Domain", { exact: true }).fill("  vorlumex.test ");
  await page.getByRole("button", { name: "Add domain" }).click();
  const detail = page.getByRole("region", { name: "vorlumex.test — verification & DNS" });
  await detail.getByText("Verify ownership — add this TXT record at your DNS provider, then verify:").waitFor();
  const token = (await detail.getByTestId("verification-token").textContent())!;
  assert.match(token, /^corvanta-verification=/);

  // Nothing published yet: every detection line falls back.
  await detail.getByRole("button", { name: "Detect DNS" }).click();
  const found = detail.getByLabel("Detected configuration");
  await found.getByText("unknown — ask your admin").waitFor();
  assert.match((await found.textContent())!, /MX providernone.*SPFnone.*DKIM selectorsnone found/);

  await double.mailDns({ domain: "vorlumex.test", verify: true });
  await detail.getByRole("button", { name: "Verify now" }).click();
  await detail.getByRole("button", { name: "Generate mail records (MX, SPF, DKIM, DMARC)" }).click();
  const records = detail.getByTestId("dns-record");
  await until("the proposed records", async () => (await records.count()) >= 4);
  const mx = records.filter({ hasText: /^MX/ }).first();
  await mx.getByRole("button", { name: "Mark applied" }).click();
  await mx.getByText("applied").waitFor();
  await mx.getByRole("button", { name: "Mark applied" }).waitFor({ state: "detached" });
  await shots(page, "email-domains");

  await double.mailDns({ domain: "vorlumex.test", publishApplied: true });
  await detail.getByRole("button", { name: "Re-check applied records" }).click();
  await mx.getByText("verified").waitFor();

  // A migration from an IMAP server where discovery finds one mailbox and another is added by hand.
  await control("POST", "/__control/email/migration-sources", { provider: "imap", sources: [{ address: "ada@old-host.test", total: 120 }] });
  await setupTab(page, "Migration").click();
  await page.getByLabel("Source provider").selectOption("imap");
  await page.getByRole("button", { name: "Create migration" }).click();
  const job = page.getByRole("region", { name: "Migration from imap" });
  await currentStep(page).getByText("Provider").waitFor();
  await job.getByRole("button", { name: "Discover source mailboxes" }).click();
  await currentStep(page).getByText("Map").waitFor();
  const source = (address: string) => job.getByTestId("migration-source").filter({ hasText: address });
  await source("ada@old-host.test").getByText("0/120 done").waitFor();
  await job.getByLabel("Source address").fill("archive@old-host.test");
  await job.getByRole("button", { name: "Add source" }).click();
  await source("archive@old-host.test").getByText("0/? done").waitFor();
  for (const address of ["ada@old-host.test", "archive@old-host.test"]) {
    await source(address).getByLabel(`Target of ${address}`).selectOption({ label: "ada@corvanta.test" });
    await until("the mapping", async () => (await source(address).getByLabel(`Target of ${address}`).inputValue()) !== "");
  }

  await job.getByRole("button", { name: "Start migration" }).click();
  await currentStep(page).getByText("Run").waitFor();
  assert.deepEqual(await job.getByRole("group", { name: "Migration actions" }).getByRole("button").allTextContents(), [
    "Pause",
    "Run final reconciliation",
    "Cancel",
  ]);
  await double.mailMigration("latest", { messages: 30, failures: 2, source: "ada@old-host.test", error: "Message 17 is over the size limit" });
  // The jobs refetch every 15 s; coming back to the tab reads them at once.
  const reopen = async () => {
    await setupTab(page, "Contacts").click();
    await setupTab(page, "Migration").click();
  };
  await reopen();
  await source("ada@old-host.test").getByText("28/120 done, 2 failed").waitFor();
  assert.equal(await job.getByRole("list", { name: "Migration errors" }).getByRole("listitem").count(), 2);
  await job.getByText("ada@old-host.test: Message 17 is over the size limit").first().waitFor();

  await job.getByRole("button", { name: "Pause" }).click();
  await currentStep(page).getByText("DNS").waitFor();
  await job.getByRole("button", { name: "Resume" }).click();
  await currentStep(page).getByText("Run").waitFor();
  await job.getByRole("button", { name: "Run final reconciliation" }).click();
  await currentStep(page).getByText("Reconcile").waitFor();
  await double.mailMigration("latest", { reconciled: true });
  await reopen();
  await currentStep(page).getByText("Verify").waitFor();
  await job.getByRole("button", { name: "Mark verified & complete" }).click();
  await job.getByText("completed").first().waitFor();
  assert.equal(await job.getByRole("button", { name: "Cancel" }).count(), 0);
  // Every source has settled: what was left went over in the final pass (the resume retried the two
  // that had failed).
  await source("ada@old-host.test").getByText("120/120 done").waitFor();
  assert.equal(await job.getByTestId("migration-source").getByText("running", { exact: true }).count(), 0);
  await shots(page, "email-migration");
});
