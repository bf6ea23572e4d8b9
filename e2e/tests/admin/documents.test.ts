// A member's HR document opens inside the app's own preview, or is saved, never in a window of the
// app's origin: the seeded SVG badge carries a script that would set a flag if it ever ran.
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp } from "../../lib/app.js";
import { DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { PASSWORD, signIn } from "../../lib/signin.js";
import { apiAs } from "../projects/support.js";
import { ADA, ORG } from "./support.js";

useServiceDouble();

test("Milo's SVG badge opens in the preview or is saved byte for byte, and its script never runs", async () => {
  const docs: Array<{ name: string; fileId: string }> = await apiAs(ADA, "GET", "/hrms/documents?employeeId=e-member");
  const badge = docs.find((d) => d.name === "ID badge.svg")!;
  const dir = mkdtempSync(join(tmpdir(), "hrdoc-"));
  const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: dir + "/" } });
  const { page } = app;
  await signIn(page, ADA);
  await page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Users", exact: true }).first().click();
  const view = page.getByTestId("members-page");
  await view.getByLabel("Rows per page").selectOption("50");
  await view.getByTestId("member-row").filter({ hasText: "Milo Fischer" }).click();
  const panel = view.getByTestId("member-detail");
  await panel.getByRole("tab", { name: "Documents" }).click();
  await panel.getByTestId("member-documents").getByRole("listitem").filter({ hasText: "ID badge.svg" }).getByRole("button", { name: "Open" }).click();

  const preview = page.getByTestId("preview-dialog");
  const saved = page.getByText(/^Saved to /);
  await preview.or(saved).first().waitFor();
  if (await saved.isVisible()) {
    const login = await fetch(DOUBLE_URL + "/auth/login", {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ email: ADA, password: PASSWORD }),
    });
    const token = (await login.json()).tokens.accessToken as string;
    const stored = await fetch(`${DOUBLE_URL}/files/${badge.fileId}/download?stream=true`, {
      headers: { authorization: `Bearer ${token}`, "x-organisation-id": ORG },
    });
    const want = Buffer.from(await stored.arrayBuffer());
    const [name] = readdirSync(dir);
    assert.ok(name, "a file was saved");
    assert.ok(readFileSync(join(dir, name!)).equals(want), "the saved bytes are the stored file's");
  } else {
    await preview.locator("img").first().waitFor();
  }
  assert.equal(await page.evaluate(() => (window as unknown as { __corvantaSvgRan?: boolean }).__corvantaSvgRan), undefined);
  assert.equal(app.browser.contexts().flatMap((c) => c.pages()).length, 1, "no new window");
  await app.close();
});
