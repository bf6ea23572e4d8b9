// Keystroke to paint in a document of about 100 pages (3,000 paragraphs) while a Node peer types ten
// characters a second into it, against the same editor with no connection and no peer (goal within
// 1.5×). The two conditions alternate over several rounds so a change in the machine's load meets
// both alike. Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/office_keystroke.mts
import type { Page } from "playwright-core";
import { launchApp } from "../e2e/lib/app.ts";
import { control, startServiceDouble } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { apiAs } from "../e2e/tests/office/support.ts";
import { peer, Y } from "../e2e/tests/office/peer.ts";
import { IDS } from "../testing/service/src/seed.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 3);
const KEYS = Number(process.env.KEYS ?? 40);
const step = (what: string) => console.error(`  … ${what}`);
const quantile = (xs: number[], q: number) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(q * xs.length))] ?? NaN;

async function openDoc(page: Page, title: string, last: string) {
  await page.getByRole("button", { name: `Open ${title}` }).click();
  await page.getByLabel("Document text").getByText(last, { exact: true }).waitFor({ timeout: 120_000 });
}

/** Per key: from its keydown to the first frame after the editor's text took it. */
async function typeAndTime(page: Page, paragraph: number): Promise<number[]> {
  // By position: earlier rounds have typed into these paragraphs.
  await page.getByLabel("Document text").locator("p").nth(paragraph).click();
  await page.evaluate(() => {
    const w = window as unknown as { __keys: { down: number; times: number[] } };
    w.__keys = { down: 0, times: [] };
    const editor = document.querySelector(".office-editor")!;
    addEventListener("keydown", () => (w.__keys.down = performance.now()), { capture: true });
    new MutationObserver(() => {
      const down = w.__keys.down;
      if (!down) return;
      w.__keys.down = 0;
      requestAnimationFrame(() => w.__keys.times.push(performance.now() - down));
    }).observe(editor, { subtree: true, childList: true, characterData: true });
  });
  for (let i = 0; i < KEYS; i++) await page.keyboard.type("k", { delay: 40 });
  return page.evaluate(() => (window as unknown as { __keys: { times: number[] } }).__keys.times);
}

await startServiceDouble();
try {
  const paragraphs = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i + 1}: the quick brown fox jumps over the lazy dog, again and again.`);
  const last = paragraphs.at(-1)!;
  const doc = await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: "Long report" });
  await control("POST", "/__control/office", { seed: { documentId: doc.id, paragraphs } });
  // The peer writes into the room, so it needs its own editor's grant on Ada's document.
  await apiAs("ada@corvanta.test", "POST", `/office/documents/${doc.id}/permissions`, { principalType: "user", principalId: IDS.users.member, role: "editor", expiresAt: null });
  const { page, close } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Office", exact: true }).first().click();
  // Opened once online so the device holds the document for the offline rounds.
  await openDoc(page, "Long report", last);
  await page.getByRole("button", { name: "Back" }).click();

  const alone: number[] = [];
  const shared: number[] = [];
  const rounds: string[] = [];
  for (let r = 0; r < ROUNDS; r++) {
    step(`round ${r + 1}: alone`);
    await control("POST", "/__control/office", { refuse: true });
    await openDoc(page, "Long report", last);
    const a = await typeAndTime(page, 0);
    await page.getByRole("button", { name: "Back" }).click();

    step(`round ${r + 1}: with a peer`);
    await control("POST", "/__control/office", { refuse: false });
    const milo = await peer("milo@corvanta.test", "Milo Fischer", doc.id);
    const typing = setInterval(() => {
      const t = (milo.doc.getXmlFragment("default").get(1500) as Y.XmlElement).get(0) as Y.XmlText;
      t.insert(t.length, "y");
    }, 100);
    step("peer joined");
    await openDoc(page, "Long report", last);
    await page.getByText("Offline — edits saved on this device").waitFor({ state: "detached", timeout: 30_000 });
    const s = await typeAndTime(page, 1);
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
  console.log(`  ratio p50 ${(quantile(shared, 0.5) / quantile(alone, 0.5)).toFixed(2)}×, p95 ${(quantile(shared, 0.95) / quantile(alone, 0.95)).toFixed(2)}× (goal 1.5×)`);
  await close();
} catch (e) {
  console.error("keystroke figure failed:", e);
} finally {
  await control("POST", "/__control/office", { refuse: false }).catch(() => {});
  process.exit(0);
}
