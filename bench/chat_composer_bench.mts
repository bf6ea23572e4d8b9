// Composer keystroke to paint with a 5,000-character draft full of markup, against a bare text
// area in the same page, in the real app against the double. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/chat_composer_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const KEYS = Number(process.env.KEYS ?? 200);
const d = await startDouble({ port: 3000 });
const app = await launchApp();
try {
  await signIn(app.page, "ada@corvanta.test");
  await app.page.getByRole("button", { name: "Channels", exact: true }).first().click();
  await app.page.getByTestId("composer").locator("textarea").waitFor();
  const unit = "**bold** and *it* with `code`, ~~gone~~ see https://example.com/x @Milo ";
  const draft = unit.repeat(Math.ceil(5000 / unit.length)).slice(0, 5000);
  // One keystroke: set the value as typing does, fire "input", and time to the frame after paint.
  const figures = await app.page.evaluate(
    `(async () => {
      const keys = ${KEYS};
      const draft = ${JSON.stringify(draft)};
      const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      async function run(el) {
        setter.call(el, draft);
        el.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        const times = [];
        for (let i = 0; i < keys; i++) {
          const t0 = performance.now();
          setter.call(el, draft + "x".repeat(i + 1));
          el.dispatchEvent(new Event("input", { bubbles: true }));
          await frame();
          times.push(performance.now() - t0);
        }
        times.sort((a, b) => a - b);
        return { median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)] };
      }
      const composer = await run(document.querySelector('[data-testid="composer"] textarea'));
      const bare = document.createElement("textarea");
      bare.className = document.querySelector('[data-testid="composer"] textarea').className.replace("text-transparent", "");
      document.body.appendChild(bare);
      const plain = await run(bare);
      bare.remove();
      return { composer, plain };
    })()`,
  );
  const f = figures as { composer: { median: number; p95: number }; plain: { median: number; p95: number } };
  console.log(
    `composer keystroke → paint, 5,000-character markup draft: median ${f.composer.median.toFixed(1)} ms (p95 ${f.composer.p95.toFixed(1)}), ` +
      `bare text area ${f.plain.median.toFixed(1)} ms (p95 ${f.plain.p95.toFixed(1)}); ratio ${(f.composer.median / f.plain.median).toFixed(2)}× (goal ≤ 1.5× and < 16 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
