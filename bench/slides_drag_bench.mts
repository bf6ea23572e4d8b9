// A 100-slide deck of 20 elements per slide in the real app: the time to open it to the first slide
// with every thumbnail drawn, and the time between frames while an element is dragged for 2 s, each
// against a deck of one such slide (the same drawing with a small shared document). Prints
// figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/slides_drag_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { officeRooms, restoreRoom } from "../testing/service/src/routes/office-rooms.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { apiAs } from "../e2e/tests/projects/support.ts";
import { openOffice, row } from "../e2e/tests/office/support.ts";
import { Y } from "../e2e/tests/office/peer.ts";

const SLIDES = 100;
const PER_SLIDE = 20;

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)]!, p95: s[Math.floor(s.length * 0.95)]!, max: s[s.length - 1]! };
};
const fmt = (x: { median: number; p95: number; max: number }) => `median ${x.median.toFixed(1)} ms, p95 ${x.p95.toFixed(1)} ms, max ${x.max.toFixed(1)} ms`;

/** Texts, rectangles, lines and a table, spread over the slide, as a room update. */
function deck(slides: number): Uint8Array {
  const doc = new Y.Doc();
  const list = doc.getArray<Y.Map<unknown>>("slides.list");
  doc.transact(() => {
    for (let s = 0; s < slides; s++) {
      const m = new Y.Map<unknown>();
      m.set("id", `s${s}`);
      m.set("bg", "#ffffff");
      const els = new Y.Array<Y.Map<unknown>>();
      els.push(
        Array.from({ length: PER_SLIDE }, (_, i) => {
          const e = new Y.Map<unknown>();
          const kind = i % 4 === 0 ? "text" : i % 4 === 1 ? "rect" : i % 4 === 2 ? "line" : "table";
          const fields: Record<string, unknown> = { id: `e${s}-${i}`, type: kind, x: 40 + (i % 5) * 180, y: 40 + Math.floor(i / 5) * 120, w: 150, h: 90 };
          if (kind === "text") Object.assign(fields, { text: `Slide ${s + 1} point ${i}`, fontSize: 20 });
          if (kind === "table") Object.assign(fields, { rows: 3, cols: 3, cells: Array.from({ length: 9 }, (_, k) => String(k)) });
          if (kind === "line") Object.assign(fields, { arrow: "end", h: 0 });
          for (const [k, v] of Object.entries(fields)) e.set(k, v);
          return e;
        }),
      );
      m.set("elements", els);
      list.push([m]);
    }
  });
  return Y.encodeStateAsUpdate(doc);
}

const d = await startDouble({ port: 3000 });
const app = await launchApp();
try {
  const make = async (title: string, slides: number) => {
    const id = (await apiAs("ada@corvanta.test", "POST", "/office/documents", { kind: "slides", title })).id as string;
    restoreRoom(officeRooms().doc(id), deck(slides));
  };
  await make("Large deck", SLIDES);
  await make("One slide", 1);
  const page = app.page;
  await signIn(page, "ada@corvanta.test");

  const open = async (title: string, slides: number) => {
    const t0 = Date.now();
    await openOffice(page);
    await row(page, title)
      .getByRole("button", { name: `Open ${title}` })
      .click();
    await page.locator('[data-element-id="e0-0"]').waitFor({ timeout: 300_000 });
    await page.locator(`[data-thumb="${slides - 1}"]`).waitFor({ timeout: 300_000 });
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    return Date.now() - t0;
  };
  const drag = async (): Promise<number[]> => {
    const box = (await page.locator('[data-element-id="e0-1"]').boundingBox())!;
    // As text, so the transpiler adds no helper the page does not have.
    await page.evaluate(`(() => {
      window.frames_ = [];
      window.stop_ = false;
      let last = performance.now();
      const tick = () => {
        const now = performance.now();
        window.frames_.push(now - last);
        last = now;
        if (!window.stop_) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    })()`);
    await page.mouse.move(box.x + 10, box.y + 10);
    await page.mouse.down();
    const t0 = Date.now();
    for (let i = 0; Date.now() - t0 < 2000; i++) await page.mouse.move(box.x + 10 + (i % 200), box.y + 10 + ((i * 3) % 150));
    await page.mouse.up();
    return page.evaluate(() => {
      const w = window as unknown as { frames_: number[]; stop_: boolean };
      w.stop_ = true;
      return w.frames_.slice(1);
    });
  };
  const run = async (title: string, slides: number) => {
    const ms = await open(title, slides);
    const frames = stats(await drag());
    await page.getByRole("button", { name: "Back", exact: true }).click();
    return { ms, frames };
  };
  // Once each to warm up, then measured.
  await run("Large deck", SLIDES);
  await run("One slide", 1);
  const large = await run("Large deck", SLIDES);
  const small = await run("One slide", 1);
  console.log(`slides open to the first slide with all thumbnails: ${SLIDES} slides × ${PER_SLIDE} elements ${large.ms} ms; one slide ${small.ms} ms`);
  console.log(
    `slides drag, 2 s, frame to frame: ${SLIDES}-slide deck ${fmt(large.frames)}; one-slide deck ${fmt(small.frames)}; ` +
      `ratio of medians ${(large.frames.median / small.frames.median).toFixed(2)}× (goal within 1.5×, no frame over 33 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
