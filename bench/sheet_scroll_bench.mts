// Scrolling a filled 10,000 × 26 spreadsheet in the real app: the time between frames during a
// scripted scroll (a fixed step every frame, down then right), against the same grid with empty
// cells. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/sheet_scroll_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { officeRooms } from "../testing/service/src/routes/office-rooms.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { apiAs } from "../e2e/tests/projects/support.ts";
import { openOffice, row } from "../e2e/tests/office/support.ts";
import { cell } from "../e2e/tests/office/sheet-support.ts";

const ROWS = 10_000;
const COLS = 26;
const FRAMES = Number(process.env.FRAMES ?? 240);

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)]!, p95: s[Math.floor(s.length * 0.95)]!, max: s[s.length - 1]! };
};
const fmt = (x: { median: number; p95: number; max: number }) => `median ${x.median.toFixed(1)} ms, p95 ${x.p95.toFixed(1)} ms, max ${x.max.toFixed(1)} ms`;

const d = await startDouble({ port: 3000 });
const app = await launchApp();
try {
  const make = async (title: string) => (await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "sheet", title })).id as string;
  const filled = await make("Filled sheet");
  await make("Empty sheet");
  // Texts, whole and decimal numbers, currency and percent formats, bold headers and a formula column.
  const doc = officeRooms().doc(filled);
  const cells = doc.getMap<string>("sheet.cells");
  doc.transact(() => {
    for (let r = 0; r < ROWS; r++) {
      for (let c = 0; c < COLS; c++) {
        const v = c === 0 ? `Row ${r + 1}` : c === COLS - 1 ? `=B${r + 1}+C${r + 1}` : String(c % 3 ? (r * 31 + c * 7) % 1000 : ((r + c) * 1.37).toFixed(2));
        const s = r === 0 ? { b: true } : c % 5 === 1 ? { fmt: "currency" } : c % 5 === 2 ? { fmt: "percent" } : undefined;
        cells.set(`main:${r},${c}`, JSON.stringify(s ? { v, s } : { v }));
      }
    }
  });

  const page = app.page;
  await signIn(page, "ada@corvanta.test");
  const scroll = async (title: string): Promise<number[]> => {
    const t0 = Date.now();
    await openOffice(page);
    await row(page, title)
      .getByRole("button", { name: `Open ${title}` })
      .click();
    await (title === "Filled sheet" ? cell(page, "A2").getByText("Row 2") : page.getByRole("grid", { name: "Spreadsheet grid" })).waitFor({ timeout: 300_000 });
    console.log(`${title} open and drawn in ${Date.now() - t0} ms`);
    return page.evaluate(async (frames) => {
      const grid = document.querySelector('[role="grid"]') as HTMLElement;
      grid.scrollTop = 0;
      grid.scrollLeft = 0;
      await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
      const times: number[] = [];
      let last = performance.now();
      for (let i = 0; i < frames; i++) {
        if (i < (frames * 3) / 4) grid.scrollTop += 90;
        else grid.scrollLeft += 60;
        await new Promise((r) => requestAnimationFrame(r));
        const now = performance.now();
        times.push(now - last);
        last = now;
      }
      return times;
    }, FRAMES);
  };
  // Each sheet once to warm up, then measured.
  await scroll("Filled sheet");
  await page.getByRole("button", { name: "Back" }).click();
  await scroll("Empty sheet");
  await page.getByRole("button", { name: "Back" }).click();
  const full = stats(await scroll("Filled sheet"));
  await page.getByRole("button", { name: "Back" }).click();
  const empty = stats(await scroll("Empty sheet"));
  console.log(
    `sheet scroll, ${FRAMES} frames, frame to frame: filled ${ROWS.toLocaleString("en")} × ${COLS} ${fmt(full)}; empty cells ${fmt(empty)}; ` +
      `ratio of medians ${(full.median / empty.median).toFixed(2)}× (goal within 1.2×, no frame over 50 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
