// The company profile and the organisation's mail server: a PNG logo (a GIF under a .png name is
// refused), a time zone, empty fields cleared; the stored "from" split into name and address,
// saved joined, the password never coming back, and a test mail delivered and refused.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, openSection, ORG, section, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

// A 1 × 1 PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");
type Org = { id: string; cin: string | null; address: string | null; timezone: string | null; logoFileId: string | null };
const mainOrg = async (): Promise<Org> => ((await apiAs(ADA, "GET", "/organisations")) as Org[]).find((o) => o.id === ORG)!;

test("company profile with a PNG logo and a time zone", async () => {
  const { page } = await signedIn();
  await apiAs(ADA, "PATCH", `/organisations/${ORG}/profile`, {
    companyName: "Vorlumex Demo",
    cin: "U72900KA2020PTC000001",
    gstin: null,
    address: "Old address",
    timezone: "Europe/Berlin",
  });
  await openSection(page, "Settings");
  const card = page.getByTestId("company-profile");
  const file = card.getByLabel("Company logo file");

  await file.setInputFiles({ name: "logo.png", mimeType: "image/png", buffer: Buffer.from("GIF89a\x01\x00\x01\x00\x00\x00\x00;") });
  await card.getByText("Please choose a PNG or JPEG image — other formats can't be embedded in payslip PDFs.").waitFor();
  await file.setInputFiles({ name: "logo.png", mimeType: "image/png", buffer: PNG });
  await page.getByText("Company logo updated").waitFor();
  await card.getByAltText("Company logo").waitFor();
  assert.ok((await mainOrg()).logoFileId);

  await card.getByLabel("Registered address").fill("");
  await card.getByLabel("Time zone").selectOption({ label: "America/New York" });
  await card.getByRole("button", { name: "Save profile" }).click();
  await page.getByText("Company profile saved").waitFor();
  const org = await until("the saved profile", async () => {
    const o = await mainOrg();
    return o.timezone === "America/New_York" ? o : undefined;
  });
  assert.deepEqual([org.cin, org.address], ["U72900KA2020PTC000001", null], "an emptied field is sent as null");
  await shots(page, "settings");

  await card.getByRole("button", { name: "Remove" }).click();
  await card.getByText("No logo").waitFor();
  assert.equal((await mainOrg()).logoFileId, null);
});

test("the mail server form splits the stored from, saves it joined, never returns the password and sends a test mail", async () => {
  await apiAs(ADA, "PATCH", `/organisations/${ORG}/email-provider`, {
    host: "smtp.vorlumex.test",
    port: 465,
    secure: true,
    from: '"Vorlumex Mail" <mail@vorlumex.test>',
    enabled: true,
    user: "mailer",
    pass: "first-secret",
  });
  const { page } = await signedIn();
  await openSection(page, "Integrations");
  const form = page.getByTestId("mail-server");
  await form.getByRole("heading", { name: "Email provider Enabled" }).waitFor();
  assert.equal(await form.getByLabel("From name").inputValue(), "Vorlumex Mail");
  assert.equal(await form.getByLabel("From address").inputValue(), "mail@vorlumex.test");
  assert.equal(await form.getByLabel("Password", { exact: true }).inputValue(), "");
  assert.equal(await form.getByLabel("Password", { exact: true }).getAttribute("placeholder"), "Leave blank to keep existing");

  await form.getByLabel("From name").fill('Ops "Desk" <team>');
  await form.getByLabel("Password", { exact: true }).fill("second-secret");
  await form.getByRole("button", { name: "Save", exact: true }).click();
  await form.getByText("Email settings saved").waitFor();
  assert.equal(await form.getByLabel("Password", { exact: true }).inputValue(), "", "the password is emptied after saving");
  const stored = await apiAs(ADA, "GET", `/organisations/${ORG}/email-provider`);
  assert.equal(stored.from, '"Ops Desk team" <mail@vorlumex.test>');
  assert.equal(stored.user, "mailer");
  assert.equal("pass" in stored, false, "the password is never returned");
  await shots(page, "integrations");

  await form.getByLabel("Send test email to").fill("ada@corvanta.test");
  await form.getByRole("button", { name: "Send test email" }).click();
  await form.getByText("Test email sent to ada@corvanta.test — check the inbox (and spam folder)").waitFor();
  const mails = await control("GET", "/__control/outbox?to=ada@corvanta.test&kind=email-provider-test");
  assert.equal(mails.length, 1);

  await control("POST", "/__control/outbox/mail-server", { fails: true });
  await form.getByRole("button", { name: "Send test email" }).click();
  await section(page)
    .getByRole("alert")
    .filter({ hasText: /^The test email could not be delivered/ })
    .waitFor();
  await control("POST", "/__control/outbox/mail-server", { fails: false });
});
