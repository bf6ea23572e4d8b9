// People in HR's hands: an employee added with a photo and pay, then edited; an invitation under a
// chosen role that ends with the invitee's first sign-in, forced password change and the HR portal
// his role opens; a self-service employee who sees only his own tabs and never a salary.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { fillSignIn, signIn } from "../../lib/signin.js";
import { setNewPassword } from "../admin/support.js";
import { HANA, hub, openDirectory, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(HANA);

// A 1 × 1 PNG.
const PNG = Buffer.from("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==", "base64");

async function addEmployee(page: import("playwright-core").Page, first: string, last: string, more: (d: import("playwright-core").Locator) => Promise<void>) {
  await hub(page).getByRole("button", { name: "Add employee" }).click();
  const form = page.getByRole("dialog", { name: "Add employee" });
  await form.getByLabel("First name *").fill(first);
  await form.getByLabel("Last name *").fill(last);
  await more(form);
  await form.getByRole("button", { name: "Add employee" }).click();
  await form.waitFor({ state: "detached" });
}

async function openEmployee(page: import("playwright-core").Page, name: string) {
  await hub(page).getByLabel("Search employees").fill(name);
  await hub(page).getByTestId("directory-row").filter({ hasText: name }).click();
  await hub(page).getByTestId("employee-name").filter({ hasText: name }).waitFor();
}

test("an employee added with a photo and a salary, then edited", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await addEmployee(page, "Priya", "Nair", async (form) => {
    await form.getByTestId("photo-input").setInputFiles({ name: "priya.png", mimeType: "image/png", buffer: PNG });
    await form.getByRole("button", { name: "Change" }).waitFor();
    await form.getByLabel("Work email").fill("priya.nair@corvanta.test");
    await form.getByLabel("Department").selectOption({ label: "Design" });
    await form.getByLabel("Designation").selectOption({ label: "Product Designer" });
    await form.getByLabel("Base salary").fill("150000");
  });
  await openEmployee(page, "Priya Nair");
  const detail = hub(page).getByTestId("employee-detail");
  await detail.getByTestId("employee-photo").waitFor();
  await detail.getByText("₹1,50,000.00").waitFor();
  await detail.getByText("Product Designer · Design").waitFor();
  await shots(page, "employee-detail");

  await detail.getByRole("button", { name: "Edit", exact: true }).click();
  const form = page.getByRole("dialog", { name: "Edit employee" });
  await form.getByLabel("Phone", { exact: true }).fill("+91 98450 12345");
  // Choosing another department drops a designation of the old one.
  await form.getByLabel("Department").selectOption({ label: "Engineering" });
  assert.equal(await form.getByLabel("Designation").inputValue(), "");
  await form.getByRole("button", { name: "Save changes" }).click();
  await form.waitFor({ state: "detached" });
  await detail.getByText("+91 98450 12345").waitFor();
  await detail.getByText("Engineering", { exact: true }).waitFor();
  const writes = (await double.requests()).filter((r) => r.path.startsWith("/hrms/employees") && r.method !== "GET").map((r) => `${r.method} ${r.status}`);
  assert.deepEqual(writes, ["POST 201", "PATCH 200"]);
});

test("an employee invited under a chosen role signs in with the mailed temporary password and sets his own", async () => {
  const { page } = await signedIn();
  await openDirectory(page);
  await addEmployee(page, "Omar", "Haddad", async (form) => {
    await form.getByLabel("Work email").fill("omar.haddad@corvanta.test");
  });
  await openEmployee(page, "Omar Haddad");
  await hub(page).getByRole("button", { name: "Invite" }).click();
  const dialog = page.getByRole("dialog", { name: "Invite Omar Haddad" });
  assert.equal(await dialog.getByLabel("Email").inputValue(), "omar.haddad@corvanta.test");
  const role = dialog.getByLabel("Role");
  assert.equal(await role.inputValue(), "", "the organisation's default role unless one is picked");
  assert.deepEqual(
    (await role.locator("option").allInnerTexts()).filter((o) => /default|owner|guest|external/i.test(o)),
    ["Default role", "Member (default)"],
    "no guest or outside roles, and HR is no super administrator to hand out the owner's",
  );
  await role.selectOption({ label: "Employee" });
  await shots(page, "invite-dialog");
  await dialog.getByRole("button", { name: "Send invite" }).click();
  await page.getByText("Invitation sent to omar.haddad@corvanta.test").waitFor();
  await hub(page).getByRole("button", { name: "Invite" }).waitFor({ state: "detached" });
  const [mail] = await double.outbox({ to: "omar.haddad@corvanta.test" });
  assert.ok(mail?.temporaryPassword, "the invitation carries a temporary password");

  const omar = await launchApp();
  try {
    await fillSignIn(omar.page, "omar.haddad@corvanta.test", mail.temporaryPassword!);
    await setNewPassword(omar.page, mail.temporaryPassword!, "Omar-Haddad-2026!");
    await omar.page.getByTestId("layout").waitFor();
    // The chosen role is the self-service one: the HR portal opens on his own tabs.
    await omar.page.getByRole("button", { name: "HR Portal" }).click();
    await hub(omar.page).getByTestId("hr-overview").waitFor({ timeout: 20_000 });
    assert.deepEqual(await hub(omar.page).getByRole("navigation", { name: "HR sections" }).getByRole("button").allInnerTexts(), [
      "HR Overview",
      "Calendar",
      "Engagement",
      "Policies",
      "Relations",
    ]);
  } finally {
    await omar.close();
  }
});

test("a self-service employee sees only his tabs and no salary", async () => {
  const sam = await launchApp();
  try {
    await signIn(sam.page, "sam@corvanta.test");
    await sam.page.getByRole("button", { name: "HR Portal" }).click();
    const h = hub(sam.page);
    await h.getByTestId("hr-overview").waitFor({ timeout: 20_000 });
    const tabs = await h.getByRole("navigation", { name: "HR sections" }).getByRole("button").allInnerTexts();
    assert.deepEqual(tabs, ["HR Overview", "Calendar", "Engagement", "Policies", "Relations"]);
    assert.equal(await h.getByText(/salary|₹/i).count(), 0);
    await shots(sam.page, "self-service-hub");
  } finally {
    await sam.close();
  }
});
