// Roles and policies as an administrator works them: a role with two permissions and a data scope
// given to Milo opens him the sections those permissions grant, and deleting it asks first; the
// two-factor grace period refuses 91 and saves 0; turning external AI processing off hides the
// feature switches and refetches the member context, the pending AI actions showing five a page; a
// data export completes on a later poll and is saved as its exact JSON while a member's erasure
// completes beside it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, memberRow, openSection, ORG, shots } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-admin-security-")) + "/";
const signedIn = useSignedInApp(ADA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });

type RoleRecord = { id: string; name: string; rolePermissions: Array<{ permissionId: string }>; roleScopes: Array<{ module: string; scope: string }> };

test("a new role with two permissions and a data scope opens Milo its sections; deleting it asks first", async () => {
  const { page } = await signedIn();
  await openSection(page, "Security & Compliance");
  const card = page.getByTestId("roles-card");
  await card.getByRole("group", { name: "Restricted Roles" }).waitFor();
  await card.getByRole("button", { name: "New" }).click();
  const editor = page.getByRole("dialog", { name: "Create role" });
  const save = editor.getByRole("button", { name: "Create role" });
  assert.equal(await save.isDisabled(), true, "no name, no save");
  await editor.getByLabel("Name").fill("  audit_reader ");
  await editor.getByLabel("admin.audit.view").check();
  await editor.getByLabel("hrms.analytics.view").check();
  await editor.getByText("No data scopes. Members with this role will have no scoped data access.").waitFor();
  await editor.getByRole("button", { name: "Add" }).click();
  await editor.getByRole("button", { name: "Add" }).click();
  await editor.getByLabel("Module").first().fill(" hrms ");
  await editor.getByLabel("Scope").first().selectOption("department");
  await shots(page, "role-editor");
  await save.click();
  await editor.waitFor({ state: "detached" });
  const row = card.getByTestId("role-row").filter({ hasText: "audit reader" });
  await row.getByText("2 permissions · 1 scope").waitFor();
  const roles: RoleRecord[] = await apiAs(ADA, "GET", `/organisations/${ORG}/roles`);
  const made = roles.find((r) => r.name === "audit_reader")!;
  assert.deepEqual(made.rolePermissions.map((p) => p.permissionId).sort(), ["admin.audit.view", "hrms.analytics.view"]);
  assert.deepEqual(made.roleScopes, [{ module: "hrms", scope: "department" }], "the blank scope row is dropped, the module trimmed");

  await openSection(page, "People");
  await page.getByTestId("table-members").getByLabel("Rows per page").selectOption("25");
  await memberRow(page, "Milo").getByLabel("Role of Milo Fischer").selectOption({ label: "audit reader" });
  await until("Milo holds the role", async () => {
    const ms: Array<{ user: { email: string }; role: { id: string } }> = await apiAs(ADA, "GET", `/organisations/${ORG}/members`);
    return ms.find((m) => m.user.email === "milo@corvanta.test")?.role.id === made.id;
  });

  const milo = await launchApp();
  await signIn(milo.page, "milo@corvanta.test");
  await openSection(milo.page, "Audit Logs");
  const menu = milo.page.getByRole("navigation", { name: "Administration sections" });
  // Any HR permission opens the HR links, so the analytics right brings HRMS along.
  assert.deepEqual(await menu.getByRole("button").allTextContents(), ["Overview", "HRMS", "Analytics", "Audit Logs"]);
  await milo.close();

  await openSection(page, "Security & Compliance");
  await card.getByTestId("role-row").filter({ hasText: "audit reader" }).getByRole("button", { name: "Delete audit reader" }).click();
  const ask = page.getByRole("dialog", { name: "Delete role" });
  await ask.getByText('Delete the "audit_reader" role? This cannot be undone.').waitFor();
  await ask.getByRole("button", { name: "Cancel" }).click();
  assert.ok(
    ((await apiAs(ADA, "GET", `/organisations/${ORG}/roles`)) as RoleRecord[]).some((r) => r.id === made.id),
    "cancel keeps the role",
  );
  await card.getByRole("button", { name: "Delete audit reader" }).click();
  await page.getByRole("dialog", { name: "Delete role" }).getByRole("button", { name: "Delete" }).click();
  await card.getByTestId("role-row").filter({ hasText: "audit reader" }).waitFor({ state: "detached" });
  // A system role offers neither edit nor delete.
  assert.equal(await card.getByRole("button", { name: "Delete Owner" }).count(), 0);
});

