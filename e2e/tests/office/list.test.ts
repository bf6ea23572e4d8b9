// The office list in the real app: create and rename, star, trash and restore, paging over 51
// documents, and uploads refused before any transfer.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { apiAs, openOffice, row, rowMenu } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

test("create and rename a document; star it, move it to the trash and restore it", async () => {
  const { page } = await app();
  await openOffice(page);
  await row(page, "Quarterly report").waitFor();
  await page.getByRole("button", { name: /^Document Write and collaborate/ }).click();
  const title = page.getByRole("textbox", { name: "Document title" });
  await title.waitFor();
  assert.equal(await title.inputValue(), "Untitled document");
  await title.fill("Launch memo");
  await title.press("Enter");
  await until(
    "the rename saved",
    async () => (await apiAs("ada@corvanta.test", "GET", "/office/documents?view=mine")).some((d: any) => d.title === "Launch memo"),
    10_000,
  );
  await page.getByRole("button", { name: "Back" }).click();

  await rowMenu(page, "Launch memo", "Star");
  await page.getByText("Starred", { exact: true }).last().waitFor();
  await page.getByRole("button", { name: "Starred", exact: true }).click();
  await row(page, "Launch memo").waitFor();
  await rowMenu(page, "Launch memo", "Move to trash");
  await page.getByText("Moved to trash").waitFor();
  await row(page, "Launch memo").waitFor({ state: "detached" });
  await page.getByRole("button", { name: "Trash", exact: true }).click();
  await row(page, "Launch memo").getByText("Trashed").waitFor();
  assert.ok(await row(page, "Launch memo").getByRole("button", { name: "Open Launch memo" }).isDisabled(), "a trashed document does not open");
  await rowMenu(page, "Launch memo", "Restore");
  await page.getByText("Restored", { exact: true }).waitFor();
  await page.getByRole("button", { name: "My Documents", exact: true }).click();
  await row(page, "Launch memo").waitFor();
});

test("over 51 documents the list offers more after a full page; uploads are refused before transfer", async () => {
  for (let i = 0; i < 51; i++) await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: `Bulk ${String(i).padStart(2, "0")}` });
  const { page } = await app();
  await openOffice(page);
  await page.getByRole("button", { name: "My Documents", exact: true }).click();
  const more = page.getByRole("button", { name: "Load more documents" });
  await more.waitFor();
  assert.equal(await page.getByTestId("office-row").count(), 50);
  await more.click();
  await until("every document listed", async () => (await page.getByTestId("office-row").count()) === 53, 10_000);
  await more.waitFor({ state: "detached" });

  await page.getByTestId("office-upload-input").setInputFiles([
    { name: "setup.EXE", mimeType: "application/octet-stream", buffer: Buffer.from("MZ") },
    { name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("hello") },
  ]);
  await page.getByText("setup.EXE: this file type can't be uploaded.").waitFor();
  await page.getByTestId("office-upload").filter({ hasText: "notes.txt" }).and(page.locator('[data-status="done"]')).waitFor();
  assert.equal(await page.getByTestId("office-upload").filter({ hasText: "setup.EXE" }).count(), 0);
});
