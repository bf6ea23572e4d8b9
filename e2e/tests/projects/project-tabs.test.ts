// A project's Files, Discussions and Approvals tabs and its QA switch, in the real app.
import { test } from "node:test";
import assert from "node:assert/strict";
import { useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { APOLLO, apiAs } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");

async function openApollo(page: import("playwright-core").Page, tab: string) {
  await page.getByRole("button", { name: "My Projects" }).first().click();
  await page.getByRole("button", { name: "Apollo Launch", exact: true }).click();
  await page.getByRole("heading", { name: "Apollo Launch" }).waitFor();
  await page.getByRole("tab", { name: tab, exact: true }).click();
}

test("files: upload, then remove", async () => {
  const { page } = await app();
  await openApollo(page, "Files");
  await page.getByText("No project files.").waitFor();
  await page.getByLabel("Upload file").setInputFiles({ name: "brief.txt", mimeType: "text/plain", buffer: Buffer.from("Scope and dates\n") });
  await page.locator("[data-file]").getByText("brief.txt").waitFor();
  assert.equal((await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/attachments`)).length, 1);
  await page.locator("[data-file]").getByRole("button", { name: "Remove" }).click();
  await page.getByText("No project files.").waitFor();
});

test("discussions: newest page first with older ones on demand; own comment edited and deleted; a file posts alone", async () => {
  const { page } = await app();
  await openApollo(page, "Discussions");
  const list = page.getByRole("region", { name: "Discussions" });
  await list.getByText("Update 25", { exact: true }).waitFor();
  assert.equal(await list.getByText("Update 1", { exact: true }).count(), 0);
  await list.getByRole("button", { name: "Load older" }).click();
  await list.getByText("Update 1", { exact: true }).waitFor();
  await list.getByRole("button", { name: "Load older" }).waitFor({ state: "detached" });

  await page.getByLabel("Write a comment").fill("  Launch moved to Friday  ");
  await page.getByLabel("Write a comment").press("Enter");
  const id = await page.locator("[data-comment]", { hasText: "Launch moved to Friday" }).getAttribute("data-comment");
  const mine = page.locator(`[data-comment="${id}"]`);
  await mine.getByRole("button", { name: "Edit" }).click();
  await mine.getByLabel("Edit comment").fill("Launch moved to Monday");
  await mine.getByRole("button", { name: "Save" }).click();
  const edited = page.locator("[data-comment]", { hasText: "Launch moved to Monday" });
  await edited.getByRole("button", { name: "Delete" }).click();
  await page.getByText("Comment deleted").waitFor();
  // Milo's comments offer no Edit.
  assert.equal(await page.locator("[data-comment]", { hasText: "Update 24" }).getByRole("button", { name: "Edit" }).count(), 0);

  await page.getByLabel("Attach a file").setInputFiles({ name: "notes.txt", mimeType: "text/plain", buffer: Buffer.from("n") });
  await until("a comment with one attachment and no text", async () => {
    const page1 = await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/comments`);
    return page1.items.some((c: { content: string; attachments: unknown[] }) => c.content === "" && c.attachments.length === 1);
  });
});

test("approvals: request one for a task, approve the pending one; the QA switch turns the module off", async () => {
  const { page } = await app();
  await openApollo(page, "Approvals");
  const seeded = page.locator("[data-approval]", { hasText: "task · Email verification" });
  await seeded.getByText("Requested by Mira Okafor").waitFor();
  await seeded.getByRole("button", { name: "Approve" }).click();
  await seeded.getByText("approved").waitFor();
  await page.getByLabel("Task to approve").selectOption({ label: "Sign-up screen" });
  await page.getByLabel("Note").fill("Please check the copy");
  await page.getByRole("button", { name: "Request" }).click();
  await page.locator("[data-approval]", { hasText: "task · Sign-up screen" }).getByText("Please check the copy").waitFor();

  await page.getByRole("button", { name: "Settings", exact: true }).last().click();
  const dialog = page.getByRole("dialog", { name: "Project settings" });
  const members = dialog.getByRole("group", { name: "Members" });
  await members.locator("label", { hasText: "Eli Novak" }).getByText("External").waitFor();
  assert.equal(await members.locator("label", { hasText: "Ada Lindqvist" }).getByRole("checkbox").isDisabled(), true);
  assert.equal(await members.locator("label", { hasText: "Milo Fischer" }).getByRole("checkbox").isChecked(), true);
  const qa = dialog.getByRole("switch");
  await until("the switch shows the module on", async () => (await qa.isChecked()) && (await qa.isEnabled()));
  await qa.click();
  await until("the switch shows the module off", async () => !(await qa.isChecked()));
  await until("the double holds the module off", async () => (await apiAs("ada@corvanta.test", "GET", `/projects/${APOLLO}/qa`)).enabled === false);
});

test("deleting a project asks first and deletes only on confirmation", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "My Projects" }).first().click();
  await page.getByRole("button", { name: "Beacon", exact: true }).click();
  await page.getByRole("heading", { name: "Beacon" }).waitFor();
  await page.getByRole("button", { name: "Settings", exact: true }).last().click();
  const dialog = page.getByRole("dialog", { name: "Project settings" });
  await dialog.getByRole("button", { name: "Delete project" }).click();
  await dialog.getByText('Delete "Beacon"? This cannot be undone.').waitFor();
  const held = async () => (await apiAs("ada@corvanta.test", "GET", "/projects")).map((p: { name: string }) => p.name);
  assert.ok((await held()).includes("Beacon"));
  await dialog.getByRole("button", { name: "Delete", exact: true }).click();
  await until("the double no longer holds Beacon", async () => !(await held()).includes("Beacon"));
});
