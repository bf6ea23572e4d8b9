// An administrator brings a member in and out: the invite creates the account, the member signs
// in with the mailed temporary password through the forced change, then gets another role and is
// removed.
import { test } from "node:test";
import assert from "node:assert/strict";
import { launchApp } from "../../lib/app.js";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { fillSignIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, memberRow, openSection, ORG, setNewPassword, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

type Mail = { to: string; kind: string; temporaryPassword: string | null };
type MemberRecord = { id: string; user: { email: string } | null; role: { name: string } | null };

test("Ada invites a member who signs in with the mailed password; Ada changes their role, then removes them", async () => {
  const { page } = await signedIn();
  // The seeded organisation fills the first page of 10: the newest member is on the second.
  const allMembers = () => page.getByTestId("members-card").getByLabel("Rows per page").selectOption("25");
  await openSection(page, "People");
  await page.getByTestId("members-card").getByRole("button", { name: "Invite" }).click();
  const dialog = page.getByRole("dialog", { name: "Invite member" });
  await dialog
    .getByText("The member gets an account and is emailed their login and a temporary password. They must set a new password on first sign-in.")
    .waitFor();
  await dialog.getByLabel("Email").fill("nina@corvanta.test");
  await dialog.getByLabel("First name").fill("Nina");
  await dialog.getByLabel("Last name").fill("Berg");
  await dialog.getByLabel("Role").selectOption({ label: "Member" });
  await dialog.getByRole("button", { name: "Send invite" }).click();
  await dialog.waitFor({ state: "detached" });
  await allMembers();
  await memberRow(page, "Nina Berg").waitFor();
  await shots(page, "people");

  const mails: Mail[] = await until("the invitation in the outbox", async () => {
    const m: Mail[] = await control("GET", "/__control/outbox?to=nina@corvanta.test");
    return m.length ? m : undefined;
  });
  const temporary = mails[0]!.temporaryPassword;
  assert.ok(temporary, "the invitation carries a temporary password");

  const nina = await launchApp();
  await fillSignIn(nina.page, "nina@corvanta.test", temporary);
  await setNewPassword(nina.page, temporary, "Nina-Berg-2026!");
  await nina.page.getByTestId("layout").waitFor();
  await nina.close();

  // The first sign-in accepted the invitation.
  await openSection(page, "Organisation");
  await page.getByTestId("table-invitations").getByTestId("table-row").filter({ hasText: "nina@corvanta.test" }).filter({ hasText: "accepted" }).waitFor();

  await openSection(page, "People");
  await allMembers();
  const role = memberRow(page, "Nina Berg").getByLabel("Role of Nina Berg");
  await role.selectOption({ label: "HR Manager" });
  await until("the new role on the service", async () => {
    const list: MemberRecord[] = await apiAs(ADA, "GET", `/organisations/${ORG}/members`);
    return list.find((m) => m.user?.email === "nina@corvanta.test")?.role?.name === "HR Manager";
  });
  await until("the row showing the new role", async () => (await role.evaluate((s: HTMLSelectElement) => s.selectedOptions[0]?.text)) === "HR Manager");

  await memberRow(page, "Nina Berg").getByRole("button", { name: "Remove member" }).click();
  await memberRow(page, "Nina Berg").waitFor({ state: "detached" });
  const after: MemberRecord[] = await apiAs(ADA, "GET", `/organisations/${ORG}/members`);
  assert.equal(after.filter((m) => m.user?.email === "nina@corvanta.test").length, 0);
});
