// Composer keystroke to the painted preview, with a 3,000-character caption, ten accounts chosen
// and the preview shown, against a bare text area in the same page; in the real app against the
// double. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/social_composer_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const KEYS = Number(process.env.KEYS ?? 200);
const d = await startDouble({ port: 0 });
setServiceOrigin(`http://localhost:${d.port}`);
// Five more accounts beside the seeded five: ten in all.
await fetch(`${d.url}/__control/social`, {
  method: "POST",
  headers: { "content-type": "application/json" },
  body: JSON.stringify({
    extraAccounts: [
      { provider: "facebook", displayName: "Northwind Events" },
      { provider: "instagram", displayName: "northwind.studio" },
      { provider: "linkedin", displayName: "Northwind Research" },
      { provider: "linkedin", displayName: "Northwind Careers" },
      { provider: "facebook", displayName: "Northwind Support" },
    ],
  }),
});
const app = await launchApp();
try {
  const page = app.page;
  await signIn(page, "sofia@corvanta.test");
  await page.getByRole("button", { name: "Social", exact: true }).click();
  await page.getByRole("navigation", { name: "Social sections" }).getByRole("button", { name: "Compose" }).click();
  const chips = page.getByLabel("Platforms", { exact: true });
  for (const name of ["Facebook", "Instagram", "LinkedIn", "X (Twitter)"]) await chips.getByRole("button", { name }).click();
  await chips.getByText("10 accounts selected").waitFor();
  await page.getByTestId("post-preview").waitFor();
  const unit = "Spring release day #launch #Productivity — bring the whole team into one place. ";
  const caption = unit.repeat(Math.ceil(3000 / unit.length)).slice(0, 2999);
  const figures = (await page.evaluate(
    `(async () => {
      const keys = ${KEYS};
      const caption = ${JSON.stringify(caption)};
      const setter = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
      const frame = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
      const preview = document.querySelector('[data-testid="preview-caption"]');
      async function run(el, check) {
        setter.call(el, caption);
        el.dispatchEvent(new Event("input", { bubbles: true }));
        await frame();
        const times = [];
        for (let i = 0; i < keys; i++) {
          const text = caption.slice(0, 2999 - (i % 2)) + (i % 2 ? "x" : "");
          const t0 = performance.now();
          setter.call(el, text);
          el.dispatchEvent(new Event("input", { bubbles: true }));
          await frame();
          times.push(performance.now() - t0);
          if (check && preview.textContent !== text) throw new Error("the preview did not follow the caption");
        }
        times.sort((a, b) => a - b);
        return { median: times[Math.floor(times.length / 2)], p95: times[Math.floor(times.length * 0.95)] };
      }
      const field = document.querySelector('textarea[aria-label="Caption"]');
      const composer = await run(field, true);
      const bare = document.createElement("textarea");
      bare.className = field.className;
      field.parentElement.appendChild(bare);
      const plain = await run(bare, false);
      bare.remove();
      return { composer, plain };
    })()`,
  )) as { composer: { median: number; p95: number }; plain: { median: number; p95: number } };
  console.log(
    `social composer keystroke → painted preview, 3,000-character caption, 10 accounts: median ${figures.composer.median.toFixed(1)} ms (p95 ${figures.composer.p95.toFixed(1)}), ` +
      `bare text area ${figures.plain.median.toFixed(1)} ms (p95 ${figures.plain.p95.toFixed(1)}); ratio ${(figures.composer.median / figures.plain.median).toFixed(2)}× (goal ≤ 2× and < 16 ms)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
