// HR data import and integrations: staff imported from a CSV from the onboarding tab; a migration of
// a CSV whose header holds a quoted comma over three modules (one a dry run), past a file too large
// and a refused job, followed in the history to the end with its items and report, then a sensitive
// field mapped by HR without the right to run it; a provider connected with an API key, tested,
// synced and disconnected, and the OAuth consent handed to the browser and returning through the app
// link; the screen read again after a failed load, a rollback, a sync conflict resolved and the
// employee export saved.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { launchApp } from "../../lib/app.js";
import { control, double, DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { homeRecordingLinks } from "../../lib/links.js";
import { useSignedInApp } from "../../lib/shared.js";
import { PASSWORD, signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs, ORG, openLink } from "../projects/support.js";
import { ADA } from "../admin/support.js";
import { HANA, hub, openDirectory, openTab, shots } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "integrations-"));
const signedIn = useSignedInApp(HANA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir + "/" } });

const toast = (page: Page, text: string) => page.locator("[role=status], [role=alert]").filter({ hasText: text }).first();

async function openIntegrations(page: Page) {
  await openDirectory(page);
  await openTab(page, "Integrations");
  await hub(page).getByTestId("integrations-screen").waitFor();
  return hub(page);
}

/** The double's own bytes of a download, for comparing with what the Save dialog wrote. */
async function downloadAs(email: string, path: string): Promise<string> {
  const login = await fetch(DOUBLE_URL + "/auth/login", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ email, password: PASSWORD }),
  });
  const token = (await login.json()).tokens.accessToken as string;
  return (await fetch(DOUBLE_URL + path, { headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG } })).text();
}

