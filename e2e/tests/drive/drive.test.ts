// The drive page in the real app against the double: browsing, folders, uploads (progress, cancel,
// retry, the limit, folder trees), sharing, versions, comments, trash and the host's Save dialog.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { double, DOUBLE_URL, useServiceDouble } from "../../lib/double.js";
import { atSize } from "../../lib/layout.js";
import { controlDrive, item, menuAction, openDrive, storeFile, toastWith } from "./helpers.js";

useServiceDouble();

const uploadsOf = async () => (await double.requests()).filter((r) => /^\/files\/(upload|presign-upload|multipart\/init)$/.test(r.path));

test("browse locations, create a folder, upload with progress, and the limit refuses before any request", async () => {
  await controlDrive({ maxFileSizeBytes: 20_000 });
  const { page } = await openDrive();
  await page.getByTestId("welcome").getByText("Store, share and collaborate with your team").waitFor();
  for (const name of ["Projects", "Private notes", "welcome.txt"]) await item(page, name).waitFor();
  assert.equal(await item(page, "Private notes").getByLabel("Private — owner and explicit grants only").count(), 1);

  await page.getByRole("button", { name: "Shared with me", exact: true }).click();
  await page.getByRole("heading", { name: "Shared with me", level: 1 }).waitFor();
  await item(page, "milo-notes.txt").waitFor();
  await page.getByRole("button", { name: "Engineering" }).click();
  await page.getByText("Specs, designs and runbooks.").waitFor();
  await item(page, "Specs").dblclick();
  await page.getByRole("navigation", { name: "Breadcrumb" }).getByRole("button", { name: "Specs" }).waitFor();
  await page.getByText("This folder is empty").waitFor();

  // a new folder in My Drive, opened
  await page.getByRole("button", { name: "My Drive", exact: true }).click();
  await page.getByRole("button", { name: "New", exact: true }).click();
  await page.getByRole("menuitem", { name: /New folder/ }).click();
  await page.getByRole("dialog").getByText("Creates a folder in My Drive.").waitFor();
  await page.getByLabel("Folder name").fill("Reports");
  await page.getByRole("button", { name: "Create" }).click();
  await toastWith(page, "Folder created").waitFor();
  await item(page, "Reports").dblclick();
  await page.getByText("This folder is empty").waitFor();

  // an upload into it, delayed at storage so the row shows its progress
  await double.fault({ path: "/__storage/*", method: "PUT", kind: "delay", delayMs: 1500, times: 1 });
  await page.getByTestId("upload-input").setInputFiles({ name: "q3.txt", mimeType: "text/plain", buffer: Buffer.from("quarter three\n".repeat(1000)) });
  const row = page.locator('[data-testid="upload-row"][data-name="q3.txt"]');
  await row.waitFor();
  assert.equal(await row.getAttribute("data-status"), "uploading");
  await page.locator('[data-testid="upload-row"][data-name="q3.txt"][data-status="done"]').waitFor({ timeout: 15_000 });
  await item(page, "q3.txt").waitFor();
  const stored = (await (await fetch(DOUBLE_URL + "/__control/files")).json()).find((f: { originalName: string }) => f.originalName === "q3.txt");
  assert.ok(stored.folderId, "the upload landed in the opened folder");

  // the limit: equal is accepted, one byte more refused before any request
  const before = (await uploadsOf()).length;
  await page.getByTestId("upload-input").setInputFiles({ name: "big.bin", mimeType: "application/octet-stream", buffer: Buffer.alloc(20_001) });
  await toastWith(page, "big.bin is larger than the 19.5 KB upload limit.").waitFor();
  assert.equal((await uploadsOf()).length, before, "no request for a file over the limit");
  await page.getByTestId("upload-input").setInputFiles({ name: "fits.bin", mimeType: "application/octet-stream", buffer: Buffer.alloc(20_000) });
  await page.locator('[data-testid="upload-row"][data-name="fits.bin"][data-status="done"]').waitFor({ timeout: 15_000 });
});

