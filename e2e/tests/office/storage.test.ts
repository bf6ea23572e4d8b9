// Storage management from the office list: the organisation's use for everyone, the breakdowns for
// storage administrators only.
import { test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { IDS } from "../../../testing/service/src/seed.js";
import { openOffice } from "./support.js";

useServiceDouble();
const app = useSignedInApp("milo@corvanta.test");

const store = (name: string, mimeType: string, repeat: number, extra: Record<string, unknown> = {}) =>
  control("POST", "/__control/files", { userId: IDS.users.member, name, content: "x", repeat, mimeType, organisationId: IDS.orgMain, ...extra });

async function openStorage(page: Awaited<ReturnType<typeof app>>["page"]) {
  await openOffice(page);
  await page.getByRole("button", { name: "Storage", exact: true }).click();
  const dialog = page.getByTestId("storage-dialog");
  await dialog.waitFor();
  return dialog;
}

test("a storage admin sees the use against the limit and every breakdown", async () => {
  await store("Budget forecast.pdf", "application/pdf", 3 * 1024 * 1024);
  await store("Archive 2024.zip", "application/zip", 2048);
  await control("POST", "/__control/drive", { orgLimitBytes: 4 * 1024 * 1024 });
  const { page } = await app();
  const dialog = await openStorage(page);
  await dialog.getByText(/^[\d.]+ MB used of 4\.0 MB$/).waitFor();
  // Over 70 % of the limit is used: the ring turns amber (red only from 90 %).
  const tone = await dialog.getByTestId("storage-ring").getAttribute("data-tone");
  assert.ok(tone === "amber" || tone === "red", `ring tone ${tone}`);
  await dialog.getByText(/^Your files: [\d.]+ MB of /).waitFor();
  await dialog.getByTestId("storage-by-type").getByText("PDF", { exact: true }).waitFor();
  await dialog.getByTestId("storage-by-type").getByText("Archives", { exact: true }).waitFor();
  assert.equal(await dialog.getByTestId("storage-largest").locator("li").first().locator("span").first().textContent(), "Budget forecast.pdf");
  await dialog.getByTestId("storage-recent").getByText("Archive 2024.zip").waitFor();
  await dialog.getByTestId("storage-by-member").getByText("Milo", { exact: false }).first().waitFor();
  await dialog.getByTestId("storage-by-drive").getByText("Personal", { exact: true }).waitFor();
  await dialog
    .getByTestId("storage-trash")
    .getByText(/across \d+ items? awaiting permanent deletion or restore\.$/)
    .waitFor();
  await page.keyboard.press("Escape");
  await dialog.waitFor({ state: "detached" });
});

test("without the storage admin right only the totals show, and no breakdown is asked for", async () => {
  await control("POST", "/__control/drive/storage", { userId: IDS.users.member, organisationId: IDS.orgMain });
  const since = Math.max(0, ...(await control("GET", "/__control/requests")).map((e: { seq: number }) => e.seq));
  const { page } = await app();
  const dialog = await openStorage(page);
  await dialog.getByText("Detailed breakdowns require the storage admin permission. Ask an organisation admin for access.").waitFor();
  await dialog.getByText(/^Your files: /).waitFor();
  assert.equal(await dialog.getByText("Storage by file type").count(), 0);
  assert.deepEqual(await control("GET", `/__control/requests?since=${since}&path=/drive/admin/storage`), []);
});
