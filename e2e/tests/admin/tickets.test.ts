// Tickets are worked by the role they are routed to (a super-administrator works them all), while
// the member who raised one only reads its status; the export writes every shown ticket with a
// formula-like subject made harmless.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, ORG, shots } from "./support.js";

useServiceDouble();

type Ticket = { id: string; subject: string; status: string };

const GRETA = "greta@corvanta.test";

test("Ada moves a ticket's status; the export is saved with the guarded cell, and a filter leaving none writes nothing; the requester sees a pill", async () => {
  const roles: Array<{ id: string; name: string; rolePermissions: Array<{ permissionId: string }> }> = await apiAs(ADA, "GET", `/organisations/${ORG}/roles`);
  const hrManager = roles.find((r) => r.name === "HR Manager")!.id;
  // Greta's HR assistant role is given the tickets view; her ticket goes to the HR managers.
  const assistant = roles.find((r) => r.name === "HR Assistant")!;
  const widened = await apiAs(ADA, "PATCH", `/organisations/${ORG}/roles/${assistant.id}`, {
    permissionIds: [...assistant.rolePermissions.map((p) => p.permissionId), "collaboration.ticket.view"],
  });
  assert.ok(widened.rolePermissions.some((p: { permissionId: string }) => p.permissionId === "collaboration.ticket.view"));
  await apiAs(GRETA, "POST", `/organisations/${ORG}/tickets`, {
    subject: '=HYPERLINK("http://x.test","go")',
    description: "d",
    category: "IT",
    priority: "high",
    assigneeRoleId: hrManager,
  });
  const dir = mkdtempSync(join(tmpdir(), "tickets-"));
  const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: dir + "/" } });
  const { page } = app;
  await signIn(page, ADA);
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Tickets", exact: true }).first().click();
  const view = page.getByTestId("tickets-page");
  const vpn = view.getByTestId("ticket").filter({ hasText: "VPN down" });
  await vpn.getByLabel("Status of VPN down").selectOption("pending");
  await until("the status on the service", async () => {
    const list: Ticket[] = await apiAs(ADA, "GET", `/organisations/${ORG}/tickets`);
    return list.find((t) => t.subject === "VPN down")?.status === "pending";
  });
  await shots(page, "tickets");

  await view.getByLabel("Priority").selectOption("high");
  await view.getByRole("button", { name: "Export" }).click();
  await page.getByText(/^Saved to /).waitFor();
  const text = readFileSync(join(dir, "tickets.csv"), "utf8");
  const lines = text.split("\n");
  assert.equal(lines[0], '"Subject","Category","Priority","Status","Assigned to","Created"');
  assert.ok(
    lines.some((l) => l.startsWith('"\'=HYPERLINK(""http://x.test"",""go"")","IT","high","open"')),
    text,
  );

  await view.getByLabel("Priority").selectOption("urgent");
  await view.getByLabel("Select Status").selectOption("solved");
  await view.getByRole("button", { name: "Export" }).click();
  await page.getByText("No tickets to export yet.").waitFor();
  assert.deepEqual(readdirSync(dir), ["tickets.csv"], "nothing more written");
  await app.close();

  // The requester, who holds no part of the HR manager role, reads the status and cannot change it.
  const greta = await launchApp();
  try {
    await signIn(greta.page, GRETA);
    await greta.page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Tickets", exact: true }).first().click();
    const mine = greta.page.getByTestId("tickets-page").getByTestId("ticket");
    await mine.first().waitFor();
    assert.deepEqual(await mine.getByTestId("ticket-status-pill").allInnerTexts(), ["open"]);
    assert.equal(await greta.page.getByLabel(/^Status of /).count(), 0);
    assert.equal(await mine.filter({ hasText: "VPN down" }).count(), 0, "only her own ticket");
  } finally {
    await greta.close();
  }
});
