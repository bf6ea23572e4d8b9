// A guided-tour step that changes view: from "Next" to the highlight drawn on the new page,
// against the floor of the 80 ms first look plus the same view switch (Drive to home) measured
// alone, in the real app against the double. Prints figures; never fails on time.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/help_tour_step_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 15);
const d = await startDouble({ port: 3000 });
const tour = {
  id: "bench-tour",
  slug: "bench-tour",
  title: "Bench tour",
  description: "Drive, then home.",
  moduleId: "collaboration",
  type: "walkthrough",
  category: "bench",
  estimatedMinutes: 1,
  content: {
    steps: [
      { id: "b1", title: "Drive", view: "files", targetId: "nav-files", placement: "right" },
      { id: "b2", title: "Home", view: "home", targetId: "screen-home", placement: "center" },
    ],
    sections: [],
    videoUrl: null,
    transcript: null,
    outcome: null,
  },
};
await fetch(d.url + "/__control/tutorials", { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ tutorials: [tour] }) });
const app = await launchApp();
const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
try {
  const { page } = app;
  await signIn(page, "ada@corvanta.test");
  const drive = () => page.getByRole("navigation", { name: "Navigation" }).getByRole("button", { name: "Drive", exact: true }).click();
  const onDrive = () => page.locator('[data-testid="page"][data-view="files"]').waitFor();
  const alone: number[] = [];
  const step: number[] = [];
  for (let i = 0; i < ROUNDS; i++) {
    await drive();
    await onDrive();
    alone.push(
      (await page.evaluate(`(async () => {
        const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const t0 = performance.now();
        document.querySelector('nav[aria-label="Navigation"] [data-view="home"]').click();
        for (;;) {
          await painted();
          const el = document.querySelector('[data-tour-id="screen-home"]');
          if (el && el.getBoundingClientRect().height > 0) return performance.now() - t0;
        }
      })()`)) as number,
    );

    await drive();
    await onDrive();
    await page.getByRole("button", { name: "Contextual help" }).click();
    await page
      .getByRole("dialog", { name: "Help for this screen" })
      .getByRole("button", { name: /Bench tour/ })
      .click();
    await page.getByRole("dialog", { name: "Bench tour — step 1 of 2" }).waitFor();
    step.push(
      (await page.evaluate(`(async () => {
        const painted = () => new Promise((r) => requestAnimationFrame(() => setTimeout(r, 0)));
        const card = document.querySelector('[data-testid="walkthrough-card"]');
        const next = [...card.querySelectorAll("button")].find((b) => b.textContent.trim() === "Next");
        const t0 = performance.now();
        next.click();
        for (;;) {
          await painted();
          const c = document.querySelector('[data-testid="walkthrough-card"]');
          if (document.querySelector('[data-testid="walkthrough-highlight"]') && c && c.getAttribute("aria-label").endsWith("step 2 of 2")) return performance.now() - t0;
        }
      })()`)) as number,
    );
    await page.keyboard.press("Escape");
    await page.getByTestId("walkthrough").waitFor({ state: "detached" });
  }
  const floor = 80 + median(alone);
  console.log(
    `tour step with a view change, Next → highlight drawn: median ${median(step).toFixed(1)} ms over ${ROUNDS}; ` +
      `view switch alone ${median(alone).toFixed(1)} ms, floor 80 ms + switch = ${floor.toFixed(1)} ms; ratio ${(median(step) / floor).toFixed(2)}× (goal ≤ 1.2×)`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
