// Office figures in the real app, on a document of about 100 pages (3,000 paragraphs):
// - reopening it offline from the host-database store to an editable view, against loading the same
//   state from y-indexeddb in the same page (goal: within 1.5×);
// - keystroke to paint while a Node peer types, against the same editor with no connection and no
//   peer (goal: within 1.5×; bench/office_keystroke.mts alternates the two over several rounds).
// Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/office_figures.mts
import type { Page } from "playwright-core";
import { control, startServiceDouble } from "../e2e/lib/double.ts";
import { peer, Y } from "../e2e/tests/office/peer.ts";
import { longReport, openReport, typeAndTime } from "./office_long_report.mts";

const RUNS = 5;
const KEYS = 60;
const step = (what: string) => console.error(`  … ${what}`);
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)] ?? NaN;
const pct = (xs: number[], p: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor((p / 100) * xs.length))] ?? NaN;
const useStore = (page: Page, store: string) => page.evaluate(`window.__corvantaOfficeStore = ${JSON.stringify(store)}`);

/** Milliseconds from the click on the document until its last paragraph is painted. */
async function timedOpen(page: Page): Promise<number> {
  const t0 = Date.now();
  await openReport(page);
  await page.evaluate("new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)))");
  return Date.now() - t0;
}

await startServiceDouble();
try {
  // The set-up's first open, online, filled the host store; one more through the test-mode switch fills y-indexeddb.
  const { docId, page, close } = await longReport();
  await useStore(page, "indexeddb");
  await openReport(page);
  await page.getByRole("button", { name: "Back" }).click();

  step("reopening offline");
  await control("POST", "/__control/office", { refuse: true });
  const host: number[] = [];
  const idb: number[] = [];
  for (let i = 0; i < RUNS; i++) {
    for (const [store, out] of [
      ["host", host],
      ["indexeddb", idb],
    ] as const) {
      await useStore(page, store);
      out.push(await timedOpen(page));
      await page.getByRole("button", { name: "Back" }).click();
    }
  }
  console.log(
    `reopen offline to editable (median of ${RUNS}): host database ${median(host)} ms, y-indexeddb ${median(idb)} ms, ratio ${(median(host) / median(idb)).toFixed(2)}`,
  );

  step("keystrokes alone, offline");
  await useStore(page, "host");
  await openReport(page);
  const alone = await typeAndTime(page, 0, KEYS);
  await page.getByRole("button", { name: "Back" }).click();

  step("keystrokes while a peer types");
  await control("POST", "/__control/office", { refuse: false });
  const milo = await peer("milo@corvanta.test", "Milo Fischer", docId);
  const typing = setInterval(() => {
    const t = (milo.doc.getXmlFragment("default").get(1500) as Y.XmlElement).get(0) as Y.XmlText;
    t.insert(t.length, "y");
  }, 100);
  await openReport(page);
  await page.getByText("Offline — edits saved on this device").waitFor({ state: "detached", timeout: 30_000 });
  const shared = await typeAndTime(page, 1, KEYS);
  clearInterval(typing);
  milo.close();
  console.log(
    `keystroke to paint: alone p50 ${pct(alone, 50).toFixed(1)} ms p95 ${pct(alone, 95).toFixed(1)} ms; with a typing peer p50 ${pct(shared, 50).toFixed(1)} ms p95 ${pct(shared, 95).toFixed(1)} ms; ratio p50 ${(pct(shared, 50) / pct(alone, 50)).toFixed(2)}`,
  );
  await close();
} catch (e) {
  console.error("office figures failed:", e);
} finally {
  await control("POST", "/__control/office", { refuse: false }).catch(() => {});
  process.exit(0);
}
