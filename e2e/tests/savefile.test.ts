// Saving and downloading through the host's Save dialog, answered by the test mode's seam
// (CORVANTA_TEST_SAVE_PATH: a folder ending in "/" takes the suggested name, "cancel" cancels).
import { test } from "node:test";
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchApp, type RunningApp } from "../lib/app.js";
import { double, DOUBLE_URL, useServiceDouble } from "../lib/double.js";
import { fillSignIn, signIn } from "../lib/signin.js";

let app: RunningApp | undefined;
useServiceDouble();

// The part of the page's test hooks (window.__corvantaTest) used here.
type Hooks = {
  __corvantaTest: {
    saveFile(blob: Blob, fileName: string): Promise<string | null>;
    downloadStoredFile(fileId: string, fileName: string): Promise<string | null>;
  };
};

async function storedFile(email: string, name: string, content: string): Promise<string> {
  const user = await double.user(email);
  const res = await fetch(DOUBLE_URL + "/__control/files", {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ userId: user.id, name, content }),
  });
  return (await res.json()).id;
}

test("recovery codes and a stored file land where the Save dialog points", async () => {
  const dir = mkdtempSync(join(tmpdir(), "corvanta-save-")) + "/";
  app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: dir } });
  const page = app.page;

  // The enrolment's Download button saves the codes through save_blob.
  await fillSignIn(page, "enzo@corvanta.test");
  await page.getByRole("button", { name: "Set up authenticator" }).click();
  await page.getByAltText("Authenticator QR code").waitFor();
  await page.getByLabel("6-digit authenticator code").fill(await double.totp("enzo@corvanta.test"));
  await page.getByRole("button", { name: "Verify and sign in" }).click();
  await page.getByTestId("recovery-codes").locator("li").first().waitFor();
  const codes = await page.getByTestId("recovery-codes").locator("li").allTextContents();
  await page.getByRole("button", { name: "Download" }).click();
  const codesPath = dir + "corvanta-recovery-codes.txt";
  await page
    .getByRole("status")
    .filter({ hasText: "Saved to " + codesPath })
    .waitFor({ timeout: 10_000 });
  assert.equal(readFileSync(codesPath, "utf8"), "Corvanta recovery codes\n\n" + codes.map((c) => c.trim()).join("\n") + "\n");
  await page.getByRole("button", { name: "I saved my recovery codes" }).click();
  await page.getByTestId("layout").waitFor();

  // A stored file streams through download_file under a name with spaces and non-ASCII letters.
  const name = "Q3 report – final.txt";
  const content = "quarter three\n".repeat(5000);
  const id = await storedFile("enzo@corvanta.test", name, content);
  const saved = await page.evaluate(([id, name]) => (window as unknown as Hooks).__corvantaTest.downloadStoredFile(id, name), [id, name]);
  assert.equal(saved, dir + name);
  assert.equal(readFileSync(dir + name, "utf8"), content);
  assert.deepEqual(readdirSync(dir).sort(), ["Q3 report – final.txt", "corvanta-recovery-codes.txt"], "no partial files are left behind");
});

test("a cancelled Save dialog writes nothing and shows no error", async () => {
  app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: "cancel" } });
  await signIn(app.page, "ada@corvanta.test");
  const id = await storedFile("ada@corvanta.test", "notes.txt", "hello");
  const results = await app.page.evaluate(async (id) => {
    const hooks = (window as unknown as Hooks).__corvantaTest;
    return [await hooks.saveFile(new Blob(["x"]), "x.txt"), await hooks.downloadStoredFile(id, "notes.txt")];
  }, id);
  assert.deepEqual(results, [null, null]);
  assert.equal(await app.page.getByRole("alert").count(), 0);
  assert.equal(await app.page.getByRole("status").filter({ hasText: "Saved to" }).count(), 0);
});
