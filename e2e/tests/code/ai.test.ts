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

  await panel.getByRole("region", { name: "Actions" }).getByRole("button", { name: "Explain", exact: true }).click();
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

test("the assistant answers about the codebase or the open file, and its answer can be dismissed", async () => {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, "src/index.ts");
  const assistant = page.getByRole("region", { name: "AI Assistant" });
  await assistant.getByLabel("Ask the assistant").fill("Where is the charge made?");
  await assistant.getByLabel("Ask the assistant").press("Enter");
  await assistant.getByText("You asked: Where is the charge made?").waitFor();
  await assistant.getByRole("button", { name: "File", exact: true }).click();
  await assistant.getByRole("button", { name: "Generate tests" }).click();
  await assistant.getByText("tests · corvanta-code-sim").waitFor();
  await assistant.getByText("Tests of src/index.ts.").waitFor();
  await assistant.getByRole("button", { name: "Dismiss answer" }).click();
  await assistant.getByRole("article", { name: "AI answer" }).waitFor({ state: "detached" });
});
