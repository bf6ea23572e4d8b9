// Ada works the member directory: statuses, a tab, a filter and the pager; a role changed from the
// row menu, a direct conversation opened from the panel, a member removed after the question; and
// the list keeps its cell gaps in a 1280 × 800 window, where the grid's cards open the "Member
// details" dialog instead of the side panel.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, ORG, shots } from "./support.js";

useServiceDouble();
const signedIn = useSignedInApp(ADA);

type MemberRecord = { id: string; user: { email: string } | null; role: { name: string } | null };

test("Ada filters and pages the directory, changes a role, messages a member and removes another", async () => {
  const { page } = await signedIn();
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Users", exact: true }).first().click();
  const view = page.getByTestId("members-page");
  const rows = view.getByTestId("member-row");
  const row = (name: string) => rows.filter({ hasText: name });
  await rows.first().waitFor();
  await view.getByText(/^Showing 1 to 10 of \d+ entries$/).waitFor();

  // Page two through the pager, then back to page one on a tab change.
  await view.getByTestId("pager").getByRole("button", { name: "2", exact: true }).click();
  await view.getByText(/^Showing 11 to /).waitFor();
  await view.getByRole("tab", { name: /^Invited/ }).click();
  await view.getByText(/^Showing 1 to /).waitFor();
  for (const s of await view.getByTestId("member-status").allInnerTexts()) assert.equal(s, "Invited");
  await view.getByRole("tab", { name: /^All/ }).click();
  await view.getByLabel("Status").selectOption("active");
  await row("Milo Fischer").getByTestId("member-status").getByText("Active").waitFor();
  await view.getByRole("button", { name: "Clear" }).click();
  await shots(page, "directory");

  await atSize(page, 1280, 800, async () => {
    await rows.first().waitFor();
    assert.deepEqual(await cellsTooClose(view.getByTestId("members-table"), "tbody tr"), []);
    // The grid of cards; narrower than 1,536 px a member opens in the "Member details" dialog.
    await view.getByRole("button", { name: "Grid view" }).click();
    await view.getByTestId("member-card").first().waitFor();
    assert.equal(await rows.count(), 0);
    await view.getByTestId("member-card").filter({ hasText: "Milo Fischer" }).click();
    const details = page.getByRole("dialog", { name: "Member details" });
    await details.getByTestId("member-detail").getByText("milo@corvanta.test").first().waitFor();
    assert.equal(await view.getByTestId("member-panel").count(), 0, "no side panel in a narrow window");
    await shots(page, "directory-grid-details");
    await page.keyboard.press("Escape");
    await details.waitFor({ state: "detached" });
    await view.getByRole("button", { name: "List view" }).click();
  });

  // A role from the row menu.
  await view.getByRole("tab", { name: /^All/ }).click();
  await view.getByLabel("Rows per page").selectOption("50");
  await row("Milo Fischer").getByRole("button", { name: "Actions for Milo Fischer" }).click();
  await page.getByRole("menuitem", { name: "Change role" }).click();
  const change = page.getByRole("dialog", { name: "Change role" });
  await change.getByText("Update Milo Fischer's organisation role.").waitFor();
  await change.getByLabel("Role").selectOption({ label: "HR Manager" });
  await change.getByRole("button", { name: "Save role" }).click();
  await change.waitFor({ state: "detached" });
  await until("the new role on the service", async () => {
    const list: MemberRecord[] = await apiAs(ADA, "GET", `/organisations/${ORG}/members`);
    return list.find((m) => m.user?.email === "milo@corvanta.test")?.role?.name === "HR Manager";
  });

  // Removal asks first; the panel closes once the membership is gone.
  await row("Rhea Das").click();
  const panel = view.getByTestId("member-detail");
  await panel.getByText("rhea@corvanta.test").first().waitFor();
  await panel.getByRole("button", { name: "Remove member" }).click();
  const ask = page.getByRole("dialog", { name: "Remove member" });
  await ask.getByText("Remove Rhea Das from the organisation?").waitFor();
  await ask.getByRole("button", { name: "Remove" }).click();
  await row("Rhea Das").waitFor({ state: "detached" });
  await panel.waitFor({ state: "detached" });
  const after: MemberRecord[] = await apiAs(ADA, "GET", `/organisations/${ORG}/members`);
  assert.equal(after.filter((m) => m.user?.email === "rhea@corvanta.test").length, 0);

  // "Message" opens the direct conversation.
  await row("Hana Sato").click();
  await panel.getByRole("button", { name: "Message" }).click();
  await page.locator('[data-testid="page"][data-view="dm"]').waitFor();
});
