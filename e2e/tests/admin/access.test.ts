// Who sees what, and the members table as a user takes it away: an HR-only member gets exactly
// the sections HR grants; the administrator's export equals the expected bytes with a formula
// cell guarded, and the table keeps its gaps in a 1280 × 800 window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { useServiceDouble } from "../../lib/double.js";
import { atSize, cellsTooClose } from "../../lib/layout.js";
import { useSignedInApp } from "../../lib/shared.js";
import { signIn } from "../../lib/signin.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
import { ADA, openSection, ORG } from "./support.js";

useServiceDouble();
const saveDir = mkdtempSync(join(tmpdir(), "corvanta-admin-")) + "/";
const signedIn = useSignedInApp(ADA, { env: { CORVANTA_TEST_SAVE_PATH: saveDir } });

test("an HR-only member sees exactly the sections HR grants", async () => {
  const hana = await launchApp();
  await signIn(hana.page, "hana@corvanta.test");
  await openSection(hana.page, "Overview");
  const menu = hana.page.getByRole("navigation", { name: "Administration sections" });
  assert.deepEqual(await menu.getByRole("button").allTextContents(), ["Overview", "People", "HRMS", "AI", "Analytics"]);
  assert.deepEqual(await menu.getByRole("heading").allTextContents(), ["Workspace", "People Ops", "Intelligence"]);
  await hana.close();
});

type MemberRecord = { user: { email: string; firstName: string; lastName: string } | null; role: { name: string } | null };

test("the members table exports its shown columns with a formula cell guarded, and keeps its gaps at 1280 × 800", async () => {
  const roles: Array<{ id: string; name: string }> = await apiAs(ADA, "GET", `/organisations/${ORG}/roles`);
  await apiAs(ADA, "POST", `/organisations/${ORG}/members/invite`, {
    email: "formula@corvanta.test",
    roleId: roles.find((r) => r.name === "Member")!.id,
    firstName: '=HYPERLINK("x","y")',
    lastName: "Lee",
  });
  const { page } = await signedIn();
  await openSection(page, "People");
  const table = page.getByTestId("table-members");
  // The seeded organisation fills the first page of 10: the newest member is on the second.
  await table.getByLabel("Rows per page").selectOption("25");
  await table.getByTestId("table-row").filter({ hasText: "formula@corvanta.test" }).waitFor();

  await table.getByRole("button", { name: "Columns" }).click();
  await table.getByRole("group", { name: "Columns" }).getByLabel("Joined").uncheck();
  await table.getByRole("button", { name: "Columns" }).click();
  await table.getByRole("columnheader", { name: "Joined" }).waitFor({ state: "detached" });
  await table.getByRole("button", { name: "Export" }).click();
  const file = join(saveDir, "members.csv");
  await until("the saved export", () => existsSync(file) && readFileSync(file, "utf8").length > 0);

  const members: MemberRecord[] = await apiAs(ADA, "GET", `/organisations/${ORG}/members`);
  const cell = (s: string) => (/[",\n\r]/.test(s) ? `"${s.replace(/"/g, '""')}"` : s);
  const guard = (s: string) => (/^[=@+\-\t\r]/.test(s) ? "'" + s : s);
  const want = [
    "Member,Email,Role",
    ...members.map((m) => [guard(`${m.user!.firstName} ${m.user!.lastName}`.trim()), m.user!.email, m.role!.name.replace(/_/g, " ")].map(cell).join(",")),
  ].join("\n");
  assert.equal(readFileSync(file, "utf8"), want);
  assert.ok(want.includes('"\'=HYPERLINK(""x"",""y"") Lee"'), "the formula cell is guarded and quoted");

  await atSize(page, 1280, 800, async () => {
    await table.locator("tbody tr").first().waitFor();
    assert.deepEqual(await cellsTooClose(table.locator("table"), "tbody tr"), []);
  });
});
