// Code editor figures in the real app against the double. Prints figures; never fails on time.
// 1. Typing in a 10,000-line TypeScript file while a peer is connected: key press to the frame
//    after paint, against a bare editor (no extensions) on the same text in the same page. (A
//    second view on the app's own editor state types ten times slower than the app's view, for a
//    reason not found, so it is no reference for typing.)
// 2. A peer's edit until the app has painted it, against the same update until the same editor
//    alone has painted it (a view on the app's own editor state: every extension, the same shared
//    text and peer, once the app's view is gone), and between two Node peers through the double
//    (which paint nothing).
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/code_editor_bench.mts
import { launchApp } from "../e2e/lib/app.ts";
import { startServiceDouble } from "../e2e/lib/double.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { apiAs } from "../e2e/tests/projects/support.ts";
import { peer } from "../e2e/tests/code/peer.ts";

const KEYS = Number(process.env.KEYS ?? 150);
const EDITS = Number(process.env.EDITS ?? 60);
const WS = "0000007c-0000-4000-8000-000000000001";
const PATH = process.env.BENCH_PATH ?? "src/big.ts";
const MILO = { id: "bench-peer", name: "Milo Fischer", color: "#38a169" };

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)]!, p95: s[Math.floor(s.length * 0.95)]! };
};
const fmt = (x: { median: number; p95: number }) => `median ${x.median.toFixed(2)} ms (p95 ${x.p95.toFixed(2)})`;

