// Personal records and documents in the real app: HR keeps an employee's addresses, contacts, bank
// account, statutory identifiers and skills on his profile without overwriting what comes masked; an
// employee completes My Account (address, photo, a document saved and deleted); HR works the vault
// (upload, versions, edit, preview, expiry filters, bulk delete with one failure).
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { launchApp } from "../../lib/app.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const saveDir = mkdtempSync(join(tmpdir(), "records-"));
const asHana = useSignedInApp(HANA);

const profilePage = (page: Page) => page.locator('[data-testid="page"][data-view="employee-detail"]');
const pdf = (text: string) => Buffer.from(`%PDF-1.4\n% ${text}\n%%EOF\n`);
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==", "base64");

async function dialogSave(page: Page, title: string, fill: Record<string, string>): Promise<void> {
  const d = page.getByRole("dialog", { name: title });
  for (const [label, value] of Object.entries(fill)) await d.getByLabel(label, { exact: true }).fill(value);
  await d.getByRole("button", { name: "Save", exact: true }).click();
  await d.waitFor({ state: "detached" });
}

test("HR adds an address, a contact and a bank account on a profile, edits the account and the statutory details without a stored number lost, and adds a new skill", async () => {
  // HR sees the identifiers masked, as an HR editor without the payroll right does.
  await control("POST", "/__control/hrms/profile-view", { email: HANA, view: "masked" });
  const { page } = await asHana();
  await openDirectory(page);
  await hub(page).getByTestId("directory-row").filter({ hasText: "Milo Fischer" }).click();
  await hub(page).getByRole("button", { name: "Full profile" }).click();
  const p = profilePage(page);
  await p.getByTestId("employee-name").filter({ hasText: "Milo Fischer" }).waitFor();

  await p.getByTestId("section-addresses").getByRole("button", { name: "Add", exact: true }).click();
  await dialogSave(page, "Add address", { "Line 1": "  4 Harbour Lane ", City: "Kochi" });
  await p.getByTestId("section-addresses").getByText("4 Harbour Lane, Kochi").waitFor();

  await p.getByTestId("section-emergency").getByRole("button", { name: "Add", exact: true }).click();
  await dialogSave(page, "Add emergency contact", { Name: "Ravi Menon", Phone: "+91 90000 11111" });
  await p.getByTestId("section-emergency").getByText("Ravi Menon").waitFor();

  const bank = p.getByTestId("section-bank");
  await bank.getByRole("button", { name: "Add", exact: true }).click();
  await dialogSave(page, "Add bank account", { "Bank name": "Canara Bank", "Account number": "987654321012" });
  await bank.getByText("Canara Bank").waitFor();
  await bank.getByText(/•+1012/).waitFor();
  // Edited without a number: the field offers to keep the stored one and the body leaves it out.
  await bank.getByRole("button", { name: "Edit the Canara Bank account" }).click();
  const edit = page.getByRole("dialog", { name: "Edit bank account" });
  assert.equal(await edit.getByLabel("Account number", { exact: true }).inputValue(), "");
  assert.equal(await edit.getByLabel("Account number", { exact: true }).getAttribute("placeholder"), "Leave blank to keep existing");
  await dialogSave(page, "Edit bank account", { Branch: "Fort Kochi" });
  await bank.getByText("Canara Bank").waitFor();
  const held = await control("GET", "/__control/hrms/profile/e-member");
  const canara = held.bankAccounts.find((a: { bankName: string }) => a.bankName === "Canara Bank");
  assert.deepEqual([canara.accountNumber, canara.branch], ["987654321012", "Fort Kochi"]);

  // Only the tax regime changes: masked identifiers are not prefilled and stay as stored.
  const statutory = p.getByTestId("section-statutory");
  await statutory.getByRole("button", { name: "Edit", exact: true }).click();
  const st = page.getByRole("dialog", { name: "Statutory details" });
  assert.equal(await st.getByLabel("Tax ID (PAN)", { exact: true }).inputValue(), "");
  assert.equal(await st.getByLabel("Aadhaar number", { exact: true }).getAttribute("placeholder"), "Leave blank to keep existing");
  await dialogSave(page, "Statutory details", { "Tax regime": "new" });
  await statutory.getByText("new", { exact: true }).waitFor();
  const after = (await control("GET", "/__control/hrms/profile/e-member")).statutoryProfile;
  assert.deepEqual([after.taxId, after.aadhaarNumber, after.passportNumber, after.taxRegime], ["ABCPF1234K", "123456789012", "Z1234567", "new"]);

  const skills = p.getByTestId("section-skills");
  await skills.getByRole("button", { name: "Add", exact: true }).click();
  await dialogSave(page, "Add skill", { Skill: "Tidal Modelling" });
  await skills.getByText("Tidal Modelling").waitFor();
  const catalogue = (await apiAs(HANA, "GET", "/hrms/skills")) as Array<{ name: string }>;
  assert.ok(
    catalogue.some((s) => s.name === "Tidal Modelling"),
    "the new skill joined the catalogue",
  );
  await shots(page, "profile-records");
});

