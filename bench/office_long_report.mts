// The set-up the office editor benches share: Ada's document of about 100 pages (3,000 paragraphs)
// seeded in the double, Milo granted as its editor (a peer writes into the room only with a grant),
// the app signed in as Ada on the office list, and the document opened once online so the device
// holds it for offline rounds.
import type { Page } from "playwright-core";
import { launchApp } from "../e2e/lib/app.ts";
import { control } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { apiAs } from "../e2e/tests/office/support.ts";
import { IDS } from "../testing/service/src/seed.ts";

export const TITLE = "Long report";
export const PARAGRAPHS = Array.from({ length: 3000 }, (_, i) => `Paragraph ${i + 1}: the quick brown fox jumps over the lazy dog, again and again.`);
export const LAST = PARAGRAPHS.at(-1)!;

/** Opens the long report from the list and waits until its last paragraph is painted. */
export async function openReport(page: Page): Promise<void> {
  await page.getByRole("button", { name: `Open ${TITLE}` }).click();
  await page.getByLabel("Document text").getByText(LAST, { exact: true }).waitFor({ timeout: 120_000 });
}

export async function longReport(): Promise<{ docId: string; page: Page; close(): Promise<void> }> {
  const doc = await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "doc", title: TITLE });
  await control("POST", "/__control/office", { seed: { documentId: doc.id, paragraphs: PARAGRAPHS } });
  await apiAs("ada@corvanta.test", "POST", `/office/documents/${doc.id}/permissions`, {
    principalType: "user",
    principalId: IDS.users.member,
    role: "editor",
    expiresAt: null,
  });
  const { page, close } = await launchApp();
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Office", exact: true }).first().click();
  await openReport(page);
  await page.getByRole("button", { name: "Back" }).click();
  return { docId: doc.id as string, page, close };
}

/** Per key: from its keydown to the first frame after the editor's text took it. */
export async function typeAndTime(page: Page, paragraph: number, keys: number): Promise<number[]> {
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
  for (let i = 0; i < keys; i++) await page.keyboard.type("k", { delay: 40 });
  return page.evaluate(() => (window as unknown as { __keys: { times: number[] } }).__keys.times);
}
