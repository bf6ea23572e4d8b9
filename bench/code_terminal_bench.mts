// Terminal figures in the real app against the double. Prints figures; never fails on time.
// About 5 MB of coloured build output with progress lines, streamed into a running command at
// 10,000 lines/s through realtime chunks: the time until its last line is painted and the frame
// times meanwhile, against the same cleaned text added to a plain <pre> at the same rate by
// timers in the same page (and, as a reference, all of it set as textContent at once).
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/code_terminal_bench.mts
import { startDouble } from "../testing/service/src/server.ts";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { control } from "../e2e/lib/double.ts";
import { apiAs } from "../e2e/tests/projects/support.ts";

const BYTES = Number(process.env.BYTES ?? 5_000_000);
const RATE = Number(process.env.RATE ?? 10_000);
const WS = "0000007c-0000-4000-8000-000000000001";
const ADA = "ada@corvanta.test";

const p95 = (xs: number[]) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length * 0.95)] ?? 0;
const ms = (x: number) => `${x.toFixed(0)} ms`;

// In the page: frame times from now until `done()` resolves with the time of the frame after the
// last line's paint; `window.__bench` = { frames, end }.
const watchFrames = `(() => {
  const b = window.__bench = { frames: [], end: 0, stop: false };
  let last = performance.now();
  const loop = (t) => { b.frames.push(t - last); last = t; if (!b.stop) requestAnimationFrame(loop); };
  requestAnimationFrame((t) => { last = t; requestAnimationFrame(loop); });
})()`;
const paintedWhen = (selector: string, marker: string) => `new Promise((resolve) => {
  const el = document.querySelector(${JSON.stringify(selector)});
  const done = () => requestAnimationFrame(() => setTimeout(() => {
    window.__bench.stop = true;
    resolve(performance.timeOrigin + performance.now());
  }, 0));
  const seen = () => el.textContent.includes(${JSON.stringify(marker)});
  if (seen()) return done();
  const mo = new MutationObserver(() => { if (seen()) { mo.disconnect(); done(); } });
  mo.observe(el, { childList: true, subtree: true, characterData: true });
})`;

const d = await startDouble({ port: 3000 });
const app = await launchApp();
try {
  await apiAs(ADA, "PATCH", "/auth/preferences", { showCodeWorkspace: true });
  await control("POST", "/__control/code/collab-tokens", { refuse: true });
  const page = app.page;
  await signIn(page, ADA);
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  await page.getByRole("article", { name: "Payments API" }).getByRole("button", { name: "Payments API", exact: true }).click();
  const bottom = page.getByRole("region", { name: "Bottom panel" });
  await bottom.getByRole("tab", { name: "Terminal" }).click();
  // A command that waits for input keeps the run open while the stream is written into it.
  await bottom.getByLabel("Command").fill("read name");
  await bottom.getByLabel("Command").press("Enter");
  await bottom.getByText("What is your name?").waitFor();
  const [run] = (await apiAs(ADA, "GET", `/code/workspaces/${WS}/executions`)) as Array<{ id: string }>;

  await page.evaluate(watchFrames);
  const painted = page.evaluate(paintedWhen("[aria-label='Terminal output']", "stream done")) as Promise<number>;
  await page.evaluate("1");
  const t0 = performance.timeOrigin + performance.now();
  const s = (await control("POST", "/__control/code/exec/stream", { executionId: run!.id, bytes: BYTES, linesPerSecond: RATE })) as {
    lines: number;
    bytes: number;
    plain: string;
  };
  if (process.env.DEBUG) {
    for (let i = 0; i < 4; i++) {
      await new Promise((r) => setTimeout(r, 3000));
      console.error(
        await page.evaluate(
          `JSON.stringify([...document.querySelectorAll("[aria-label='Terminal output']")].map((e) => [e.scrollTop, e.scrollHeight, e.clientHeight, e.textContent.slice(-80)]))`,
        ),
      );
    }
  }
  const appDrain = (await painted) - t0;
  const appFrames = (await page.evaluate("window.__bench.frames.slice()")) as number[];
  const streamMs = (s.lines / RATE) * 1000;

  // The plain side: the same cleaned lines appended to a <pre> at the same rate in 10 ms ticks.
  await page.evaluate(`(() => {
    const host = document.createElement("pre");
    host.id = "bare-terminal";
    host.style.cssText = "position:fixed;left:20%;right:20%;bottom:0;height:14rem;overflow:auto;z-index:9999;margin:0;background:#0b0f17;color:#e5e7eb;font:12px monospace";
    document.body.appendChild(host);
  })()`);
  await page.evaluate(watchFrames);
  const barePainted = page.evaluate(paintedWhen("#bare-terminal", "stream done")) as Promise<number>;
  const b0 = (await page.evaluate(`(() => {
    const lines = ${JSON.stringify(s.plain)}.split("\\n");
    const host = document.getElementById("bare-terminal");
    const started = performance.now();
    let sent = 0;
    const tick = setInterval(() => {
      const due = Math.min(lines.length, Math.floor((performance.now() - started) * ${RATE} / 1000));
      if (due > sent) {
        host.appendChild(document.createTextNode(lines.slice(sent, due).join("\\n") + "\\n"));
        host.scrollTop = host.scrollHeight;
      }
      sent = due;
      if (sent >= lines.length) clearInterval(tick);
    }, 10);
    return performance.timeOrigin + started;
  })()`)) as number;
  const bareDrain = (await barePainted) - b0;
  const bareFrames = (await page.evaluate("window.__bench.frames.slice()")) as number[];

  // All of it at once.
  const once = (await page.evaluate(`new Promise((resolve) => {
    const host = document.getElementById("bare-terminal");
    const t = performance.now();
    host.textContent = ${JSON.stringify(s.plain)};
    host.scrollTop = host.scrollHeight;
    requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - t), 0));
  })`)) as number;
  await page.evaluate(`document.getElementById("bare-terminal").remove()`);

  console.log(`terminal stream of ${(s.bytes / 1e6).toFixed(1)} MB, ${s.lines} lines at ${RATE} lines/s (${ms(streamMs)} of output):`);
  console.log(`  app: drained in ${ms(appDrain)}, frame p95 ${appFrames.length ? p95(appFrames).toFixed(1) : "?"} ms over ${appFrames.length} frames`);
  console.log(
    `  plain <pre> at the same rate: drained in ${ms(bareDrain)}, frame p95 ${bareFrames.length ? p95(bareFrames).toFixed(1) : "?"} ms; ` +
      `all of it as textContent at once: painted in ${ms(once)}`,
  );
  console.log(`  ratio ${(appDrain / bareDrain).toFixed(2)}× (goal ≤ 2× the drain time and frame p95 < 33 ms)`);
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