test("uploads can be cancelled and retried, and a folder tree creates each folder once", async () => {
  const { page } = await openDrive();
  // cancel: the storage transfer hangs until the row's cancel button aborts it
  await double.fault({ path: "/__storage/*", method: "PUT", kind: "delay", delayMs: 20_000, times: 1 });
  await page.getByTestId("upload-input").setInputFiles({ name: "slow.txt", mimeType: "text/plain", buffer: Buffer.from("slow") });
  // cancel only once the transfer is held: cancelled sooner, the held answer would fall to the next upload
  await double.faultsTaken();
  await page.getByRole("button", { name: "Cancel upload of slow.txt" }).click();
  await page.locator('[data-testid="upload-row"][data-name="slow.txt"][data-status="cancelled"]').getByText("Cancelled").waitFor();

  // retry: every road fails once, then the retry goes through
  await double.fault({ path: "/files/presign-upload", kind: "status", status: 500, times: 1, body: { message: "Storage is busy" } });
  await page.getByTestId("upload-input").setInputFiles({ name: "flaky.txt", mimeType: "text/plain", buffer: Buffer.from("flaky") });
  const flaky = page.locator('[data-testid="upload-row"][data-name="flaky.txt"]');
  await flaky.locator("text=Failed").waitFor({ timeout: 15_000 });
  await flaky.getByRole("button", { name: "Retry" }).click();
  await page.locator('[data-testid="upload-row"][data-name="flaky.txt"][data-status="done"]').waitFor({ timeout: 15_000 });
  await item(page, "flaky.txt").waitFor();

  // a folder tree: a/b/c.txt and friends
  const tree = ["tree/b/c.txt", "tree/b/d.txt", "tree/top.txt", "tree/e/f/g.txt"];
  await page.getByTestId("folder-input").evaluate((input, paths) => {
    const dt = new DataTransfer();
    for (const p of paths) {
      const f = new File([p], p.split("/").pop()!, { type: "text/plain" });
      Object.defineProperty(f, "webkitRelativePath", { value: p });
      dt.items.add(f);
    }
    (input as HTMLInputElement).files = dt.files;
    input.dispatchEvent(new Event("change", { bubbles: true }));
  }, tree);
  for (const p of tree) await page.locator(`[data-testid="upload-row"][data-name="${p.split("/").pop()}"][data-status="done"]`).waitFor({ timeout: 15_000 });
  const created = (await double.requests("/drive/folders")).filter((r) => r.method === "POST");
  assert.equal(created.length, 4, "tree, tree/b, tree/e, tree/e/f once each");
  await item(page, "tree").dblclick();
  for (const name of ["b", "e", "top.txt"]) await item(page, name).waitFor();
  await page.getByRole("button", { name: "Clear finished" }).click();
  assert.equal(await page.getByTestId("uploads").count(), 0);
});

test("share: grant and revoke, a share link copied, a version restored, a comment", async () => {
  const id = await storeFile("brief.txt", Buffer.from("first draft"), "text/plain");
  await fetch(`${DOUBLE_URL}/__control/drive/files/${id}/versions`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify({ contentBase64: Buffer.from("second draft").toString("base64"), versionNote: "edited" }),
  });
  const { page } = await openDrive();

  // grant and revoke in the share dialog
  await menuAction(page, "brief.txt", "Share");
  const dialog = page.getByRole("dialog", { name: "Share “brief.txt”" });
  await dialog.getByText("No explicit grants.").waitFor();
  await dialog.getByRole("button", { name: "Grant access" }).click();
  await dialog.getByText("Principal id is required").waitFor();
  await dialog.getByLabel("Member").selectOption({ label: "milo@corvanta.test" });
  await dialog.getByLabel("Role").selectOption("editor");
  await dialog.getByRole("button", { name: "Grant access" }).click();
  const grants = dialog.getByTestId("grants");
  await grants.getByText("milo@corvanta.test").waitFor();
  await grants.getByRole("button", { name: "Revoke" }).click();
  await dialog.getByText("No explicit grants.").waitFor();
  await page.keyboard.press("Escape");

  // details: share link to the clipboard, version restore, comment
  await item(page, "brief.txt").click();
  const panel = page.getByTestId("details-panel");
  await panel.getByTestId("details-text").getByText("second draft").waitFor();
  await panel.getByRole("button", { name: "Create shareable link" }).click();
  await toastWith(page, "Share link copied to clipboard").waitFor();
  const link = execFileSync("xclip", ["-o", "-selection", "clipboard"], { encoding: "utf8" });
  const share = (await (await fetch(DOUBLE_URL + "/__control/drive")).json()).shares[0];
  assert.equal(link, "http://localhost:3000/shares/" + share.token);
  await panel.getByText(`/shares/${share.token.slice(0, 10)}… · 0 views`).waitFor();

  await panel.getByLabel("Access role").selectOption("commenter");
  await panel.getByLabel("Add people…").selectOption({ label: "hana@corvanta.test" });
  await toastWith(page, "Access granted").waitFor();
  await panel.getByTestId("details-grants").getByText("hana@corvanta.test").waitFor();

  const versions = panel.getByTestId("versions");
  await versions.getByText("v1").waitFor();
  assert.equal(await versions.getByRole("button", { name: "Restore" }).count(), 1, "every version but the newest");
  await versions.getByRole("button", { name: "Restore" }).click();
  await toastWith(page, "Version restored").waitFor();
  await versions.getByText("v3").waitFor();
  await panel.getByTestId("details-text").getByText("first draft").waitFor();

  await panel.getByText("No comments yet.").waitFor();
  await panel.getByLabel("Add a comment…").fill("Ready for review");
  await panel.getByLabel("Add a comment…").press("Enter");
  await panel.getByTestId("comments").getByText("Ready for review").waitFor();
  await panel
    .getByTestId("comments")
    .getByText(/^You · /)
    .waitFor();
});

