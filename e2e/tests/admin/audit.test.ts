// The audit log over 120 seeded admin actions: a filter that narrows on the service, "Older" to the
// last page and "Newer" back, and the page exported as CSV.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { ADA, openSection, ORG, shots } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-admin-audit-")) + "/";
const signedIn = useSignedInApp(ADA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });

test("admin actions: a filter, Older to the last page and back, an export", async () => {
  await double.seedAdminActions(120, ORG);
  const { page } = await signedIn();
  await openSection(page, "Audit Logs");
  const card = page.getByTestId("audit-card");
  await card.getByRole("tab", { name: "Workspace events" }).waitFor();
  await card.getByRole("tab", { name: "Admin actions" }).click();
  const pager = card.getByTestId("audit-pager");
  const table = card.getByTestId("table-admin-audit-logs");
  await pager.getByText("Showing 50 records (offset 0)").waitFor();
  const older = pager.getByRole("button", { name: "Older" });
  const newer = pager.getByRole("button", { name: "Newer" });
  assert.equal(await newer.isDisabled(), true);

  await older.click();
  await pager.getByText("Showing 50 records (offset 50)").waitFor();
  await older.click();
  // 120 seeded plus whatever the sign-in recorded: the last page is short and ends the paging.
  await pager.getByText(/^Showing \d+ records \(offset 100\)$/).waitFor();
  assert.equal(await older.isDisabled(), true, "a short page disables Older");
  await shots(page, "audit");
  await newer.click();
  await pager.getByText("Showing 50 records (offset 50)").waitFor();

  // A filter goes to the service and starts again at the first page.
  await card.getByLabel("Action area").selectOption("role");
  await until("the filtered page asked for", async () =>
    ((await double.requests(`/organisations/${ORG}/audit-logs`)) as unknown as Array<{ query: string }>).some(
      (r) => r.query.includes("action=role") && r.query.includes("skip=0"),
    ),
  );
  // One seeded action in eight is a role change.
  await pager.getByText("Showing 15 records (offset 0)").waitFor();
  const shown = await table.getByTestId("table-row").count();
  assert.equal(shown, 10, "the table's first page of ten");
  for (const text of await table.locator("tbody tr td:nth-child(3)").allTextContents()) assert.match(text, /^role /);

  await table.getByRole("button", { name: "Export" }).click();
  const file = join(saveDir, "admin-audit-logs.csv");
  await until("the saved export", () => existsSync(file) && readFileSync(file, "utf8").length > 0);
  const lines = readFileSync(file, "utf8").split("\n");
  assert.equal(lines[0], "Time,Admin,Action,Target,IP,Client");
  assert.equal(lines.length - 1, 15, "the export holds every row of the page");
});