test("policies: a grace of 91 is refused before any request and 0 is saved; pending AI actions five a page; external AI off hides the features and refetches the member context", async () => {
  const { page } = await signedIn();
  await openSection(page, "Security & Compliance");
  const mfa = page.getByTestId("mfa-policy");
  await mfa.getByRole("button", { name: "Require MFA" }).click();
  await mfa.getByText("Policy saved.").waitFor();
  await mfa.getByRole("button", { name: "Extend grace period" }).waitFor();
  await mfa.getByText(/^Enforcement begins /).waitFor();
  await mfa.getByLabel("Grace period (days)").fill("91");
  await mfa.getByRole("button", { name: "Extend grace period" }).click();
  await mfa.getByText("Grace period must be between 0 and 90 days.").waitFor();
  assert.equal(await mfa.getByText("Policy saved.").count(), 0);
  await mfa.getByLabel("Grace period (days)").fill("0");
  await mfa.getByRole("button", { name: "Extend grace period" }).click();
  await mfa.getByText("Policy saved.").waitFor();
  const policy: { required: boolean; enforcedAt: string } = await apiAs(ADA, "GET", `/organisations/${ORG}/mfa-policy`);
  assert.ok(policy.required && Math.abs(Date.parse(policy.enforcedAt) - Date.now()) < 60_000, "0 days enforces now");
  await page.getByTestId("posture-card").getByLabel("MFA").getByText("Enforced").waitFor();
  await shots(page, "security");

  // Six more actions awaiting Ada: the list shows five a page, the rest on the next.
  const seed = await control("GET", "/__control/seed");
  const adaId = seed.users.find((u: { email: string }) => u.email === ADA).id;
  for (let i = 1; i <= 6; i++)
    await control("POST", "/__control/ai/actions", { userId: adaId, actionType: "create_task", payload: { title: `Follow-up ${i}` }, silent: true });
  const waiting: Array<{ status: string }> = await apiAs(ADA, "GET", "/ai/actions/pending");
  await openSection(page, "AI");
  const pending = page.getByTestId("ai-pending");
  const items = pending.getByRole("listitem");
  await items.nth(4).waitFor();
  assert.equal(await items.count(), 5);
  assert.match((await items.first().textContent())!, /^create taskpending/);
  await pending.getByRole("button", { name: "Next page" }).click();
  await until("the second page", async () => (await items.count()) === Math.min(waiting.length - 5, 5));
  const ai = page.getByTestId("ai-policy");
  await ai.getByRole("switch", { name: "Smart replies" }).waitFor();
  const contextPath = `/organisations/${ORG}/me/context`;
  const readsBefore = (await double.requests(contextPath)).length;
  await ai.getByRole("switch", { name: "Allow external AI processing" }).uncheck();
  await ai.getByText("AI policy saved.").waitFor();
  await until("the member context read again", async () => (await double.requests(contextPath)).length > readsBefore);
  await ai.getByText("Local only").waitFor();
  assert.equal(await ai.getByRole("switch", { name: "Smart replies" }).count(), 0, "the features hide while external processing is off");
  const stored: Record<string, boolean> = await apiAs(ADA, "GET", `/organisations/${ORG}/ai-policy`);
  assert.equal(stored.externalProcessingAllowed, false);
  await ai.getByRole("switch", { name: "Enable AI features" }).uncheck();
  await ai.getByText("Disabled", { exact: true }).waitFor();
  assert.equal(await ai.getByRole("switch", { name: "Allow external AI processing" }).count(), 0);
  await shots(page, "ai");
});

test("a data export completes on a later poll and is saved as its exact JSON; an erasure completes beside it", async () => {
  const { page } = await signedIn();
  await openSection(page, "Security & Compliance");
  const card = page.getByTestId("privacy-card");
  await card.getByText("No privacy requests yet.").waitFor();
  await card.getByRole("button", { name: "Erase member" }).click();
  await card.getByText("Enter the member's user id to erase.").waitFor();
  await card.getByRole("button", { name: "Export my data" }).click();
  await card.getByText("Your export has been queued — it appears below when ready.").waitFor();
  // Milo's erasure, queued beside the export, runs through the same polls.
  const seed = await control("GET", "/__control/seed");
  const miloId = seed.users.find((u: { email: string }) => u.email === "milo@corvanta.test").id;
  await card.getByLabel("Member user id").fill(miloId);
  await card.getByRole("button", { name: "Erase member" }).click();
  await card.getByText("Erasure queued across all services — check the request status below.").waitFor();
  const row = card.getByTestId("table-row").filter({ hasText: "export" });
  const erasure = card.getByTestId("table-row").filter({ hasText: "milo@corvanta.test" });
  // The service moves the request one step per read; the table polls every 10 s.
  await row.getByRole("button", { name: "Download" }).waitFor({ timeout: 40_000 });
  await erasure.getByText("completed").waitFor();
  await shots(page, "privacy");
  await row.getByRole("button", { name: "Download" }).click();
  type Req = { id: string; type: string; status: string; exportData: unknown };
  const done = ((await apiAs(ADA, "GET", `/organisations/${ORG}/privacy/requests`)) as Req[]).find((r) => r.type === "export")!;
  const file = join(saveDir, `export-export-${done.id}.json`);
  await until("the saved export", () => existsSync(file) && readFileSync(file, "utf8").length > 0);
  assert.equal(readFileSync(file, "utf8"), JSON.stringify(done.exportData, null, 2));
});