test("My Account: completeness grows as the address is saved, a photo is uploaded, and a document is uploaded, saved with identical bytes and deleted", async () => {
  const sam = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });
  try {
    const { page } = sam;
    await signIn(page, SAM);
    await page.getByRole("button", { name: "Settings", exact: true }).click();
    await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "My account", exact: true }).click();
    const acc = page.getByTestId("my-account");
    const ring = acc.getByTestId("completeness");
    await acc.getByRole("tab", { name: "Profile" }).waitFor();
    const percent = async () => Number(await ring.getAttribute("data-percent"));
    const start = await percent();

    // A first address becomes the primary home address.
    await acc.getByRole("button", { name: "Edit Address" }).click();
    assert.ok(await acc.getByRole("button", { name: "Edit Skills" }).isDisabled(), "one section at a time");
    await acc.getByLabel("Address Line 1", { exact: true }).fill("221 Lake Road");
    await acc.getByLabel("City", { exact: true }).fill("Bengaluru");
    await acc.getByRole("button", { name: "Save Changes" }).click();
    await acc.getByTestId("account-address").getByText("221 Lake Road").waitFor();
    await until("completeness grows with the address", async () => (await percent()) > start);
    const profile = await apiAs(SAM, "GET", "/hrms/employees/e-sam/profile");
    assert.deepEqual(
      profile.addresses.map((a: { type: string; isPrimary: boolean; line1: string }) => [a.type, a.isPrimary, a.line1]),
      [["home", true, "221 Lake Road"]],
    );

    const withAddress = await percent();
    await acc.getByLabel("Photo file").setInputFiles({ name: "me.png", mimeType: "image/png", buffer: PNG });
    await until("the account has the photo", async () => !!(await apiAs(SAM, "GET", "/auth/me")).avatarFileId);
    await until("completeness grows with the photo", async () => (await percent()) > withAddress);

    await acc.getByRole("tab", { name: "Documents" }).click();
    const docs = acc.getByTestId("my-documents");
    await docs.getByRole("button", { name: "Upload" }).click();
    const up = page.getByRole("dialog", { name: "Upload document" });
    const bytes = pdf("Sam's visa");
    await up.getByLabel("File").setInputFiles({ name: "Visa.pdf", mimeType: "application/pdf", buffer: bytes });
    await up.getByRole("button", { name: "Upload", exact: true }).click();
    await up.waitFor({ state: "detached" });
    await docs.getByTestId("my-document").filter({ hasText: "Visa.pdf" }).waitFor();
    await docs.getByRole("button", { name: "Download Visa.pdf" }).click();
    await until("the document is saved", () => readdirSync(saveDir).includes("Visa.pdf"));
    assert.deepEqual(readFileSync(join(saveDir, "Visa.pdf")), bytes);
    await shots(page, "my-account-documents");
    await docs.getByRole("button", { name: "Delete Visa.pdf" }).click();
    await page.getByRole("dialog", { name: "Delete Visa.pdf?" }).getByRole("button", { name: "Delete" }).click();
    await docs.getByText("No documents uploaded yet.").waitFor();
  } finally {
    await sam.close();
  }
});

