// The organisation's own records from the administration view: the overview's figures (a failing
// source costs only its own card) and attention list, the workspace search, a new workspace, an
// invitation resent and revoked, a table that failed to load and is retried, a client added,
// renamed and removed after its confirmation, and the notification status lines.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, openSection, ORG, section, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

test("Ada reads the overview, creates a workspace, resends and revokes an invitation and keeps the clients", async () => {
  const roles: Array<{ id: string; name: string }> = await apiAs(ADA, "GET", `/organisations/${ORG}/roles`);
  await apiAs(ADA, "POST", `/organisations/${ORG}/members/invite`, { email: "ivy@corvanta.test", roleId: roles.find((r) => r.name === "Member")!.id });
  const { page } = await signedIn();
  // One failing source: only its own card loses its figure.
  await double.fault({ path: "/hrms/overview", kind: "status", status: 500, times: 1 });
  await double.fault({ path: `/organisations/${ORG}/clients`, method: "GET", kind: "status", status: 500 });

  await openSection(page, "Overview");
  const employees = page.getByRole("button", { name: "Employees", exact: true });
  await employees.getByText("HRMS unavailable").waitFor();
  assert.equal(await employees.getByTestId("figure-value").textContent(), "—");
  const members = page.getByRole("button", { name: "Members", exact: true });
  await members.getByTestId("figure-value").filter({ hasText: /^\d+$/ }).waitFor();
  await page
    .getByTestId("attention")
    .getByText(/^\d+ support tickets? open$/)
    .waitFor();
  await page.getByTestId("recent-activity").getByText(/ · /).first().waitFor();
  await shots(page, "overview");
  await page.getByRole("button", { name: /^Search workspace/ }).click();
  await page.getByRole("dialog", { name: "Search" }).waitFor();
  await page.keyboard.press("Escape");
  await page.getByRole("dialog", { name: "Search" }).waitFor({ state: "detached" });

  await openSection(page, "Organisation");
  await page.getByRole("button", { name: "New workspace" }).click();
  const create = page.getByRole("dialog", { name: "Create workspace" });
  await create.getByLabel("Name").fill("Research");
  await create.getByRole("button", { name: "Create workspace" }).click();
  await create.waitFor({ state: "detached" });
  await page.getByTestId("table-workspaces").getByTestId("table-row").filter({ hasText: "Research" }).waitFor();

  const invitation = page.getByTestId("table-invitations").getByTestId("table-row").filter({ hasText: "ivy@corvanta.test" });
  await invitation.getByRole("button", { name: "Resend" }).click();
  await until("the resent invitation", async () => ((await control("GET", "/__control/outbox?to=ivy@corvanta.test")) as unknown[]).length === 2);
  await invitation.getByRole("button", { name: "Revoke" }).click();
  await invitation.getByRole("button", { name: "Revoke" }).waitFor({ state: "detached" });
  assert.doesNotMatch((await invitation.textContent()) ?? "", /pending/);

  const clients = page.getByTestId("table-clients");
  await clients.getByText("Couldn't load this data.").waitFor();
  await double.clearFaults();
  await clients.getByRole("button", { name: "Retry" }).click();
  await page.getByRole("button", { name: "Add client" }).click();
  let dialog = page.getByRole("dialog", { name: "Add client" });
  await dialog.getByLabel("Name").fill("Halcyon");
  await dialog.getByLabel("Email").fill("buyers@halcyon.test");
  await dialog.getByRole("button", { name: "Add client" }).click();
  await dialog.waitFor({ state: "detached" });
  const row = (name: string) => clients.getByTestId("table-row").filter({ hasText: name });
  await row("buyers@halcyon.test").getByRole("button", { name: "Edit" }).click();
  dialog = page.getByRole("dialog", { name: "Edit client" });
  await dialog.getByLabel("Name").fill("Halcyon Freight");
  await dialog.getByRole("button", { name: "Save" }).click();
  await row("Halcyon Freight").waitFor();
  await row("Halcyon Freight").getByRole("button", { name: "Remove" }).click();
  const confirm = page.getByRole("dialog", { name: "Remove client" });
  await confirm.getByText('Remove the client "Halcyon Freight"?').waitFor();
  await confirm.getByRole("button", { name: "Remove" }).click();
  await row("Halcyon Freight").waitFor({ state: "detached" });
  await shots(page, "organisation");

  await openSection(page, "Notifications");
  await section(page).getByTestId("email-delivery").filter({ hasText: "Custom SMTP" }).waitFor();
  await section(page).getByText("In-app notifications").waitFor();
  await shots(page, "notifications");
});
