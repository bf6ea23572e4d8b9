// HR writes a policy in the window's editor (heading, bold, a list, a link, a colour on a selection, a
// paste coloured with rgb() carrying a script link, a table), publishes it to two employees through a
// failed assignment and its retry, then writes a second version in the same editor.
import { test } from "node:test";
import assert from "node:assert/strict";
import type { Page } from "playwright-core";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { HANA, shots } from "./support.js";

useServiceDouble();
const asHana = useSignedInApp(HANA);

const view = (page: Page, key: string) => page.locator(`[data-testid="page"][data-view="${key}"]`);

interface StoredPolicy {
  id: string;
  title: string;
  status: string;
  bodies: string[];
  assigned: number;
}
const stored = async (title: string): Promise<StoredPolicy[]> =>
  ((await control("GET", "/__control/hrms/policies")) as StoredPolicy[]).filter((p) => p.title === title);

test("HR writes a formatted policy with a pasted colour, publishes it to two employees through a failed assignment and its retry, and saves a second version", async () => {
  const { page } = await asHana();
  await page.getByRole("button", { name: "Policies", exact: true }).first().click({ timeout: 20_000 });
  const ws = view(page, "policies");
  await ws.getByRole("button", { name: "Create Policy" }).click();
  await ws.getByPlaceholder("e.g. Code of Conduct and Ethics Policy").fill("Data Handling Policy");
  await ws.getByTestId("letterhead").getByText("Data Handling Policy").waitFor();

  const content = ws.getByRole("textbox", { name: "Policy Content" });
  const key = page.keyboard;
  await content.click();
  await ws.getByRole("combobox", { name: "Paragraph style" }).selectOption("2");
  await key.type("Purpose");
  await key.press("Enter");
  await ws.getByRole("button", { name: "Bold" }).click();
  await key.type("Always");
  await ws.getByRole("button", { name: "Bold" }).click();
  await key.type(" lock your screen.");
  await key.press("Enter");
  await ws.getByRole("button", { name: "Bullet list" }).click();
  await key.type("First item");
  await key.press("Enter");
  await key.type("Second item");
  await key.press("Enter");
  await key.press("Enter");
  await key.type("Read the handbook");
  for (let i = 0; i < "handbook".length; i++) await key.press("Shift+ArrowLeft");
  await ws.getByRole("button", { name: "Insert link" }).click();
  const ask = page.getByRole("dialog", { name: "Insert link" });
  await ask.getByLabel("Link address").fill("handbook.example.com");
  await ask.getByRole("button", { name: "Insert link" }).click();
  await ask.waitFor({ state: "detached" });
  await content.locator('a[href="https://handbook.example.com"]').waitFor();
  await content.click();
  await key.press("Control+End");
  await key.press("Enter");
  await key.type("Never share passwords.");
  await key.press("Shift+Home");
  await ws.getByRole("button", { name: "Text color #b91c1c" }).click();
  await content.locator('[data-color="#b91c1c"]').filter({ hasText: "Never share passwords." }).waitFor();
  await key.press("End");
  await key.press("Enter");
  await content.evaluate((el) => {
    const data = new DataTransfer();
    data.setData("text/html", '<p><span style="color: rgb(21, 128, 61)">Green note</span> and <a href="javascript:alert(1)">a trap</a></p>');
    data.setData("text/plain", "Green note and a trap");
    el.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  });
  await content.locator('[data-color="#15803d"]').filter({ hasText: "Green note" }).waitFor();
  await ws.getByRole("button", { name: "Insert table" }).click();
  await content.locator("th").filter({ hasText: "Column 3" }).waitFor();
  await ws
    .getByTestId("word-count")
    .filter({ hasText: /^Word count: \d+$/ })
    .waitFor();
  await shots(page, "policy-editor");

  await ws.getByLabel("Category").fill("Security");
  await ws.getByLabel("Audience").selectOption("assigned");
  for (const name of ["Sam", "Lena"]) {
    await ws.getByLabel("Search employees").fill(name);
    await ws.getByTestId("employee-picker").getByRole("checkbox").first().check();
  }
  await ws.getByTestId("employee-picker").getByText("2 selected").waitFor();
  await ws.getByLabel("Signature Due Date").fill("2031-01-31");

  // The assignment fails once: the retry assigns and publishes the policy already made, not a second one.
  await double.fault({ path: "/hrms/policies/*", method: "POST", kind: "status", status: 503, body: { message: "Assignments are paused" }, times: 1 });
  await ws.getByRole("button", { name: "Publish & Assign" }).click();
  await ws.getByRole("alert").filter({ hasText: "Assignments are paused" }).waitFor({ timeout: 20_000 });
  await ws.getByRole("button", { name: "Publish & Assign" }).click();
  await page.getByText("Policy published and assigned.").waitFor({ timeout: 20_000 });
  const creates = await double.requests("/hrms/policies");
  assert.deepEqual(
    creates.filter((r) => r.method === "POST").map((r) => r.status),
    [201],
  );
  const [made, ...others] = await stored("Data Handling Policy");
  assert.deepEqual(others, []);
  assert.equal(made.status, "published");
  assert.equal(made.assigned, 2);
  const body = made.bodies[0];
  for (const part of [
    /^<h2>Purpose<\/h2><p><b>Always<\/b> lock your screen\.<\/p>/,
    /<ul><li>First item<\/li><li>Second item<\/li><\/ul>/,
    /<p>Read the <a href="https:\/\/handbook\.example\.com">handbook<\/a><\/p>/,
    /<p><font color="#b91c1c">Never share passwords\.<\/font><\/p>/,
    /<p><font color="#15803d">Green note<\/font> and a trap<\/p>/,
    /<table><tr><th>Column 1<\/th><th>Column 2<\/th><th>Column 3<\/th><\/tr><tr><td><\/td><td><\/td><td><\/td><\/tr><tr><td><\/td><td><\/td><td><\/td><\/tr><\/table>/,
  ])
    assert.match(body, part);
  assert.doesNotMatch(body, /span|data-|javascript|rgb/);

  // A second version starts from the first in the same editor and returns the policy to review.
  await ws.getByTestId("policy-row").filter({ hasText: "Data Handling Policy" }).getByRole("button", { name: "Data Handling Policy", exact: true }).click();
  await ws.getByTestId("policy-detail").getByRole("button", { name: "Edit", exact: true }).click();
  const edit = page.getByRole("dialog", { name: "Edit policy — creates version 2.0 and returns it to review" });
  const updated = edit.getByRole("textbox", { name: "Updated policy body" });
  await updated.locator('[data-color="#15803d"]').filter({ hasText: "Green note" }).waitFor();
  await updated.click();
  await key.press("Control+End");
  await key.press("Enter");
  await key.type("Breaches are reported within 5 < 7 days.");
  await shots(page, "policy-version");
  await edit.getByRole("button", { name: "Save v2.0" }).click();
  await page.getByText("New version saved — policy returned to review.").waitFor();
  await until("the second version stored", async () => (await stored("Data Handling Policy"))[0]?.bodies.length === 2);
  const [again] = await stored("Data Handling Policy");
  assert.equal(again.status, "review");
  assert.match(again.bodies[1], /^<h2>Purpose<\/h2>.*<font color="#15803d">Green note<\/font>.*<p>Breaches are reported within 5 &lt; 7 days\.<\/p>$/s);
});
