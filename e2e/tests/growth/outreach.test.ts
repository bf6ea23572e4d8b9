// Outreach from a company page to a classified reply: a draft generated and edited, "Approve & Send"
// delivered through the growth sender to the SMTP sink, an unsubscribe reply simulated, classified and
// the address suppressed, after which the same address is refused; "Send" is off without an address.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control } from "../../lib/double.js";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { growthApi, MANAGER, openGrowth, shots } from "./support.js";

useServiceDouble();
const app = useSignedInApp(MANAGER);

interface Pick {
  id: string;
  name: string;
  email: string | null;
}
/** A company mailed at its primary contact's address and one without any address, from one read of the double. */
async function pickCompanies(): Promise<{ mailed: Pick; bare: Pick }> {
  const all: Array<{ id: string; name: string; contacts: Array<{ isPrimary: boolean; email: string | null }> }> = await control(
    "GET",
    "/__control/growth/companies",
  );
  const address = (c: (typeof all)[number]) => (c.contacts.find((x) => x.isPrimary && x.email) ?? c.contacts.find((x) => x.email))?.email ?? null;
  const mailed = all.find((c) => address(c) && /^[A-Za-z][\w .]+$/.test(c.name) && all.filter((o) => o.name === c.name).length === 1);
  const bare = all.find((c) => !address(c) && /^[A-Za-z]/.test(c.name));
  if (!mailed || !bare) throw new Error("the seed lacks a company with and one without an address");
  return { mailed: { id: mailed.id, name: mailed.name, email: address(mailed) }, bare: { id: bare.id, name: bare.name, email: null } };
}

test("generate, edit, Approve & Send through the sink; an unsubscribe reply suppresses the address for good", async () => {
  await control("POST", "/__control/growth/sender", { paceMs: 300 });
  const { port } = await control("GET", "/__control/smtp-sink");
  await growthApi("PUT", "/integrations/email-provider", { host: "127.0.0.1", port, secure: false, user: "", from: "growth@vorlumex.test", enabled: true });
  const { mailed, bare } = await pickCompanies();
  const inbox = async () => (await control("GET", `/__control/smtp-sink?to=${encodeURIComponent(mailed.email!)}`)).messages;
  const { page } = await app();

  await openGrowth(page, "Companies");
  await page.getByLabel("Search companies").fill(mailed.name);
  await page.getByRole("table", { name: "Companies" }).getByRole("button", { name: mailed.name, exact: true }).click();
  await page.getByRole("heading", { name: mailed.name, exact: true }).waitFor();
  await page.getByRole("button", { name: "Generate Message" }).click();
  const editor = page.getByRole("dialog", { name: "Generated message — review before approving" });
  assert.doesNotMatch(await editor.getByLabel("Body").inputValue(), /\{\{/);
  await editor.getByLabel("Subject").fill(`A note for ${mailed.name}`);
  await editor.getByRole("button", { name: "Approve & Send" }).click();
  await page.getByText("Queued to send").waitFor();
  const got = await until("the mail in the sink", async () => {
    const xs = await inbox();
    return xs.length === 1 && xs[0];
  });
  assert.equal(got.subject, `A note for ${mailed.name}`);

  await growthApi("POST", "/outreach/generate", { companyId: bare.id });
  await openGrowth(page, "Outreach");
  const queued = page.getByTestId("queue-item").filter({ hasText: bare.name });
  await queued.getByText("No contact").or(queued.getByText("(no email)")).first().waitFor();
  assert.equal(await queued.getByRole("button", { name: "Send" }).isDisabled(), true);

  await page.getByRole("tab", { name: "All messages" }).click();
  const row = page.getByRole("table", { name: "All messages" }).locator("tr", { hasText: `A note for ${mailed.name}` });
  await row.getByText("delivered").waitFor();
  await row.getByRole("button", { name: "Simulate reply" }).click();
  const sim = page.getByRole("dialog", { name: "Simulate inbound reply (dev)" });
  assert.equal(await sim.getByLabel("Reply body").inputValue(), "I'd like to see a demo next week.");
  await sim.getByRole("button", { name: "Please remove me from your list." }).click();
  await sim.getByRole("button", { name: "Inject reply" }).click();
  await page.getByText("Simulated reply injected — classification queued").waitFor();

  await page.getByRole("tab", { name: /^Replies \(1\)/ }).click();
  const reply = page.getByTestId("reply").filter({ hasText: mailed.name });
  await reply.getByText("unsubscribe · 97%").waitFor();
  await reply.getByText("Please remove me from your list.").waitFor();
  await shots(page, "outreach");
  await page.getByRole("tab", { name: /^Suppression \(1\)/ }).click();
  await page.getByRole("list", { name: "Suppression list" }).getByText(mailed.email!.toLowerCase()).waitFor();

  await page.getByRole("tab", { name: "All messages" }).click();
  await page.getByRole("table", { name: "All messages" }).getByRole("link", { name: mailed.name }).first().click();
  await page.getByRole("button", { name: "Generate Message" }).click();
  await page.getByRole("dialog", { name: "Generated message — review before approving" }).getByRole("button", { name: "Approve & Send" }).click();
  await page.getByText("The address is suppressed").waitFor();
  assert.equal((await inbox()).length, 1);
});