test("trash: restore, delete forever, and empty trash reports the purge that failed", async () => {
  await storeFile("keep.txt", Buffer.from("k"), "text/plain");
  await storeFile("gone.txt", Buffer.from("g"), "text/plain");
  await storeFile("stuck.txt", Buffer.from("s"), "text/plain");
  await storeFile("old.txt", Buffer.from("o"), "text/plain");
  const { page } = await openDrive();
  for (const name of ["keep.txt", "gone.txt", "stuck.txt", "old.txt"]) await menuAction(page, name, "Move to trash");
  await item(page, "old.txt").waitFor({ state: "detached" });

  await page.getByRole("button", { name: "Trash", exact: true }).click();
  await page.getByText("4 items in trash").waitFor();
  await menuAction(page, "keep.txt", "Restore");
  await item(page, "keep.txt").waitFor({ state: "detached" });
  await menuAction(page, "gone.txt", "Delete forever");
  await page.getByText("2 items in trash").waitFor();

  const stuckId = (await (await fetch(DOUBLE_URL + "/__control/files")).json()).find((f: { originalName: string }) => f.originalName === "stuck.txt").id;
  await double.fault({ path: `/drive/trash/file/${stuckId}`, method: "DELETE", kind: "status", status: 500, times: 1, body: { message: "Storage is busy" } });
  await page.getByRole("button", { name: "Empty trash" }).click();
  await toastWith(page, "1 item could not be deleted.").waitFor();
  await page.getByText("1 item in trash").waitFor();
  await item(page, "stuck.txt").waitFor();

  await page.getByRole("button", { name: "My Drive", exact: true }).click();
  await item(page, "keep.txt").waitFor();
});

test("download goes through the host's Save dialog with identical bytes", async () => {
  // A long name without a space or hyphen: the toast must wrap it, not run past its edge.
  const NAME = "quarterly_statement_consolidated_all_regions_2026.bin";
  const bytes = Buffer.from(Array.from({ length: 5000 }, (_, i) => i % 251));
  await storeFile(NAME, bytes, "application/octet-stream");
  const dir = mkdtempSync(join(tmpdir(), "corvanta-drive-save-")) + "/";
  const { page } = await openDrive({ env: { CORVANTA_TEST_SAVE_PATH: dir } });
  await menuAction(page, NAME, "Download");
  const saved = toastWith(page, "Saved to " + dir + NAME);
  await saved.waitFor({ timeout: 15_000 });
  assert.deepEqual(readFileSync(dir + NAME), bytes);
  // The long path wraps inside its toast, and the toast stays inside the window.
  const fit = await saved.evaluate((el) => {
    const text = el.querySelector("span")!;
    const box = el.getBoundingClientRect();
    return { inside: box.right <= window.innerWidth, wraps: text.getBoundingClientRect().right <= box.right };
  });
  assert.deepEqual(fit, { inside: true, wraps: true });
});