test("staff imported from a CSV: warnings in the preview, then the failed row and the failed invite in the result", async () => {
  await control("POST", "/__control/hrms/import/fail-invite", { emails: ["ivo.bad@corvanta.test"] });
  const { page } = await signedIn();
  await openDirectory(page);
  await openTab(page, "Onboarding");
  await hub(page).getByRole("button", { name: "Import CSV" }).click();
  const dialog = page.getByRole("dialog", { name: "Import employees" });
  assert.equal(await dialog.getByRole("button", { name: "Import 0 employees" }).isDisabled(), true, "nothing to import before a file");
  const csv =
    "firstName,lastName,Work Email,Department,Employment Type,Gender\r\n" +
    "Lia,Moreau,LIA.MOREAU@corvanta.test,engineering,Full-Time,Female\r\n" +
    "Ivo,Bad,ivo.bad@corvanta.test,Narnia,Permanent,robot\r\n" +
    ",Solo,,,,\r\n";
  await dialog.getByTestId("import-file").setInputFiles({ name: "staff.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
  await dialog.getByText("3 employees ready to import.").waitFor();
  const warnings = dialog.getByTestId("import-warnings");
  for (const w of [
    'Row 3: unknown employment type "Permanent" — defaulted to full_time.',
    'Row 3: unknown gender "robot" — left blank.',
    'Row 3: department "Narnia" not found — left blank.',
    "Row 4: missing first or last name — this row will fail.",
  ])
    await warnings.getByText(w, { exact: true }).waitFor();
  await dialog.getByRole("row").filter({ hasText: "lia.moreau@corvanta.test" }).getByText("Engineering").waitFor();
  await dialog.getByText("Create login accounts and email credentials").click();
  await shots(page, "import-preview");
  await dialog.getByRole("button", { name: "Import 3 employees" }).click();
  await dialog.getByText("2 employees created, 1 invited.").waitFor();
  await dialog.getByTestId("import-failed").getByText("Row 4 (Solo) — firstName and lastName are required").waitFor();
  await dialog.getByTestId("import-invite-failed").getByText("Row 3 (Ivo Bad) — Mail delivery failed").waitFor();
  await shots(page, "import-result");
  await dialog.getByRole("button", { name: "Close" }).click();
  const staff = (await apiAs(HANA, "GET", "/hrms/employees?search=moreau")) as Array<{ employmentType: string; gender: string; userId: string | null }>;
  assert.deepEqual(
    staff.map((e) => [e.employmentType, e.gender, !!e.userId]),
    [["full_time", "female", true]],
  );
});

test("a migration of a CSV whose header quotes a comma: three modules mapped, previewed and run (the last a dry run), followed to the end with items and report", async () => {
  const { page } = await signedIn();
  const screen = await openIntegrations(page);
  await screen.getByText("No migrations yet.").waitFor();
  await screen.getByRole("button", { name: "New migration" }).click();
  const wizard = page.getByRole("dialog", { name: "New data migration" });
  await wizard.getByRole("button", { name: /^CSV file/ }).click();
  for (const m of ["Employees", "Departments", "Designations"]) await wizard.getByRole("checkbox", { name: m, exact: true }).check();
  const csv =
    '"Name, Full",Work Email,Emp. Code,Department,Designation\n' +
    '"Nia Oduya",NIA.ODUYA@corvanta.test,E-901,Engineering,Engineer\n' +
    '"Omar Haddad",omar.haddad@corvanta.test,E-902,Research,Researcher\n';
  // A file over the limit is refused at once, and Next stays off.
  await wizard.getByTestId("migration-file").setInputFiles({ name: "huge.csv", mimeType: "text/csv", buffer: Buffer.alloc(6 * 1024 * 1024, "a") });
  await wizard.getByRole("alert").getByText("Files are limited to 5 MB").waitFor();
  assert.equal(await wizard.getByRole("button", { name: "Next" }).isDisabled(), true);
  await wizard.getByTestId("migration-file").setInputFiles({ name: "people.csv", mimeType: "text/csv", buffer: Buffer.from(csv) });
  await wizard.getByRole("button", { name: "Replace: people.csv" }).waitFor();
  await wizard.getByRole("button", { name: "Next" }).click();
  const field = (column: string) => wizard.getByLabel(`Field for ${column}`);
  await wizard.getByText("Module 1 of 3: employees").waitFor();
  // One column, as the service reads it, with the suggestions beside it.
  assert.equal(await wizard.getByTestId("mapping-row").count(), 5);
  assert.equal(await field("Emp. Code").inputValue(), "employee_number");
  assert.equal(await field("Work Email").inputValue(), "work_email");
  await field("Name, Full").selectOption({ label: "Full Name (single column)" });
  await shots(page, "migration-mapping");

  const validateAndRun = async (created: number, run: string, question: string) => {
    await wizard.getByRole("button", { name: "Validate & preview" }).click();
    await wizard.getByText("Preview result — nothing has been written yet.").waitFor();
    await wizard.getByTestId("preview-tile").filter({ hasText: "created" }).getByText(String(created), { exact: true }).waitFor();
    await wizard.getByRole("button", { name: run }).click();
    const confirm = page.getByRole("dialog").filter({ hasText: question });
    await confirm.getByRole("button", { name: "Run" }).click();
  };
  // A refused job: the service's words under the step, the step and the mapping kept for another try.
  await double.fault({
    path: "/hrms/integrations/migrations",
    method: "POST",
    kind: "status",
    status: 503,
    times: 1,
    body: { message: "The migration queue is full" },
  });
  await wizard.getByRole("button", { name: "Validate & preview" }).click();
  await wizard.getByRole("alert").getByText("The migration queue is full").waitFor();
  assert.equal(await field("Name, Full").inputValue(), "full_name");
  await validateAndRun(2, "Confirm & run migration", "Apply this migration? 2 records will be created and 0 updated.");

  await wizard.getByText("Module 2 of 3: departments").waitFor();
  await field("Department").selectOption({ label: "Name / Title *" });
  await validateAndRun(1, "Confirm & run migration", "Apply this migration? 1 records will be created and 1 updated.");

  await wizard.getByText("Module 3 of 3: designations").waitFor();
  await wizard.getByRole("button", { name: "Back" }).click();
  assert.equal(await wizard.getByRole("checkbox", { name: "Employees", exact: true }).isDisabled(), true, "modules are locked once one ran");
  await wizard.getByText("Dry run — validate and report without writing anything").click();
  await wizard.getByRole("button", { name: "Next" }).click();
  await field("Designation").selectOption({ label: "Name / Title *" });
  await field("Department").selectOption({ label: "Department" });
  await validateAndRun(2, "Run dry run", "Run this validation now? No records will be written.");
  await wizard.waitFor({ state: "detached" });

  // The history polls until every job has finished.
  const jobs = screen.getByTestId("migration-job");
  await until("three finished jobs", async () => (await screen.locator('[data-testid="migration-job"][data-status="completed"]').count()) === 3, 20_000);
  await jobs
    .filter({ hasText: "CSV file → designations (dry run)" })
    .getByText(/Completed/)
    .waitFor();
  const employeesJob = jobs.filter({ hasText: "CSV file → employees" });
  await employeesJob.getByText("+2 · ~0 · !0 · ?0").waitFor();
  await employeesJob.getByRole("button", { name: "Items" }).click();
  const items = employeesJob.getByTestId("migration-items");
  await items.getByRole("button", { name: "applied" }).click();
  await items.getByTestId("migration-item").filter({ hasText: "nia.oduya@corvanta.test" }).waitFor();
  await items.getByRole("button", { name: "failed" }).click();
  await items.getByText("No items.").waitFor();
  await shots(page, "migration-history");
  const list = (await apiAs(HANA, "GET", "/hrms/integrations/migrations")) as Array<{ id: string; module: string }>;
  const id = list.find((j) => j.module === "employees")!.id;
  await employeesJob.getByRole("button", { name: "Report" }).click();
  const saved = join(saveDir, `migration-${id}-report.csv`);
  await toast(page, "Saved to " + saved).waitFor();
  assert.equal(readFileSync(saved, "utf8"), await downloadAs(HANA, `/hrms/integrations/migrations/${id}/report`));
  const people = (await apiAs(HANA, "GET", "/hrms/employees?search=oduya")) as Array<{
    firstName: string;
    lastName: string;
    workEmail: string;
    employeeNumber: string;
  }>;
  assert.deepEqual(
    people.map((e) => [e.firstName, e.lastName, e.workEmail, e.employeeNumber]),
    [["Nia", "Oduya", "nia.oduya@corvanta.test", "E-901"]],
  );

  // HR without the sensitive-export right: a mapped PAN is warned about and previews, and its real
  // run is refused with the service's words.
  const roles = (await apiAs(ADA, "GET", `/organisations/${ORG}/roles`)) as Array<{
    id: string;
    name: string;
    rolePermissions: Array<{ permissionId: string }>;
  }>;
  const hr = roles.find((r) => r.name === "HR Manager")!;
  const catalogue = (await apiAs(ADA, "GET", `/organisations/${ORG}/permissions`)) as Array<{ id: string }>;
  await apiAs(ADA, "PATCH", `/organisations/${ORG}/roles/${hr.id}`, {
    permissionIds: [
      ...hr.rolePermissions.map((p) => p.permissionId).filter((p) => p !== "hrms.*"),
      ...catalogue.map((p) => p.id).filter((p) => p.startsWith("hrms.") && p !== "hrms.migration.sensitive_export"),
    ],
  });
  await page.reload();
  await page.getByTestId("layout").waitFor({ timeout: 20_000 });
  const again = await openIntegrations(page);
  await again.getByRole("button", { name: "New migration" }).click();
  await wizard.getByRole("button", { name: /^CSV file/ }).click();
  await wizard.getByRole("checkbox", { name: "Employees", exact: true }).check();
  const pan = "First Name,Last Name,PAN\nPia,Pan,ABCDE1234F\n";
  await wizard.getByTestId("migration-file").setInputFiles({ name: "pan.csv", mimeType: "text/csv", buffer: Buffer.from(pan) });
  await wizard.getByRole("button", { name: "Next" }).click();
  await field("PAN").selectOption({ label: "PAN / Tax ID (sensitive)" });
  await wizard.getByText("Sensitive fields mapped (PAN / Tax ID) — preview works, but running the import needs the sensitive-export permission").waitFor();
  await wizard.getByRole("button", { name: "Validate & preview" }).click();
  await wizard
    .getByText("This job maps sensitive fields (PAN / Tax ID) — confirming needs the sensitive-export permission (hr_admin).", { exact: false })
    .waitFor();
  await shots(page, "migration-sensitive");
  await wizard.getByRole("button", { name: "Confirm & run migration" }).click();
  await page
    .getByRole("dialog")
    .filter({ hasText: "Apply this migration? 1 records will be created and 0 updated." })
    .getByRole("button", { name: "Run" })
    .click();
  await wizard.getByRole("alert").getByText("Confirming a job that maps sensitive fields requires the hrms.migration.sensitive_export permission").waitFor();
  await wizard.getByTestId("migration-preview").waitFor();
});

test("a provider connected with an API key, tested, synced and disconnected; OAuth consent handed to the browser and the failed return shown", async () => {
  // Its own app, on a home whose browser writes down the addresses it is handed.
  const links = homeRecordingLinks();
  const { page: app } = await launchApp({ home: links.home });
  await signIn(app, HANA);
  const screen = await openIntegrations(app);
  const keka = screen.locator('[data-testid="provider-card"][data-provider="keka"]');
  await keka.getByText("employees: api→rw").waitFor();
  await keka.getByRole("button", { name: "Connect" }).click();
  const connect = app.getByRole("dialog", { name: "Connect Keka" });
  await connect.getByLabel("Company domain / base URL").fill("https://acme.keka.com");
  await connect.getByLabel("API key").fill("kk-secret-123");
  assert.equal(await connect.getByLabel("API key").getAttribute("type"), "password");
  await connect.getByRole("button", { name: "Connect" }).click();
  await connect.waitFor({ state: "detached" });
  await keka.getByText("Account: https://acme.keka.com").waitFor();
  await keka.getByRole("button", { name: "Test" }).click();
  await keka.getByText("Connectivity test passed — connection verified.").waitFor();
  await keka.getByTestId("status-badge").filter({ hasText: "Connected" }).waitFor();
  await keka.getByRole("button", { name: "Sync" }).click();
  const sync = app.getByRole("dialog", { name: "Sync — Keka" });
  await sync.getByText("Disabled", { exact: true }).waitFor();
  await sync.getByRole("button", { name: "Enable inbound" }).click();
  await sync.getByText("Enabled · inbound · every 60m").waitFor();
  await shots(app, "integrations-sync");
  await sync.getByRole("button", { name: "Close" }).click();
  await keka.getByRole("button", { name: "Disconnect" }).click();
  await app
    .getByRole("dialog")
    .filter({ hasText: "Disconnect Keka? Credentials are deleted and sync is disabled." })
    .getByRole("button", { name: "Disconnect" })
    .click();
  await keka.getByRole("button", { name: "Connect" }).waitFor();

  const zoho = screen.locator('[data-testid="provider-card"][data-provider="zoho_people"]');
  await zoho.getByRole("button", { name: "Connect" }).click();
  const oauth = app.getByRole("dialog", { name: "Connect Zoho People" });
  await oauth.getByLabel("Zoho data centre").selectOption("accounts.zoho.eu");
  await oauth.getByRole("button", { name: "Open provider consent" }).click();
  await oauth.waitFor({ state: "detached" });
  const url = new URL(await until("the consent address in the browser", () => links.openedLinks()[0]));
  assert.equal(url.origin, DOUBLE_URL.replace("127.0.0.1", url.hostname));
  assert.equal(url.searchParams.get("accountsDomain"), "accounts.zoho.eu");
  assert.equal(url.searchParams.get("client"), "desktop");
  assert.equal(await openLink(links.home, "corvanta://hrms/integrations?status=error&reason=access_denied"), 0);
  await toast(app, "HRMS provider connect failed: access_denied.").waitFor();
  await app.locator('[data-testid="page"][data-view="settings"]').getByTestId("integrations-screen").waitFor();
  const requests = await until(
    "the connect call",
    async () => (await control("GET", "/__control/requests?path=" + encodeURIComponent("/hrms/integrations"))) as unknown[],
  );
  assert.equal(JSON.stringify(requests).includes("kk-secret-123"), false, "the key is in no logged request");
});

test("a migration rolled back, a sync conflict resolved and the employee export saved", async () => {
  // A migration run through the service, then rolled back from the history.
  const file = await control("POST", "/__control/files", {
    name: "one.csv",
    // One more row than the service's page of items.
    content: "First,Last\n" + Array.from({ length: 101 }, (_, i) => `Rita${i},Rollback\n`).join(""),
    mimeType: "text/csv",
    organisationId: ORG,
    userId: ((await apiAs(HANA, "GET", "/hrms/employees/me")) as { userId: string }).userId,
  });
  const mapping = [
    { sourceField: "First", targetField: "first_name" },
    { sourceField: "Last", targetField: "last_name" },
  ];
  const job = (await apiAs(HANA, "POST", "/hrms/integrations/migrations", {
    direction: "import",
    source: "csv",
    target: "corvanta",
    module: "employees",
    sourceFileId: file.id,
    mapping,
    dryRun: false,
  })) as { id: string };
  await apiAs(HANA, "POST", `/hrms/integrations/migrations/${job.id}/preview`);
  await apiAs(HANA, "POST", `/hrms/integrations/migrations/${job.id}/confirm`);
  const { page } = await signedIn();
  // The catalogue failing once: the screen says so and reads again on Retry.
  await double.fault({ path: "/hrms/integrations/catalog", method: "GET", kind: "status", status: 500, times: 1 });
  await openDirectory(page);
  await openTab(page, "Integrations");
  await hub(page).getByText("Couldn't load HRMS integrations").waitFor();
  await hub(page).getByRole("button", { name: "Retry" }).click();
  const screen = hub(page);
  await screen.getByTestId("integrations-screen").waitFor();
  await screen.getByText("Sync conflicts (2)").waitFor();
  const conflict = screen.getByTestId("sync-conflict").filter({ hasText: "employees · ZP-1042" });
  await conflict.getByRole("button", { name: "Keep local" }).click();
  await screen.getByText("Sync conflicts (1)").waitFor();
  await screen.getByTestId("sync-conflict").filter({ hasText: "employees · unknown record" }).waitFor();

  const row = screen.getByTestId("migration-job").filter({ hasText: "CSV file → employees" });
  await row.getByRole("button", { name: "Rollback" }).click({ timeout: 20_000 });
  await page
    .getByRole("dialog")
    .filter({ hasText: "Roll back this migration? 101 record(s) can be safely reversed; 0 need manual review. External provider data is never modified." })
    .getByRole("button", { name: "Roll back" })
    .click();
  await until("the record removed", async () => ((await apiAs(HANA, "GET", "/hrms/employees?search=rollback")) as unknown[]).length === 0);
  await row.getByRole("button", { name: "Items" }).click();
  await row.getByTestId("migration-item").filter({ hasText: "rolled_back" }).first().waitFor();
  await until("a page of items", async () => (await row.getByTestId("migration-item").count()) === 100);
  await row.getByRole("button", { name: "Load more" }).click();
  await until("every item", async () => (await row.getByTestId("migration-item").count()) === 101);
  await row.getByRole("button", { name: "Load more" }).waitFor({ state: "detached" });
  await shots(page, "integrations-screen");

  await screen.getByRole("button", { name: "Export employees" }).click();
  const saved = join(saveDir, "employees-export.csv");
  await toast(page, "Saved to " + saved).waitFor();
  assert.equal(readFileSync(saved, "utf8"), await downloadAs(HANA, "/hrms/integrations/migrations/export/employees?format=csv"));
});
