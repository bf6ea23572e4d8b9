// Files edited over REST (collaboration tickets refused): create a folder and a file, type and
// save; a change behind the app's back gives the conflict banner; renaming src moves the open
// tab; JSON syntax errors are listed in "Problems"; deleting a workspace asks first.
import { beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { PAYMENTS, editorOf, editorShows, fileOnServer, openFile, openWorkspace, saveState, showCode } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
beforeEach(async () => {
  await showCode("ada@corvanta.test");
  await control("POST", "/__control/code/collab-tokens", { refuse: true });
});

test("a new workspace, a folder and src/app.ts: typing and Ctrl+S save it", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  await page.getByRole("button", { name: "New Workspace" }).click();
  const dialog = page.getByRole("dialog", { name: "New code workspace" });
  await dialog.getByPlaceholder("Payment Service").fill("Billing");
  await dialog.getByText("Review", { exact: true }).click();
  await dialog.getByRole("button", { name: "Create" }).click();
  const explorer = page.getByRole("complementary", { name: "Explorer" });
  await explorer.getByText("Empty workspace — create your first file.").waitFor();

  await explorer.getByRole("button", { name: "New folder" }).click();
  await explorer.getByPlaceholder("folder name").fill("src");
  await page.keyboard.press("Enter");
  const field = explorer.getByPlaceholder("file.ts");
  // The row's buttons show on hover or focus; the tree may re-render as the new folder's event arrives.
  await until("the new-file field", async () => {
    await explorer.getByRole("button", { name: "src", exact: true }).focus();
    await explorer
      .getByRole("button", { name: "New file in src", exact: true })
      .click({ timeout: 2000 })
      .catch(() => {});
    return field.isVisible();
  });
  await field.fill("a/b.ts");
  await explorer.getByRole("alert").getByText('A name cannot contain "/".').waitFor();
  await field.fill("app.ts");
  await page.keyboard.press("Enter");
  await editorOf(page, "src/app.ts").locator(".cm-content").click();
  await page.keyboard.type("const total = 1;");
  await until("the tab marked unsaved", () =>
    saveState(page)
      .textContent()
      .then((t) => t === "Unsaved"),
  );
  await page.keyboard.press("Control+s");
  await until("Saved", () =>
    saveState(page)
      .textContent()
      .then((t) => t === "Saved"),
  );
  const id = await page.evaluate(() => document.querySelector("[data-testid=code-editor]") && "ok");
  assert.equal(id, "ok");
  const list = (await control("GET", "/__control/code/workspaces")) as Array<{ id: string; name: string; mode: string }>;
  const billing = list.find((w) => w.name === "Billing")!;
  assert.equal(billing.mode, "review");
  assert.equal((await fileOnServer(billing.id, "src/app.ts")).content, "const total = 1;");
});

test("a change behind the app's back: the save shows the banner and Reload takes the server's text", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "README.md");
  await control("POST", "/__control/code/file", { workspaceId: PAYMENTS, path: "README.md", content: "# Changed elsewhere\n" });
  await editorOf(page, "README.md").locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type("mine");
  await page.keyboard.press("Control+s");
  const banner = page.getByRole("alert").filter({ hasText: "This file changed on the server since you opened it." });
  await banner.waitFor();
  assert.equal((await fileOnServer(PAYMENTS, "README.md")).content, "# Changed elsewhere\n");
  await banner.getByRole("button", { name: "Reload" }).click();
  await editorShows(page, "README.md", (t) => t.startsWith("# Changed elsewhere") && !t.includes("mine"));
  await until("Saved", () =>
    saveState(page)
      .textContent()
      .then((t) => t === "Saved"),
  );
});

