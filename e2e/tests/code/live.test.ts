// Two people on one file: the app and a headless peer converge both ways, the peer's named
// selection shows, a comment follows lines inserted above it, and accepting a suggestion changes
// the shared text.
import { afterEach, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { control, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { peer, type Peer } from "./peer.js";
import { PAYMENTS, apiAs, editorOf, editorShows, fileOnServer, openFile, openWorkspace, saveState, showCode } from "./support.js";

useServiceDouble();
const app = useSignedInApp("ada@corvanta.test");
const MILO = { id: "milo-peer", name: "Milo Fischer", color: "#38a169" };
const peers: Peer[] = [];
beforeEach(() => showCode("ada@corvanta.test"));
afterEach(() => {
  for (const p of peers.splice(0)) p.close();
});

async function live(path: string) {
  const { page } = await app();
  await openWorkspace(page, "Payments API");
  await openFile(page, path);
  await until("Live", () =>
    saveState(page)
      .textContent()
      .then((t) => t === "Live"),
  );
  const p = await peer("milo@corvanta.test", PAYMENTS, path, MILO);
  peers.push(p);
  return { page, p };
}

test("edits converge both ways, the peer's named selection and avatar show, and the text is written back", async () => {
  const { page, p } = await live("src/index.ts");
  p.text.insert(0, "// from milo\n");
  await editorShows(page, "src/index.ts", (t) => t.startsWith("// from milo\nimport"));
  await editorOf(page, "src/index.ts").locator(".cm-line").first().click();
  await page.keyboard.press("End");
  await page.keyboard.type(" and ada");
  await until("the peer sees the app's typing", () => p.text.toString().startsWith("// from milo and ada\n"));
  p.select(3, 12);
  await editorOf(page, "src/index.ts").locator(".cm-peer-name", { hasText: "Milo Fischer" }).waitFor();
  await until("the tinted range", async () => (await editorOf(page, "src/index.ts").locator("[class*=cm-peer-sel-]").count()) > 0);
  await page.locator("[data-editing='Milo Fischer']").waitFor();
  await until("written back", async () => (await fileOnServer(PAYMENTS, "src/index.ts")).content.startsWith("// from milo and ada\n"));
});

test("a comment on lines 3–4 moves to 5–6 when the peer inserts two lines above", async () => {
  const { page, p } = await live("src/index.ts");
  const lines = editorOf(page, "src/index.ts").locator(".cm-line");
  await lines.nth(2).click({ position: { x: 2, y: 5 } });
  await page.keyboard.down("Shift");
  await lines.nth(3).click();
  await page.keyboard.up("Shift");
  await lines.nth(3).click({ button: "right" });
  await page.getByRole("menuitem", { name: "Add comment" }).click();
  const composer = page.getByRole("region", { name: "Composer" });
  await composer.getByText("Comment on src/index.ts:3-4").waitFor();
  await composer.getByPlaceholder("Leave a comment…").fill("Why 1200?");
  await composer.getByRole("button", { name: "Comment" }).click();
  await page.getByRole("article", { name: "Thread on src/index.ts:3-4" }).waitFor();
  await until("marked lines 3 and 4", async () => (await editorOf(page, "src/index.ts").locator(".code-comment-line").count()) === 2);

  p.text.insert(0, "// one\n// two\n");
  await page.getByRole("article", { name: "Thread on src/index.ts:5-6" }).waitFor();
  const marked = await editorOf(page, "src/index.ts")
    .locator(".cm-line")
    .evaluateAll((els) => els.map((e, i) => (e.classList.contains("code-comment-line") ? i + 1 : 0)).filter(Boolean));
  assert.deepEqual(marked, [5, 6]);
});

test("accepting a suggestion changes the shared text", async () => {
  const { page, p } = await live("src/charge.ts");
  await apiAs("milo@corvanta.test", "POST", `/code/workspaces/${PAYMENTS}/suggestions`, {
    path: "src/charge.ts",
    startLine: 2,
    endLine: 2,
    originalText: "  return { amount, currency };",
    proposedText: "  return { amount: Math.round(amount), currency };",
  });
  const s = page.getByRole("article", { name: "Suggestion on src/charge.ts:2" });
  await s.getByRole("button", { name: "Accept" }).click();
  await editorShows(page, "src/charge.ts", (t) => t.split("\n")[1] === "  return { amount: Math.round(amount), currency };");
  await until("the peer has it", () => p.text.toString().split("\n")[1] === "  return { amount: Math.round(amount), currency };");
});

test("after the room's sockets drop, the app reconnects and edits still converge; whitespace shows only in the selection", async () => {
  const { page, p } = await live("src/index.ts");
  const ed = editorOf(page, "src/index.ts");
  assert.equal(await ed.locator(".cm-sel-space").count(), 0);
  await ed.locator(".cm-line").nth(2).click();
  await page.keyboard.press("Home");
  await page.keyboard.press("Shift+End");
  await until("spaces marked in the selection", async () => (await ed.locator(".cm-sel-space").count()) > 0);

  await control("POST", "/__control/code/collab-drop", { workspaceId: PAYMENTS, path: "src/index.ts" });
  p.text.insert(0, "// after the drop\n");
  await editorShows(page, "src/index.ts", (t) => t.startsWith("// after the drop\n"));
  await until("Live again", () =>
    saveState(page)
      .textContent()
      .then((t) => t === "Live"),
  );
});
