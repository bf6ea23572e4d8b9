// Company policies in the real app: an employee reads a policy in the window's PDF viewer (full screen
// and back with Escape), acknowledges
// it, has an infected signature image refused, signs with a drawn signature and saves the signed PDF;
// HR reminds, reads the signed row's transaction ID and saves both CSV exports.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const SAM = "sam@corvanta.test";
const samDir = mkdtempSync(join(tmpdir(), "policy-sam-"));
const hanaDir = mkdtempSync(join(tmpdir(), "policy-hana-"));
const asSam = useSignedInApp(SAM, { env: { CORVANTA_TEST_SAVE_PATH: samDir + "/" } });
const asHana = useSignedInApp(HANA, { env: { CORVANTA_TEST_SAVE_PATH: hanaDir + "/" } });

const view = (page: Page, key: string) => page.locator(`[data-testid="page"][data-view="${key}"]`);

async function drawSignature(page: Page) {
  const pad = page.getByTestId("signature-pad");
  // The pad sits below the PDF, whose pages may still be growing: bring it into view first, or the
  // pointer lands outside the window and draws nothing.
  await pad.scrollIntoViewIfNeeded();
  const box = (await pad.boundingBox())!;
  await page.mouse.move(box.x + 20, box.y + box.height / 2);
  await page.mouse.down();
  for (let i = 1; i <= 12; i++) await page.mouse.move(box.x + 20 + i * 25, box.y + box.height / 2 + (i % 2 ? -20 : 20));
  await page.mouse.up();
  await page.getByText("Draw your signature here").waitFor({ state: "detached" });
}

