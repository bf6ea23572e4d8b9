// Company policies in the real app: an employee reads a policy in the window's PDF viewer, acknowledges
// it, has an infected signature image refused, signs with a drawn signature and saves the signed PDF;
// HR reminds, reads the signed row's transaction ID and saves both CSV exports; HR writes a policy in
// the editor with rich formatting and a pasted colour, and publishes it to two employees through a
// failed assignment and its retry.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs } from "../projects/support.js";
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
  const box = (await pad.boundingBox())!;
  await page.mouse.move(box.x + 20, box.y + box.height / 2);
  await page.mouse.down();
  for (let i = 1; i <= 12; i++) await page.mouse.move(box.x + 20 + i * 25, box.y + box.height / 2 + (i % 2 ? -20 : 20));
  await page.mouse.up();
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
  await ws.getByTestId("policy-row").filter({ hasText: "Remote Work Policy" }).getByRole("button", { name: "Remote Work Policy" }).click();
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

test("HR writes a policy with a heading, bold, a colour, a list, a table, a link and a pasted rgb() colour; the stored body is the restricted markup; a failed assignment's retry leaves one policy published to two employees", async () => {
  const { page } = await asHana();
  await page.getByRole("button", { name: "Policies", exact: true }).first().click({ timeout: 20_000 });
  const ws = view(page, "policies");
  await ws.getByRole("button", { name: "Create Policy" }).click();
  const form = ws.getByTestId("policy-form");
  await form.getByPlaceholder("e.g. Code of Conduct and Ethics Policy").fill("Travel Safety Policy");
  await form.getByTestId("letterhead").getByText("Travel Safety Policy").waitFor();

  const editor = form.getByRole("textbox", { name: "Policy Content" });
  await editor.click();
  await form.getByRole("combobox", { name: "Paragraph style" }).selectOption({ label: "Section heading" });
  await page.keyboard.type("Purpose");
  await page.keyboard.press("Enter");
  await form.getByRole("button", { name: "Bold" }).click();
  await page.keyboard.type("Always");
  await form.getByRole("button", { name: "Bold" }).click();
  await page.keyboard.type(" book through the portal. ");
  await form.getByRole("button", { name: "Text color #b91c1c" }).click();
  await page.keyboard.type("Never share tickets.");
  await page.keyboard.press("Enter");
  await form.getByRole("button", { name: "Bullet list" }).click();
  await page.keyboard.type("Carry your ID");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await form.getByRole("button", { name: "Insert link" }).click();
  const linkPrompt = page.getByRole("dialog", { name: "Insert link" });
  await linkPrompt.getByLabel("Link address").fill("corvanta.test/travel");
  await linkPrompt.getByRole("button", { name: "Insert link" }).click();
  await page.keyboard.type("Travel desk");
  await form.getByRole("button", { name: "Insert table" }).click();
  // A paste from another program: its colour arrives as rgb().
  await editor.evaluate((el) => {
    const data = new DataTransfer();
    data.setData("text/html", '<p><span style="color: rgb(21, 128, 61)">Green note</span> and <a href="javascript:alert(1)">a bad link</a></p>');
    data.setData("text/plain", "Green note and a bad link");
    el.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await form
    .getByTestId("word-count")
    .filter({ hasText: /Word count: [1-9]/ })
    .waitFor();
  await shots(page, "policy-editor");

  await form.getByLabel("Category").fill("Travel");
  await form.getByLabel("Audience").selectOption({ label: "Selected employees" });
  const picker = form.getByTestId("employee-picker");
  await picker.getByRole("checkbox", { name: /Sam Ortiz/ }).check();
  await picker.getByRole("checkbox", { name: /Lena Vogel/ }).check();
  await picker.getByText("2 selected").waitFor();
  await form.getByLabel("Signature Due Date").fill("2030-06-30");

  await double.fault({ path: "/hrms/policies/*", method: "POST", kind: "status", status: 503, body: { message: "Assignments are paused" }, times: 1 });
  await form.getByRole("button", { name: "Publish & Assign" }).click();
  await form.getByRole("alert").waitFor();
  await form.getByRole("button", { name: "Publish & Assign" }).click();
  await page.getByText("Policy published and assigned.").waitFor();

  const creates = (await double.requests("/hrms/policies")).filter((r) => r.method === "POST");
  assert.equal(creates.length, 1);
  const policies = (await apiAs(HANA, "GET", "/hrms/policies")) as Array<{ title: string; status: string; versions: Array<{ body: string }> }>;
  const mine = policies.filter((p) => p.title === "Travel Safety Policy");
  assert.equal(mine.length, 1);
  assert.equal(mine[0]!.status, "published");
  const stored = mine[0]!.versions[0]!.body;
  for (const part of [
    "<h2>Purpose</h2>",
    "<b>Always</b>",
    '<font color="#b91c1c">Never share tickets.</font>',
    '<a href="https://corvanta.test/travel">Travel desk</a>',
    "<table><tr><th>Column 1</th>",
    '<font color="#15803d">Green note</font>',
  ])
    assert.ok(stored.includes(part), `${part} in ${stored}`);
  // The red typed before Enter carries over into the list, as a word processor does.
  assert.match(stored, /<ul><li>(<font color="#b91c1c">)?Carry your ID(<\/font>)?<\/li><\/ul>/);
  assert.doesNotMatch(stored, /javascript|style=|rgb\(|<span|<strong/);
  const row = ws.getByTestId("policy-row").filter({ hasText: "Travel Safety Policy" });
  await row.getByText("2 Employee(s)").waitFor();
  await row.getByText("Published").waitFor();
  await row.getByRole("button", { name: "Travel Safety Policy" }).click();
  const body = ws.getByTestId("policy-detail").getByTestId("policy-body");
  await body.getByRole("heading", { name: "Purpose" }).waitFor();
  await body.locator("strong", { hasText: "Always" }).waitFor();
  await body.getByRole("link", { name: "Travel desk" }).waitFor();
  await body.getByText("a bad link").waitFor();
  assert.equal(await body.getByRole("link", { name: "a bad link" }).count(), 0);
  assert.equal(await body.locator("table").count(), 1);
  assert.equal(await body.getByText("Green note").evaluate((el) => getComputedStyle(el).color), "rgb(21, 128, 61)");
});
