// Code editor figures in the real app against the double. Prints figures; never fails on time.
// 1. Typing in a 10,000-line TypeScript file while a peer is connected: key press to the frame
//    after paint. The fair reference is the same editor (the interface's own editor module: the
//    same language, gutters, minimap, lint and collaboration extensions) on the same shared text,
//    with a peer's selection shown and every update passed to that peer, in a plain page of the
//    same Chromium, typed with the same keyboard. For scale, also a bare editor (no extensions) in
//    the app's page. (A second view on the app's own editor state types ten times slower than the
//    app's view, for a reason not found, so it is no reference for typing.)
// 2. A peer's edit until the app has painted it, against the same update until the same editor
//    alone has painted it (a view on the app's own editor state: every extension, the same shared
//    text and peer, once the app's view is gone), and between two Node peers through the double
//    (which paint nothing).
// The plain page's editor is bundled here from the interface's own sources and node_modules;
// nothing of it ships.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/code_editor_bench.mts
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath } from "node:url";
import type { Page } from "playwright-core";
// The bundler the test runner already carries.
import esbuild from "../e2e/node_modules/esbuild/lib/main.js";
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
const e2eRequire = createRequire(join(import.meta.dirname, "../e2e/package.json"));
const { chromium } = e2eRequire("playwright-core") as typeof import("../e2e/node_modules/playwright-core/index.d.ts");

// The interface's editor with what a shared text needs, as one script for the plain page.
const web = fileURLToPath(new URL("../web/", import.meta.url));
const bundled = await esbuild.build({
  stdin: {
    contents:
      `export { createEditor } from "./code/editor/create.ts"; export * as Y from "yjs"; ` +
      `export { Awareness, encodeAwarenessUpdate, applyAwarenessUpdate } from "y-protocols/awareness";`,
    resolveDir: web,
    loader: "ts",
  },
  tsconfig: `${web}tsconfig.json`,
  bundle: true,
  format: "iife",
  globalName: "__sameEditor",
  write: false,
  minify: true,
  logLevel: "error",
});
const sameScript = bundled.outputFiles[0]!.text + ";window.__sameEditor = __sameEditor;";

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
  const quiet = (page: Page) =>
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
  const typeInto = async (selector: string, page: Page = app.page) => {
    await page.locator(selector).first().click();
    await page.keyboard.press("Control+Home");
    await quiet(page);
    await page.evaluate(`window.__keyTimes = []`);
    // The renderer's main-thread time in tasks over the typing, per key: on a loaded machine this
    // moves less than the key-to-frame time, which also waits for the frame and for cores.
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Performance.enable");
    const busy = async () => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === "TaskDuration")!.value;
    const before = await busy();
    for (let i = 0; i < KEYS; i++) await page.keyboard.press("x");
    await page.waitForFunction((n) => (window as unknown as { __keyTimes: number[] }).__keyTimes.length >= n, KEYS);
    lastWork = ((await busy()) - before) * (1000 / KEYS);
    await cdp.detach();
    return page.evaluate(`window.__keyTimes.slice()`) as Promise<number[]>;
  };
  let lastWork = 0;
  const appKeys = stats(await typeInto("[data-testid=code-editor] .cm-content"));
  const appWork = lastWork;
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

  // The same editor in a plain page of the same Chromium, over the same area as the app's editor.
  const rect = (await page.getByTestId("code-editor").boundingBox())!;
  const browser = await chromium.launch({
    executablePath: "/usr/lib/chromium/chromium",
    headless: false,
    args: ["--no-sandbox", "--disable-gpu", "--enable-unsafe-swiftshader"],
  });
  let sameKeys: { median: number; p95: number };
  let sameWork = 0;
  try {
    const plain = await browser.newPage({ viewport: page.viewportSize() ?? { width: 1280, height: 800 } });
    await plain.setContent("<!doctype html><body style='margin:0'><div id=same-editor></div></body>");
    await plain.addScriptTag({ content: sameScript });
    // A string, not a function: the loader's name helpers do not exist in the page.
    await plain.evaluate(`(() => {
      const host = document.getElementById("same-editor");
      host.style.cssText = "position:fixed;left:${rect.x}px;top:${rect.y}px;width:${rect.width}px;height:${rect.height}px";
      const { createEditor, Y, Awareness, encodeAwarenessUpdate, applyAwarenessUpdate } = window.__sameEditor;
      // This side's shared text and a peer's, each update passed across as a provider would.
      const doc = new Y.Doc(), peerDoc = new Y.Doc();
      const shared = doc.getText("content");
      shared.insert(0, ${JSON.stringify(text)});
      Y.applyUpdate(peerDoc, Y.encodeStateAsUpdate(doc));
      doc.on("update", (u, origin) => origin !== "peer" && Y.applyUpdate(peerDoc, u, "peer"));
      peerDoc.on("update", (u, origin) => origin !== "peer" && Y.applyUpdate(doc, u, "peer"));
      const awareness = new Awareness(doc), peerAwareness = new Awareness(peerDoc);
      awareness.setLocalStateField("user", { id: "ada", name: "Ada Lindqvist", color: "#3182ce" });
      awareness.on("update", () => applyAwarenessUpdate(peerAwareness, encodeAwarenessUpdate(awareness, [awareness.clientID]), "peer"));
      const peerText = peerDoc.getText("content");
      const rel = (i) => Y.relativePositionToJSON(Y.createRelativePositionFromTypeIndex(peerText, i));
      peerAwareness.setLocalStateField("user", ${JSON.stringify(MILO)});
      peerAwareness.setLocalStateField("selection", { anchor: rel(10), head: rel(20) });
      applyAwarenessUpdate(awareness, encodeAwarenessUpdate(peerAwareness, [peerAwareness.clientID]), "peer");
      const session = { doc, text: shared, undo: new Y.UndoManager(shared), provider: { awareness } };
      createEditor({ parent: host, language: "typescript", readOnly: false, session });
    })()`);
    await plain.locator("#same-editor .cm-peer-caret").waitFor();
    await plain.evaluate(`(() => {
      window.__keyTimes = [];
      window.addEventListener("keydown", () => {
        const t0 = performance.now();
        requestAnimationFrame(() => setTimeout(() => window.__keyTimes.push(performance.now() - t0), 0));
      }, true);
    })()`);
    sameKeys = stats(await typeInto("#same-editor .cm-content", plain));
    sameWork = lastWork;
  } finally {
    await browser.close();
  }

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
      `the same editor, language, gutters and collaboration in a plain page ${fmt(sameKeys)}; ratio ${(appKeys.median / sameKeys.median).toFixed(2)}× ` +
      `(goal ≤ 1.3× and p95 ≤ 50 ms idle); bare editor without extensions in the app's page ${fmt(bareKeys)}`,
  );
  console.log(
    `main-thread task time per key: app ${appWork.toFixed(2)} ms, the same editor in a plain page ${sameWork.toFixed(2)} ms, ` +
      `ratio ${(appWork / sameWork).toFixed(2)}×`,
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