test("an employee reviews, acknowledges and signs a policy: views recorded, pages drawn, an infected image refused, a drawn signature signed and the signed PDF saved; HR reminds and exports", async () => {
  const made = await control("POST", "/__control/hrms/policies", {
    emails: [SAM, "lena@corvanta.test"],
    title: "Remote Work Policy",
    body: "<h2>Scope</h2><p>Work from anywhere <b>safely</b>.</p>",
    dueInDays: 10,
  });
  const mine = made.assignments.find((a: { employee: { firstName: string } }) => a.employee.firstName === "Sam");
  const { page } = await asSam();
  await page.getByRole("button", { name: "Company Policy", exact: true }).first().click({ timeout: 20_000 });
  const cp = view(page, "company-policy");
  await cp.getByText("Action Required: 1 policy awaits your signature").waitFor({ timeout: 20_000 });
  const row = cp.getByTestId("policy-assignment").filter({ hasText: "Remote Work Policy" });
  // Ten days on the organisation's calendar: nine to eleven on the reader's, by the hour.
  await row.getByText(/^(9|10|11) days$/).waitFor();
  await row.getByRole("button", { name: "Review & Sign" }).click();

  const detail = cp.getByTestId("policy-assignment-detail");
  await until("the view recorded", async () => (await double.requests(`/hrms/policies/assignments/${mine.id}/view`)).some((r) => r.status === 200));
  await detail.getByText("You opened and viewed the policy.", { exact: false }).waitFor();
  await detail
    .getByTestId("pdf-page")
    .filter({ hasText: /^1 \/ \d+$/ })
    .waitFor({ timeout: 20_000 });
  await detail.getByRole("region", { name: "Page 1 text" }).filter({ hasText: "Scope" }).waitFor({ state: "attached" });
  await detail.getByRole("button", { name: "Zoom in" }).click();
  await detail.getByTestId("pdf-zoom").filter({ hasText: "125%" }).waitFor();
  await detail.getByRole("button", { name: "Rotate pages" }).click();
  await detail.locator('[data-testid="pdf-rotate"][data-rotation="90"]').waitFor();
  await detail.getByRole("button", { name: "Expand document" }).click();
  const full = page.getByRole("dialog", { name: "Remote Work Policy" });
  await full
    .getByTestId("pdf-page")
    .filter({ hasText: /^1 \/ \d+$/ })
    .waitFor();
  await page.keyboard.press("Escape");
  await full.waitFor({ state: "detached" });
  await detail
    .getByTestId("deadline-line")
    .filter({ hasText: /^(9|10|11) days remaining$/ })
    .waitFor();

  const ackText = /I have read, understood and agree to comply with Remote Work Policy \(v1\)\./;
  // The box is ticked once the service has recorded the acknowledgement.
  await detail.getByRole("checkbox", { name: ackText }).click();
  await detail.getByRole("checkbox", { name: ackText, checked: true }).waitFor();
  await until("the acknowledgement recorded", async () =>
    (await double.requests(`/hrms/policies/assignments/${mine.id}/acknowledge`)).some((r) => r.status === 200),
  );
  await shots(page, "policy-sign");

  await control("POST", "/__control/files/scan", { result: "infected" });
  await drawSignature(page);
  const submit = detail.getByRole("button", { name: "Sign & Submit" });
  await submit.click();
  await detail
    .getByRole("alert")
    .filter({ hasText: "A clean malware scan is required for image signatures. You can use a typed signature instead." })
    .waitFor({ timeout: 20_000 });

  // A new drawing is a new image: it is uploaded again, scanned clean and signed.
  await detail.getByRole("button", { name: "Clear" }).click();
  await drawSignature(page);
  await submit.click();
  await cp.getByText("You're all up to date").waitFor({ timeout: 20_000 });
  const signs = await double.requests(`/hrms/policies/assignments/${mine.id}/sign`);
  assert.deepEqual(
    signs.map((r) => r.status),
    [200],
  );
  await row.getByText("Signed", { exact: true }).waitFor();
  await row.getByRole("button", { name: "View Signed Document" }).click();
  await detail.getByText("Signed & Completed").waitFor();
  await detail
    .getByTestId("pdf-page")
    .filter({ hasText: /^1 \/ \d+$/ })
    .waitFor({ timeout: 20_000 });
  await detail.getByRole("button", { name: "Download signed PDF" }).click();
  await until("the signed PDF saved", () => readdirSync(samDir).includes(`signed-company-policy-${mine.id}.pdf`));
  assert.equal(
    readFileSync(join(samDir, `signed-company-policy-${mine.id}.pdf`))
      .subarray(0, 4)
      .toString(),
    "%PDF",
  );

  // HR: a reminder to the one still open, the signed row's transaction ID, both CSV files.
  const hr = (await asHana()).page;
  await hr.getByRole("button", { name: "Policies", exact: true }).first().click({ timeout: 20_000 });
  const ws = view(hr, "policies");
  await ws.getByTestId("policy-row").filter({ hasText: "Remote Work Policy" }).getByRole("button", { name: "Remote Work Policy", exact: true }).click();
  const pd = ws.getByTestId("policy-detail");
  await pd.getByRole("tab", { name: "Pending (1)" }).click();
  await pd.getByTestId("assignment-row").filter({ hasText: "Lena Vogel" }).getByRole("button", { name: "Remind" }).click();
  await hr.getByText(/^Reminder sent to .+\.$/).waitFor();
  await pd.getByRole("tab", { name: "Reminders" }).click();
  await pd.getByTestId("reminder-row").filter({ hasText: "just now" }).waitFor();
  await pd.getByRole("tab", { name: "Signed by Employee (1)" }).click();
  await pd
    .getByTestId("transaction-id")
    .filter({ hasText: /^POL-SGN-\d{8}-[0-9A-F]{4}$/ })
    .waitFor();
  await pd.getByRole("button", { name: "More" }).click();
  await hr.getByRole("menuitem", { name: "Export assignments CSV" }).click();
  await until("the assignments CSV saved", () => readdirSync(hanaDir).includes("Remote_Work_Policy_assignments.csv"));
  const csv = readFileSync(join(hanaDir, "Remote_Work_Policy_assignments.csv"), "utf8");
  assert.match(csv, /^"Employee","Employee ID","Department","Status","Assigned","Due","Signed At","Transaction ID"\r\n/);
  assert.match(csv, /"signed",.*"POL-SGN-\d{8}-[0-9A-F]{4}"/);
  await pd.getByRole("button", { name: "Back to policies" }).click();
  await ws.getByRole("checkbox", { name: "Select Remote Work Policy" }).check();
  await ws.getByRole("button", { name: "Export CSV" }).click();
  await until("the policies CSV saved", () => readdirSync(hanaDir).includes("policies-export.csv"));
  assert.match(
    readFileSync(join(hanaDir, "policies-export.csv"), "utf8"),
    /\r\n"Remote Work Policy","Compliance","v1.0","Selected","Published",.*,"2","1","50"/,
  );
  await shots(hr, "policy-workspace");
});