test("renaming src to lib renames the open tab; closing a tab saves a pending edit first", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "src/index.ts");
  const explorer = page.getByRole("complementary", { name: "Explorer" });
  // Keyboard users reach the row's buttons by focusing the row.
  await explorer.getByRole("button", { name: "src", exact: true }).focus();
  await explorer.getByRole("button", { name: "Rename src", exact: true }).click();
  await explorer.getByPlaceholder("folder name").fill("lib");
  await page.keyboard.press("Enter");
  const tabs = page.getByRole("tablist", { name: "Open files" });
  await tabs.getByRole("tab", { name: "lib/index.ts" }).waitFor();
  assert.equal(await tabs.getByRole("tab", { name: "src/index.ts" }).count(), 0);

  await editorOf(page, "lib/index.ts").locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type("// last words");
  await tabs.getByRole("button", { name: "Close lib/index.ts" }).click();
  await until("the tab closed", async () => (await tabs.getByRole("tab").count()) === 0);
  assert.ok((await fileOnServer(PAYMENTS, "lib/index.ts")).content.endsWith("// last words"));
});

test("a JSON syntax error is listed in Problems", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "package.json");
  // The tab carries the JSON kind icon.
  await page.getByRole("tab", { name: "package.json" }).locator("[data-kind=json]").waitFor();
  await page
    .getByRole("region", { name: "Bottom panel" })
    .getByRole("tab", { name: /Problems/ })
    .click();
  await page.getByText("No problems detected in the open file.").waitFor();
  await editorOf(page, "package.json").locator(".cm-content").click();
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("x");
  const problems = page.getByRole("list", { name: "Problems" });
  await problems.getByText(/Ln 1, Col \d+/).waitFor();
});

test("the overview counts; search; deleting a workspace from its card asks first", async () => {
  const { page } = await app();
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  const overview = page.getByRole("region", { name: "Overview" });
  await overview.getByText("Collaborative engineering").waitFor();
  await overview.getByText("Active workspaces").locator("xpath=..").getByText("2", { exact: true }).waitFor();
  await overview.getByText("Members collaborating").locator("xpath=..").getByText("3", { exact: true }).waitFor();
  await page.getByPlaceholder("Search workspaces…").fill("docs");
  await until("only Docs Review listed", async () => (await page.getByRole("article").count()) === 1);
  await page.getByPlaceholder("Search workspaces…").fill("");
  await page
    .getByRole("tab", { name: "My Workspaces" })
    .or(page.getByRole("button", { name: "My Workspaces" }))
    .click();
  await page.getByRole("button", { name: "Delete Docs Review" }).click();
  const confirm = page.getByRole("dialog", { name: /Delete "Docs Review"/ });
  await confirm.getByRole("button", { name: "Cancel" }).click();
  assert.equal(((await control("GET", "/__control/code/workspaces")) as unknown[]).length, 2);
  await page.getByRole("button", { name: "Delete Docs Review" }).click();
  await confirm.getByRole("button", { name: "Delete" }).click();
  await until("the workspace gone", async () => ((await control("GET", "/__control/code/workspaces")) as unknown[]).length === 1);
});

test("leaving the view saves the last edit; a failed save on close keeps the tab with its toast", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "src/charge.ts");
  await editorOf(page, "src/charge.ts").locator(".cm-content").click();
  await page.keyboard.press("Control+End");
  await page.keyboard.type("// leaving");
  await page.getByRole("button", { name: "Panels" }).click();
  await page.getByRole("menuitem", { name: "Back to Code" }).click();
  await until("the edit saved on leaving", async () => (await fileOnServer(PAYMENTS, "src/charge.ts")).content.endsWith("// leaving"));

  await openWorkspace(page, "Payments API");
  await openFile(page, "README.md");
  await double.fault({ path: `/code/workspaces/${PAYMENTS}/files`, method: "PUT", kind: "status", status: 500, times: 1 });
  await editorOf(page, "README.md").locator(".cm-content").click();
  await page.keyboard.type("x");
  const tabs = page.getByRole("tablist", { name: "Open files" });
  await tabs.getByRole("button", { name: "Close README.md" }).click();
  await page.getByRole("status").or(page.getByRole("alert")).first().waitFor();
  await until("the save answered", async () =>
    (await double.requests(`/code/workspaces/${PAYMENTS}/files`)).some((r) => r.method === "PUT" && r.status === 500),
  );
  assert.equal(await tabs.getByRole("tab", { name: "README.md" }).count(), 1);
});
