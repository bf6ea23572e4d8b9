// Office figures in the real app, on a document of about 100 pages (3,000 paragraphs):
// - reopening it offline from the host-database store to an editable view, against loading the same
//   state from y-indexeddb in the same page (goal: within 1.5×);
// - keystroke to paint while a Node peer types, against the same editor with no connection and no
//   peer (goal: within 1.5×).
// Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/office_figures.mts
import type { Page } from "playwright-core";
import { launchApp } from "../e2e/lib/app.ts";
import { control, startServiceDouble } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { apiAs } from "../e2e/tests/office/support.ts";
import { peer, Y } from "../e2e/tests/office/peer.ts";

const RUNS = 5;
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? NaN;
const pct = (xs: number[], p: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((p / 100) * xs.length))] ?? NaN;

/** Opens the document from the list and answers the milliseconds until its last paragraph is painted. */
async function open(page: Page, title: string, last: string): Promise<number> {
  const t0 = Date.now();
  await page.getByRole("button", { name: `Open ${title}` }).click();
  await page.getByLabel("Document text").getByText(last, { exact: true }).waitFor({ timeout: 120_000 });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  return Date.now() - t0;
}

/** Keystroke → next animation frame after the editor's DOM changed, for `n` characters. */
async function keystrokes(page: Page, n: number): Promise<number[]> {
  await page.evaluate(() => {
    const w = window as unknown as { __k: number[]; __t: number };
    w.__k = [];
    const ed = document.querySelector(".office-editor")!;
    document.addEventListener("keydown", () => (w.__t = performance.now()), true);
    new MutationObserver(() => {
      const t = w.__t;
      if (!t) return;
      w.__t = 0;
      requestAnimationFrame(() => w.__k.push(performance.now() - t));
    }).observe(ed, { childList: true, subtree: true, characterData: true });
  });
  for (let i = 0; i < n; i++) await page.keyboard.type("x", { delay: 30 });
  return page.evaluate(() => (window as unknown as { __k: number[] }).__k);
}

await startServiceDouble();
try {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i + 1}: the quick brown fox jumps over the lazy dog, again and again.`);
  const last = paragraphs.at(-1)!;
  const doc = await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Long report" });
  await control("POST", "/__control/office", { seed: { documentId: doc.id, paragraphs } });

  const { page, close } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Office", exact: true }).first().click();
  // First open online fills both local stores (the second through the test-mode switch).
  await open(page, "Long report", last);
  await page.getByRole("button", { name: "Back" }).click();
  await page.evaluate(() => ((window as unknown as Record<string, unknown>).__corvantaOfficeStore = "indexeddb"));
  await open(page, "Long report", last);
  await page.getByRole("button", { name: "Back" }).click();

  await control("POST", "/__control/office", { refuse: true });
  const host: number[] = [];
  const idb: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    for (const [store, out] of [["host", host], ["indexeddb", idb]] as const) {
      await page.evaluate((s) => ((window as unknown as Record<string, unknown>).__corvantaOfficeStore = s), store);
      out.push(await open(page, "Long report", last));
      await page.getByRole("button", { name: "Back" }).click();
    }
  }
  console.log(`reopen offline to editable (median of ${RUNS}): host database ${median(host)} ms, y-indexeddb ${median(idb)} ms, ratio ${(median(host) / median(idb)).toFixed(2)}`);

  // Keystrokes with no connection and no peer.
  await page.evaluate(() => ((window as unknown as Record<string, unknown>).__corvantaOfficeStore = "host"));
  await open(page, "Long report", last);
  await page.getByLabel("Document text").getByText(paragraphs[0]!).click();
  const alone = await keystrokes(page, 60);
  await page.getByRole("button", { name: "Back" }).click();

  // Keystrokes while a peer types ten characters a second.
  await control("POST", "/__control/office", { refuse: false });
  const milo = await peer("milo@corvanta.test", "Milo Fischer", doc.id);
  const ydoc = milo.doc;
  const typing = setInterval(() => {
    const p = ydoc.getXmlFragment("default").get(1500) as Y.XmlElement;
    const t = p.get(0) as Y.XmlText;
    t.insert(t.length, "y");
  }, 100);
  await open(page, "Long report", last);
  await page.getByText("Offline — edits saved on this device").waitFor({ state: "detached", timeout: 30_000 });
  await page.getByLabel("Document text").getByText(paragraphs[0]!).click();
  const shared = await keystrokes(page, 60);
  clearInterval(typing);
  milo.close();
  console.log(`keystroke to paint: alone p50 ${pct(alone, 50).toFixed(1)} ms p95 ${pct(alone, 95).toFixed(1)} ms; with a typing peer p50 ${pct(shared, 50).toFixed(1)} ms p95 ${pct(shared, 95).toFixed(1)} ms; ratio p50 ${(pct(shared, 50) / pct(alone, 50)).toFixed(2)}`);
  await close();
} catch (e) {
  console.error("office figures failed:", e);
} finally {
  await control("POST", "/__control/office", { refuse: false }).catch(() => {});
  process.exit(0);
}