test("the vault: HR uploads for an employee, adds two versions, edits one, previews a PDF, filters by expiry and bulk-deletes with one delete failing", async () => {
  const { page } = await asHana();
  await openDirectory(page);
  await openTab(page, "Documents");
  const v = hub(page).getByTestId("documents-vault");
  const rows = v.getByTestId("document-row");
  await rows.first().waitFor();
  // The new document and its versions, away from the seeded pages.
  await v.getByLabel("Search documents").fill("visa");

  await v.getByRole("button", { name: "Upload Document" }).click();
  const up = page.getByRole("dialog", { name: "Upload document" });
  await up.getByLabel("Choose a file…").setInputFiles({ name: "Visa v1.pdf", mimeType: "application/pdf", buffer: pdf("v1") });
  await up.getByLabel("Employee *").selectOption({ label: "Tara Byrne" });
  await up.getByRole("button", { name: "Upload", exact: true }).click();
  await up.waitFor({ state: "detached" });
  await rows.filter({ hasText: "Visa v1.pdf" }).waitFor();

  for (const [from, to] of [
    ["Visa v1.pdf", "Visa v2.pdf"],
    ["Visa v2.pdf", "Visa v3.pdf"],
  ]) {
    await v.getByRole("button", { name: `Actions for ${from}` }).click();
    const chooser = page.waitForEvent("filechooser");
    await page.getByRole("menuitem", { name: "Upload new version" }).click();
    await (await chooser).setFiles({ name: to, mimeType: "application/pdf", buffer: pdf(to) });
    await rows.filter({ hasText: to }).waitFor();
  }
  for (const [name, state] of [
    ["Visa v1.pdf", "Superseded"],
    ["Visa v2.pdf", "Superseded"],
    ["Visa v3.pdf", "Valid"],
  ]) {
    await rows.filter({ hasText: name }).getByTestId("document-state").filter({ hasText: state }).waitFor();
    await rows.filter({ hasText: name }).getByRole("button", { name, exact: true }).click();
    await v.getByTestId("document-panel").getByRole("tab", { name: "Versions (3)" }).waitFor();
  }
  // The superseded ones take no further version.
  await v.getByRole("button", { name: "Actions for Visa v1.pdf" }).click();
  assert.equal(await page.getByRole("menuitem", { name: "Upload new version" }).count(), 0);
  await page.keyboard.press("Escape");

  await v.getByRole("button", { name: "Actions for Visa v3.pdf" }).click();
  await page.getByRole("menuitem", { name: "Edit" }).click();
  await dialogSave(page, "Edit document", { Name: "Tara visa", Expires: "2031-05-01" });
  await rows.filter({ hasText: "Tara visa" }).waitFor();

  // A stored PDF opens in the file viewer from the panel.
  await v.getByLabel("Search documents").fill("contract");
  await rows.filter({ hasText: "Employment contract.pdf" }).getByRole("button", { name: "Employment contract.pdf", exact: true }).click();
  await v.getByTestId("document-preview").click();
  const viewer = page.getByRole("dialog", { name: "Employment contract.pdf" });
  await viewer.waitFor();
  await page.keyboard.press("Escape");
  await viewer.waitFor({ state: "detached" });

  // Seeded expiries on the organisation's calendar: yesterday has expired, 30 days is within 30.
  await v.getByLabel("Search documents").fill("");
  const names = async () => (await rows.evaluateAll((rs) => rs.map((r) => r.getAttribute("data-name")))).sort();
  await v.getByLabel("Expiry").selectOption({ label: "Already expired" });
  await until("only the passport has expired by date", async () => JSON.stringify(await names()) === JSON.stringify(["Passport scan.pdf"]));
  await v.getByLabel("Expiry").selectOption({ label: "Expires in 30 days" });
  await until("only the work permit expires within 30 days", async () => JSON.stringify(await names()) === JSON.stringify(["Work permit.pdf"]));
  await v.getByLabel("Expiry").selectOption({ label: "Expiry Date" });
  await shots(page, "documents-vault");

  // Bulk delete: one delete fails; its row stays selected with the reason, the others go.
  await control("POST", "/__control/hrms/documents/fail-delete", { names: ["Old NDA.pdf"] });
  await v.getByLabel("Search documents").fill("nina");
  await page.waitForFunction(() => document.querySelectorAll('[data-testid="document-row"]').length === 2);
  await v.getByRole("checkbox", { name: "Select all" }).check();
  await v.getByRole("button", { name: "Delete (2)" }).click();
  await page.getByRole("dialog", { name: "Delete 2 documents?" }).getByRole("button", { name: "Delete" }).click();
  await page.getByText("Old NDA.pdf: Old NDA.pdf is locked by a retention hold").waitFor();
  await until("the failed one stays", async () => JSON.stringify(await names()) === JSON.stringify(["Old NDA.pdf"]));
  assert.ok(await v.getByRole("checkbox", { name: "Select Old NDA.pdf" }).isChecked(), "the failed row stays selected");
});
