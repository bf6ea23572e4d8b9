// The interviewer's avatar: frames per second of the live panel while Zav keeps speaking (lip sync
// and blinks moving the morph targets) against the same scene with the morph updates off, in the
// real app under Xvfb, alternating rounds. Prints figures; never fails on speed.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/avatar_figures.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 4);
const SECONDS = Number(process.env.SECONDS ?? 5);
const SESSION = "s-live";
const med = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;

const d = await startDouble({ port: 3000 });
const control = (path: string, body: unknown) =>
  fetch(`${d.url}/__control/ai-interview/${path}`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(body) });
const app = await launchApp();
let talking: ReturnType<typeof setInterval> | undefined;
try {
  const page = app.page;
  await signIn(page, "rhea@corvanta.test");
  await page.getByRole("button", { name: "Interviews", exact: true }).first().click();
  await page.getByTestId("session-row").filter({ hasText: "Lena Park" }).getByRole("button", { name: "AI interview" }).click();
  await page.getByRole("button", { name: "Start interview" }).click();
  await page.getByTestId("ai-interview-live").waitFor({ timeout: 30_000 });
  // Enough questions for the whole run; a new one every three seconds keeps Zav speaking.
  await control("questions", {
    sessionId: SESSION,
    questions: Array.from({ length: 200 }, (_, i) => `Question ${i + 1}: tell me about the hardest bug you fixed and what you measured first.`),
  });
  talking = setInterval(() => void control("answer", { sessionId: SESSION, answer: "An answer." }), 3000);
  for (let t = Date.now(); ((await page.evaluate("window.__corvantaTest.aiAvatarState()")) as { mode?: string } | null)?.mode !== "3d";) {
    if (Date.now() - t > 30_000) throw new Error("the avatar did not load");
    await new Promise((r) => setTimeout(r, 200));
  }
  // A string, so the page runs it as written (no helpers of the bundler).
  const fps = (on: boolean) =>
    page.evaluate(`(async () => {
      await window.__corvantaTest.setAvatarMorphUpdates(${on});
      return new Promise((resolve) => {
        let frames = 0;
        const t0 = performance.now();
        const tick = () => {
          frames++;
          const t = performance.now() - t0;
          if (t < ${SECONDS * 1000}) requestAnimationFrame(tick);
          else resolve(frames / (t / 1000));
        };
        requestAnimationFrame(tick);
      });
    })()`) as Promise<number>;
  const withMorphs: number[] = [];
  const without: number[] = [];
  for (let r = 0; r < ROUNDS; r++) {
    withMorphs.push(await fps(true));
    without.push(await fps(false));
  }
  const a = med(withMorphs);
  const b = med(without);
  console.log(
    `Avatar frame rate while speaking: with lip sync and blinks ${a.toFixed(1)} fps, morph updates off ${b.toFixed(1)} fps, ratio ${(a / b).toFixed(2)}× (goal ≥ 0.9×)`,
  );
} finally {
  if (talking) clearInterval(talking);
  await app.close();
  await d.close();
}
