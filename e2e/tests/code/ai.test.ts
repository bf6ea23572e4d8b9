// AI Insights against the double's simulated code AI: index the workspace, "Explain" the open
// file (its answer's code shown read-only in the editor's highlighting, its context file opening),
// and the impact check on the open file and on a file nothing imports.
import { test } from "node:test";
import assert from "node:assert/strict";
import { openFile, openWorkspace, useRestCodeApp } from "./support.js";

const ADA = "ada@corvanta.test";
const app = useRestCodeApp(ADA);

test("index, Explain the open file, and check what a change breaks", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "src/charge.ts");
  const panel = page.getByRole("complementary", { name: "Workspace panel" });
  await panel.getByRole("tab", { name: /AI Insights/ }).click();
  await panel.getByText("Not indexed yet").waitFor();
  await panel.getByRole("button", { name: "Index", exact: true }).click();
  await panel.getByText("Indexed 4 files · 3 symbols").waitFor();

  await panel.getByRole("button", { name: "Explain", exact: true }).click();
  const answer = panel.getByRole("article", { name: "AI answer" });
  await answer.getByText("explain · corvanta-code-sim").waitFor();
  await answer.getByText("Explain of src/charge.ts.").waitFor();
  const code = answer.getByTestId("answer-code");
  await code.locator(".cm-content").getByText("export function charge", { exact: false }).waitFor();
  assert.equal(await code.locator(".cm-content").getAttribute("contenteditable"), "false");

  const impact = panel.getByRole("region", { name: "Impact check" });
  await impact.getByRole("button", { name: "Check" }).click();
  await impact.getByText("Dependents (1)").waitFor();
  await impact.getByRole("button", { name: "src/index.ts" }).click();
  await page.locator('[data-testid=code-editor][data-path="src/index.ts"] .cm-content').waitFor();
  await impact.getByLabel("Path or symbol").fill("README.md");
  await impact.getByRole("button", { name: "Check" }).click();
  await impact.getByText("Nothing imports this — safe to change.").waitFor();
  await impact.getByLabel("Path or symbol").fill("charge");
  await impact.getByRole("button", { name: "Check" }).click();
  await impact.getByText("function charge · L1").waitFor();
});