// A double on a port of its own (another run may hold the default one), the app pointed at it.
const d = await startServiceDouble();
const app = await launchApp();
const peers: Array<{ close(): void }> = [];
try {
  const line = (i: number) => `export function step${i}(input: number): number { return input * ${i} + ${i % 7}; }`;
  const text = Array.from({ length: 10_000 }, (_, i) => line(i)).join("\n") + "\n";
  await apiAs("ada@corvanta.test", "PUT", `/code/workspaces/${WS}/files`, { path: PATH, kind: "file", content: text });
  await apiAs("ada@corvanta.test", "PATCH", "/auth/preferences", { showCodeWorkspace: true });

  const page = app.page;
  await signIn(page, "ada@corvanta.test");
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  await page.getByRole("article", { name: "Payments API" }).getByRole("button", { name: "Payments API", exact: true }).click();
  await page.getByRole("complementary", { name: "Explorer" }).getByRole("button", { name: PATH, exact: true }).click();
  await page.getByTestId("save-state").filter({ hasText: "Live" }).waitFor();
  const p = await peer("milo@corvanta.test", WS, PATH, MILO);
  peers.push(p);
  p.select(10, 20);

  // Each key press: its time at the first capturing keydown, then the frame after paint.
  await page.evaluate(`(() => {
    window.__keyTimes = [];
    window.addEventListener("keydown", () => {
      const t0 = performance.now();
      requestAnimationFrame(() => setTimeout(() => window.__keyTimes.push(performance.now() - t0), 0));
    }, true);
  })()`);
  // An editor just built parses, lints and lays out its text first: typing starts once the page
  // has drawn 30 frames in a row without a long one (or after 10 s).
  const quiet = () =>
    page.evaluate(`new Promise((resolve) => {
      const end = performance.now() + 10000;
      let calm = 0, last = performance.now();
      const frame = (t) => {
        calm = t - last < 25 ? calm + 1 : 0;
        last = t;
        if (calm >= 30 || t > end) resolve(); else requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    })`);
  const typeInto = async (selector: string) => {
    await page.locator(selector).first().click();
    await page.keyboard.press("Control+Home");
    await quiet();
    await page.evaluate(`window.__keyTimes = []`);
    for (let i = 0; i < KEYS; i++) await page.keyboard.press("x");
    await page.waitForFunction((n) => (window as unknown as { __keyTimes: number[] }).__keyTimes.length >= n, KEYS);
    return page.evaluate(`window.__keyTimes.slice()`) as Promise<number[]>;
  };
  const appKeys = stats(await typeInto("[data-testid=code-editor] .cm-content"));
  // The bare editor: the same constructor, no extensions but the page's style nonce.
  await page.evaluate(`(() => {
    const view = document.querySelector("[data-testid=code-editor] .cm-content").cmTile.root.view;
    const host = document.createElement("div");
    host.id = "bare-editor";
    host.style.position = "fixed"; host.style.inset = "10% 30%"; host.style.zIndex = "9999"; host.style.background = "#fff";
    document.body.appendChild(host);
    const nonce = document.querySelector("style[nonce]")?.nonce ?? "";
    window.__bare = new view.constructor({ parent: host, doc: ${JSON.stringify(text)}, extensions: nonce ? [view.constructor.cspNonce.of(nonce)] : [] });
  })()`);
  const bareKeys = stats(await typeInto("#bare-editor .cm-content"));
  await page.evaluate(`window.__bare.destroy(); document.getElementById("bare-editor").remove()`);

  // A peer's edit until painted: the page stamps the frame after the marker shows.
  const appRemote: number[] = [];
  for (let i = 0; i < EDITS; i++) {
    const marker = `peer${i}q`;
    const seen = page.evaluate(`new Promise((resolve) => {
      const el = document.querySelector("[data-testid=code-editor] .cm-content");
      const done = () => requestAnimationFrame(() => setTimeout(() => resolve(performance.timeOrigin + performance.now()), 0));
      const mo = new MutationObserver(() => { if (el.textContent.includes(${JSON.stringify(marker)})) { mo.disconnect(); done(); } });
      mo.observe(el, { childList: true, subtree: true, characterData: true });
    })`) as Promise<number>;
    await page.evaluate(`1`);
    const t0 = performance.timeOrigin + performance.now();
    p.text.insert(0, marker);
    appRemote.push((await seen) - t0);
  }
  // The same editor alone: the app's view is taken down and a view on its state put in its place.
  await page.evaluate(`(() => {
    const view = document.querySelector("[data-testid=code-editor] .cm-content").cmTile.root.view;
    const rect = view.dom.getBoundingClientRect();
    const host = document.createElement("div");
    host.id = "same-editor";
    host.style.cssText = "position:fixed;z-index:9999;left:" + rect.left + "px;top:" + rect.top + "px;width:" + rect.width + "px;height:" + rect.height + "px";
    document.body.appendChild(host);
    const state = view.state;
    view.destroy();
    window.__same = new view.constructor({ state, parent: host });
  })()`);
  const sameRemote: number[] = [];
  for (let i = 0; i < EDITS; i++) {
    const marker = `same${i}q`;
    const seen = page.evaluate(`new Promise((resolve) => {
      const el = document.querySelector("#same-editor .cm-content");
      const done = () => requestAnimationFrame(() => setTimeout(() => resolve(performance.timeOrigin + performance.now()), 0));
      const mo = new MutationObserver(() => { if (el.textContent.includes(${JSON.stringify(marker)})) { mo.disconnect(); done(); } });
      mo.observe(el, { childList: true, subtree: true, characterData: true });
    })`) as Promise<number>;
    await page.evaluate(`1`);
    const t0 = performance.timeOrigin + performance.now();
    p.text.insert(0, marker);
    sameRemote.push((await seen) - t0);
  }
  console.log(
    `code editor key press → paint, 10,000-line TypeScript file with a peer connected: app ${fmt(appKeys)}; ` +
      `bare editor without extensions ${fmt(bareKeys)}; ratio ${(appKeys.median / bareKeys.median).toFixed(2)}× (goal ≤ 1.3× and p95 ≤ 50 ms idle)`,
  );

  const other = await peer("ada@corvanta.test", WS, PATH, { id: "bench-other", name: "Ada", color: "#3182ce" });
  peers.push(other);
  const nodeRemote: number[] = [];
  for (let i = 0; i < EDITS; i++) {
    const marker = `node${i}q`;
    const seen = new Promise<number>((resolve) => {
      const f = () => {
        if (other.text.toString().includes(marker)) {
          other.text.unobserve(f);
          resolve(performance.now());
        }
      };
      other.text.observe(f);
    });
    const t0 = performance.now();
    p.text.insert(0, marker);
    nodeRemote.push((await seen) - t0);
  }
  const a = stats(appRemote),
    same = stats(sameRemote),
    n = stats(nodeRemote);
  console.log(
    `peer edit → painted in the app: ${fmt(a)}; in the same editor alone: ${fmt(same)}; ratio ${(a.median / same.median).toFixed(2)}× (goal ≤ 2×); ` +
      `the same update between two Node peers through the double (no paint): ${fmt(n)}`,
  );
  console.log(
    `load: ${(await import("node:os"))
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
} finally {
  for (const p of peers) p.close();
  await app.close();
  await d.close();
}
process.exit(0);