test("search, filters, sort and views; rename, move, copy, star; new file, template, shared drive, storage", async () => {
  await storeFile("Budget 2027.pdf", Buffer.from("%PDF-1.4 x"), "application/pdf");
  await storeFile("budget.csv", Buffer.from("a,b\n1,2\n"), "text/csv");
  const { page } = await openDrive();

  // search: 300 ms after typing, with the type filter's mime part; folders hide
  await page.getByRole("button", { name: /Filters/ }).click();
  await page.getByLabel("File type").selectOption("pdf");
  await page.getByRole("button", { name: "Filters (1)" }).waitFor();
  await item(page, "budget.csv").waitFor({ state: "detached" });
  await page.getByLabel("Search in Drive").fill("budget");
  await item(page, "Budget 2027.pdf").waitFor();
  await page.waitForTimeout(500);
  const searches = (await double.requests()).filter((r) => r.path === "/drive/search");
  assert.ok(searches.length >= 1);
  assert.equal(await item(page, "Projects").count(), 0, "a search hides folders");
  await page.getByLabel("Search in Drive").fill("nothing-like-this");
  await page.getByText("No results").waitFor();
  await page.getByLabel("Search in Drive").fill("");
  await page.getByRole("button", { name: "Clear filters" }).click();

  // sort by size, grid view
  await page.getByLabel("Sort").selectOption("size");
  for (const name of ["Projects", "budget.csv"]) await item(page, name).waitFor();
  const names = await page.locator('[data-testid="drive-item"]').evaluateAll((els) => els.map((e) => e.getAttribute("data-name")));
  assert.deepEqual(names, ["Private notes", "Projects", "welcome.txt", "Budget 2027.pdf", "budget.csv"]);
  await page.getByRole("button", { name: "Grid view" }).click();
  await item(page, "welcome.txt").locator("text=22 B").waitFor();
  await page.getByRole("button", { name: "List view" }).click();

  // rename, move, copy, star
  await menuAction(page, "budget.csv", "Rename");
  await page.getByRole("dialog").getByLabel("Name", { exact: true }).fill("numbers.csv");
  await page.getByRole("button", { name: "Rename" }).click();
  await toastWith(page, "Renamed").waitFor();
  await item(page, "numbers.csv").waitFor();
  await menuAction(page, "numbers.csv", "Make a copy");
  await toastWith(page, "Copy created").waitFor();
  await item(page, "Copy of numbers.csv").waitFor();
  await menuAction(page, "numbers.csv", "Move to…");
  await page.getByRole("dialog").getByText("Move “numbers.csv” to a new location.").waitFor();
  await page.getByRole("dialog").getByRole("button", { name: "Projects" }).click();
  await toastWith(page, "Moved to Projects").waitFor();
  await item(page, "numbers.csv").waitFor({ state: "detached" });
  await menuAction(page, "Projects", "Add to starred");
  await page.getByRole("button", { name: "Starred", exact: true }).click();
  await item(page, "Projects").waitFor();
  await menuAction(page, "Projects", "Remove star");
  await page.getByText("No starred items").waitFor();

  // new file and template in My Drive
  await page.getByRole("button", { name: "My Drive", exact: true }).click();
  await page.getByRole("button", { name: "New", exact: true }).click();
  await page.getByRole("menuitem", { name: /New file/ }).click();
  await page.getByLabel("File name").fill("notes");
  await page.getByRole("button", { name: "Create" }).click();
  await item(page, "notes.txt").waitFor();
  await page.getByRole("button", { name: "New", exact: true }).click();
  await page.getByRole("menuitem", { name: /Create from template/ }).click();
  await page.getByRole("button", { name: /Weekly Report/ }).click();
  const day = new Intl.DateTimeFormat("en-CA", { timeZone: "Europe/Berlin", year: "numeric", month: "2-digit", day: "2-digit" }).format(new Date());
  await toastWith(page, "Created from “Weekly Report” template").waitFor();
  await item(page, `Weekly Report ${day}.md`).waitFor();

  // a new shared drive, and the storage details
  await page.getByRole("button", { name: "New shared drive" }).click();
  await page.getByRole("dialog").getByLabel("Name", { exact: true }).fill("Marketing");
  await page.getByRole("button", { name: "Create" }).click();
  await toastWith(page, "Shared drive created").waitFor();
  await page.getByRole("button", { name: "Marketing" }).click();
  await page.getByText("Team shared drive.").waitFor();
  await page.getByRole("button", { name: "Storage details" }).click();
  const storage = page.getByRole("dialog", { name: "Storage details" });
  await storage.getByText("Organisation storage").waitFor();
  await storage.getByText("12 members · ", { exact: false }).waitFor();
  await storage.getByText("No quota").first().waitFor();
  await storage.getByRole("button", { name: "Close" }).click();
});

test("in an 800 × 600 window with a file's details open, the search box stays in its column", async () => {
  const { page } = await openDrive();
  await menuAction(page, "welcome.txt", "Details");
  const details = page.getByTestId("details-panel");
  await details.waitFor();
  await atSize(page, 800, 600, async () => {
    await page.waitForFunction(() => innerWidth < 820);
    const search = (await page.getByRole("textbox", { name: "Search in Drive" }).boundingBox())!;
    const panel = (await details.boundingBox())!;
    assert.ok(search.x + search.width <= panel.x, `the search box ends at ${search.x + search.width}, the details begin at ${panel.x}`);
  });
});
