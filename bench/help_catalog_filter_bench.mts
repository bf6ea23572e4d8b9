// Filtering a catalogue of 500 tutorials: keystroke in "Search tutorials…" to the painted list,
// against a bare input in the same page, in the real app against the double. Prints figures;
// never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/help_catalog_filter_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const KEYS = Number(process.env.KEYS ?? 120);
const d = await startDouble({ port: 3000 });
await fetch(d.url + "/__control/tutorials", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ generate: 500 - 6 }) });
const app = await launchApp();
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Settings", exact: true }).click();
  await page.getByRole("navigation", { name: "Settings sections" }).getByRole("button", { name: "About", exact: true }).click();
  await page.getByRole("button", { name: "Open Docs" }).click();
  await page.locator('[data-testid="tutorial-card"][data-slug="generated-493"]').first().waitFor({ timeout: 30_000 });
  // Texts that narrow and widen the list the way typing and erasing do.
  const word = "guide 4 on hrms";
  const texts = Array.from({ length: KEYS }, (_, i) => {
    const k = i % (2 * word.length);
    return word.slice(0, k < word.length ? k + 1 : 2 * word.length - k);
  });
  const figures = await page.evaluate(
    `(async () => {
      const texts = ${JSON.stringify(texts)};
      const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      async function run(el) {
        const times = [];
        for (const t of texts) {
          const t0 = performance.now();
          setter.call(el, t);
          el.dispatchEvent(new Event("input", { bubbles: true }));
          await frame();
          times.push(performance.now() - t0);
        }
        setter.call(el, "");
        el.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        times.sort((a, b) => a - b);
        return { median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)] };
      }
      const search = document.querySelector('input[aria-label="Search tutorials…"]');
      const catalogue = await run(search);
      const bare = document.createElement("input");
      bare.className = search.className;
      search.parentElement.appendChild(bare);
      const plain = await run(bare);
      bare.remove();
      return { catalogue, plain };
    })()`,
  );
  const f = figures as { catalogue: { median: number; p95: number }; plain: { median: number; p95: number } };
  console.log(
    `tutorial search keystroke → painted list, 500 tutorials: median ${f.catalogue.median.toFixed(1)} ms (p95 ${f.catalogue.p95.toFixed(1)}), ` +
      `bare input ${f.plain.median.toFixed(1)} ms (p95 ${f.plain.p95.toFixed(1)}); ratio ${(f.catalogue.median / f.plain.median).toFixed(2)}× (goal ≤ 2× and < 16 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
