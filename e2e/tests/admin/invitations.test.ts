// Ada invites an outside guest from the directory; the pending invitation shows as its own row and
// its accept link is copied to the system clipboard.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { apiAs } from "../projects/support.js";
import { ADA, ORG } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

type Invitation = { id: string; email: string; acceptUrl?: string | null; status: string };

test("Ada invites an external guest and copies the invitation's link", async () => {
  const { page } = await signedIn();
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Users", exact: true }).first().click();
  const view = page.getByTestId("members-page");
  await view.getByRole("button", { name: "Invite external" }).click();
  const dialog = page.getByRole("dialog", { name: "Invite external collaborator" });
  await dialog.getByText("Invite a client or guest to Vorlumex Demo with limited external access.").waitFor();
  await dialog.getByLabel("Email").fill("quinn@partner.test");
  await dialog.getByLabel("Role").selectOption({ index: 1 });
  await dialog.getByRole("button", { name: "Send invitation" }).click();
  await page.getByText("Invitation sent to quinn@partner.test").waitFor();
  await dialog.waitFor({ state: "detached" });

  await view.getByRole("tab", { name: /^Invited/ }).click();
  const row = view.getByTestId("member-row").filter({ hasText: "quinn@partner.test" });
  await row.getByTestId("member-status").getByText("Invited").waitFor();
  await row.getByRole("button", { name: "Actions for quinn@partner.test" }).click();
  await page.getByRole("menuitem", { name: "Copy invite link" }).click();
  await page.getByText("Invite link copied to clipboard").waitFor();

  const list: Invitation[] = await apiAs(ADA, "GET", `/organisations/${ORG}/invitations`);
  const sent = list.find((i) => i.email === "quinn@partner.test" && i.status === "pending");
  assert.ok(sent?.acceptUrl, "the external invitation carries its accept link");
  assert.equal(execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" }), sent.acceptUrl);
});
