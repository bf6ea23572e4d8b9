// Keystroke to paint in a document of about 100 pages (3,000 paragraphs) while a Node peer types ten
// characters a second into it, against the same editor with no connection and no peer (goal within
// 1.5×). The two conditions alternate over several rounds so a change in the machine's load meets
// both alike. Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/office_keystroke.mts
import { control, startServiceDouble } from "../e2e/lib/double.ts";
import { peer, Y } from "../e2e/tests/office/peer.ts";
import { longReport, openReport, typeAndTime } from "./office_long_report.mts";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const KEYS = Number(process.env.KEYS ?? 40);
const step = (what: string) => console.error(`  … ${what}`);
const quantile = (xs: number[], q: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))] ?? NaN;

await startServiceDouble();
try {
  const { docId, page, close } = await longReport();

  const alone: number[] = [];
  const shared: number[] = [];
  const rounds: string[] = [];
  for (let r = 0; r < ROUNDS; r++) {
    step(`round ${r + 1}: alone`);
    await control("POST", "/__control/office", { refuse: true });
    await openReport(page);
    const a = await typeAndTime(page, 0, KEYS);
    await page.getByRole("button", { name: "Back" }).click();

    step(`round ${r + 1}: with a peer`);
    await control("POST", "/__control/office", { refuse: false });
    const milo = await peer("milo@corvanta.test", "Milo Fischer", docId);
    const typing = setInterval(() => {
      const t = (milo.doc.getXmlFragment("default").get(1500) as Y.XmlElement).get(0) as Y.XmlText;
      t.insert(t.length, "y");
    }, 100);
    step("peer joined");
    await openReport(page);
    await page.getByText("Offline — edits saved on this device").waitFor({ state: "detached", timeout: 30_000 });
    const s = await typeAndTime(page, 1, KEYS);
    clearInterval(typing);
    milo.close();
    await page.getByRole("button", { name: "Back" }).click();
    alone.push(...a);
    shared.push(...s);
    rounds.push(`${quantile(a, 0.5).toFixed(1)}/${quantile(s, 0.5).toFixed(1)}`);
  }
  console.log(`keystroke to paint over ${ROUNDS} rounds of ${KEYS} keys (p50 alone/with peer per round: ${rounds.join(", ")} ms)`);
  console.log(`  alone: p50 ${quantile(alone, 0.5).toFixed(1)} ms, p95 ${quantile(alone, 0.95).toFixed(1)} ms (${alone.length} keys)`);
  console.log(`  with a typing peer: p50 ${quantile(shared, 0.5).toFixed(1)} ms, p95 ${quantile(shared, 0.95).toFixed(1)} ms (${shared.length} keys)`);
  console.log(
    `  ratio p50 ${(quantile(shared, 0.5) / quantile(alone, 0.5)).toFixed(2)}×, p95 ${(quantile(shared, 0.95) / quantile(alone, 0.95)).toFixed(2)}× (goal 1.5×)`,
  );
  await close();
} catch (e) {
  console.error("keystroke figure failed:", e);
} finally {
  await control("POST", "/__control/office", { refuse: false }).catch(() => {});
  process.exit(0);
}
