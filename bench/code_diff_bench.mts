// Diff view figures in the real app against the double. Prints figures; never fails on time.
// A 5,000-line TypeScript file with 300 changed hunks between two branches, opened from "Compare
// branches": the click (its event's time) to the frame after the changed lines are painted,
// against the same diff with no app around it: the interface's own diff module (the same merge
// view, language, line numbers, theme and collapsed unchanged stretches) on the same texts, built
// in the same page; and, for scale, a bare merge view (no extensions but the page's style nonce).
// The app's chunks export neither, so both are bundled here from the interface's own sources and
// node_modules and evaluated in the page; nothing of it ships.
// Run (inside tools/with-test-env.sh): cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/code_diff_bench.mts
import { fileURLToPath } from "node:url";
// The bundler the test runner already carries.
import esbuild from "../e2e/node_modules/esbuild/lib/main.js";
import { launchApp } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { control, startServiceDouble } from "../e2e/lib/double.ts";
import { apiAs } from "../e2e/tests/projects/support.ts";

const OPENS = Number(process.env.OPENS ?? 10);
const WS = "0000007c-0000-4000-8000-000000000001";
const W = `/code/workspaces/${WS}`;
const ADA = "ada@corvanta.test";
const PATH = "src/ledger.ts";

const stats = (xs: number[]) => {
  const s = [...xs].sort((a, b) => a - b);
  return { median: s[Math.floor(s.length / 2)]!, p95: s[Math.floor(s.length * 0.95)]! };
};
const fmt = (x: { median: number; p95: number }) => `median ${x.median.toFixed(1)} ms (p95 ${x.p95.toFixed(1)})`;

// 5,000 lines; every 16th line from the 8th on changes (300 hunks), every tenth hunk also gains a
// line and every tenth (offset) loses its next one.
const line = (i: number) => `export function entry${i}(amount: number, rate = ${i % 13}): number { return Math.round(amount * rate) + ${i}; }`;
const baseLines = Array.from({ length: 5_000 }, (_, i) => line(i));
const headLines: string[] = [];
let hunks = 0;
for (let i = 0; i < baseLines.length; i++) {
  const changed = i % 16 === 8 && hunks < 300;
  if (!changed) {
    headLines.push(baseLines[i]!);
    continue;
  }
  headLines.push(baseLines[i]!.replace("Math.round", "Math.floor").replace(`+ ${i}`, `+ ${i} - fee(${i})`));
  if (hunks % 10 === 3) headLines.push(`  // reviewed ${i}`);
  if (hunks % 10 === 7) i++;
  hunks++;
}
const base = baseLines.join("\n") + "\n",
  head = headLines.join("\n") + "\n";

// The bare merge view: the same packages the interface bundles, as one script for the page.
const web = fileURLToPath(new URL("../web/", import.meta.url));
const bundled = await esbuild.build({
  stdin: {
    contents:
      `export { MergeView } from "@codemirror/merge"; export { EditorView } from "@codemirror/view"; ` +
      `export { createDiff } from "./code/editor/diff.ts"; export { loadLanguage } from "./code/editor/languages.ts";`,
    resolveDir: web,
    loader: "ts",
  },
  tsconfig: `${web}tsconfig.json`,
  bundle: true,
  format: "iife",
  globalName: "__bareMerge",
  write: false,
  minify: true,
  logLevel: "error",
});
// The sources' strict mode would keep the bundle's global inside the evaluation: it is set on the window.
const bareScript = bundled.outputFiles[0]!.text + ";window.__bareMerge = __bareMerge;";

// In the page: resolves with the time of the frame after `selector` shows up inside `root`.
const paintedWhen = (root: string, selector: string) => `new Promise((resolve) => {
  const done = () => requestAnimationFrame(() => setTimeout(() => resolve(performance.timeOrigin + performance.now()), 0));
  const seen = () => document.querySelector(${JSON.stringify(root)})?.querySelector(${JSON.stringify(selector)});
  if (seen()) return done();
  const mo = new MutationObserver(() => { if (seen()) { mo.disconnect(); done(); } });
  mo.observe(document.body, { childList: true, subtree: true });
})`;

// A double on a port of its own (another run may hold the default one), the app pointed at it.
const d = await startServiceDouble();
const app = await launchApp();
try {
  await apiAs(ADA, "PATCH", "/auth/preferences", { showCodeWorkspace: true });
  await control("POST", "/__control/code/collab-tokens", { refuse: true });
  const conn = (await apiAs(ADA, "POST", "/code/connections", { provider: "github", name: "Acme", token: "ghp_corvanta_test_token" })) as { id: string };
  await apiAs(ADA, "POST", `${W}/repository`, { connectionId: conn.id, repoFullName: "acme/payments-api" });
  for (const [branch, content] of [
    ["bench/base", base],
    ["bench/head", head],
  ] as const) {
    // The first write creates the file, the second changes it.
    await apiAs(ADA, "PUT", `${W}/files`, branch === "bench/base" ? { path: PATH, kind: "file", content } : { path: PATH, content });
    await apiAs(ADA, "POST", `${W}/repository/branches`, { name: branch });
    await apiAs(ADA, "POST", `${W}/repository/commit`, { branch, message: `ledger for ${branch}` });
  }

  const page = app.page;
  await signIn(page, ADA);
  await page.getByRole("button", { name: "Code", exact: true }).first().click();
  await page.getByRole("article", { name: "Payments API" }).getByRole("button", { name: "Payments API", exact: true }).click();
  await page
    .getByRole("navigation", { name: "Workspace shortcuts" })
    .getByRole("button", { name: /Source Control/ })
    .click();
  const panel = page.getByRole("complementary", { name: "Workspace panel" });
  await panel.getByLabel("Base branch").selectOption("bench/base");
  await panel.getByLabel("Head branch").selectOption("bench/head");
  const entry = panel.getByLabel(`Changed ${PATH}`);
  await entry.waitFor();

  const appTimes: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    const painted = page.evaluate(paintedWhen("[data-testid=diff-view]", ".cm-merge-b .cm-changedLine")) as Promise<number>;
    const clicked = page.evaluate(
      `new Promise((resolve) => addEventListener("click", (e) => resolve(performance.timeOrigin + e.timeStamp), { capture: true, once: true }))`,
    ) as Promise<number>;
    await page.evaluate("1");
    await entry.click();
    appTimes.push((await painted) - (await clicked));
    await page.getByTestId("diff-view").getByRole("button", { name: "Close diff" }).click();
    await page.getByTestId("diff-view").waitFor({ state: "detached" });
  }

  // The bare view over the same area of the page the diff's editors take.
  await entry.click();
  await page.locator("[data-testid=diff-view] .cm-merge-b .cm-changedLine").first().waitFor();
  const box = await page.locator("[data-testid=diff-view] .cm-mergeView").boundingBox();
  await page.getByTestId("diff-view").getByRole("button", { name: "Close diff" }).click();
  await page.evaluate(bareScript);
  const bareTimes: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    const painted = page.evaluate(paintedWhen("#bare-diff", ".cm-merge-b .cm-changedLine")) as Promise<number>;
    const t0 = (await page.evaluate(`(() => {
      const host = document.createElement("div");
      host.id = "bare-diff";
      host.style.cssText = "position:fixed;overflow:auto;z-index:9999;background:#fff;left:${box?.x ?? 0}px;top:${box?.y ?? 0}px;width:${box?.width ?? 800}px;height:${box?.height ?? 600}px";
      document.body.appendChild(host);
      const { MergeView, EditorView } = window.__bareMerge;
      const nonce = document.querySelector("style[nonce]")?.nonce ?? "";
      const ext = nonce ? [EditorView.cspNonce.of(nonce)] : [];
      const t = performance.timeOrigin + performance.now();
      window.__bareView = new MergeView({ a: { doc: ${JSON.stringify(base)}, extensions: ext }, b: { doc: ${JSON.stringify(head)}, extensions: ext }, parent: host });
      return t;
    })()`)) as number;
    bareTimes.push((await painted) - t0);
    await page.evaluate(`window.__bareView.destroy(); document.getElementById("bare-diff").remove()`);
  }
  // The interface's own diff, alone: its language loaded as the view loads it, then built.
  const sameTimes: number[] = [];
  for (let i = 0; i < OPENS; i++) {
    const painted = page.evaluate(paintedWhen("#same-diff", ".cm-merge-b .cm-changedLine")) as Promise<number>;
    const t0 = (await page.evaluate(`(() => {
      const host = document.createElement("div");
      host.id = "same-diff";
      host.style.cssText = "position:fixed;overflow:auto;z-index:9999;left:${box?.x ?? 0}px;top:${box?.y ?? 0}px;width:${box?.width ?? 800}px;height:${box?.height ?? 600}px";
      document.body.appendChild(host);
      const { createDiff, loadLanguage } = window.__bareMerge;
      const t = performance.timeOrigin + performance.now();
      loadLanguage("typescript").then((lang) => { window.__sameView = createDiff(host, ${JSON.stringify(base)}, ${JSON.stringify(head)}, lang); });
      return t;
    })()`)) as number;
    sameTimes.push((await painted) - t0);
    await page.evaluate(`window.__sameView.destroy(); document.getElementById("same-diff").remove()`);
  }

  const a = stats(appTimes.slice(1)),
    b = stats(bareTimes.slice(1)),
    same = stats(sameTimes.slice(1));
  console.log(
    `diff view of a 5,000-line file with ${hunks} changed hunks, open → painted: first open ${appTimes[0]!.toFixed(1)} ms ` +
      `(reads both sides), then ${fmt(a)}; the same diff alone: first ${sameTimes[0]!.toFixed(1)} ms, then ${fmt(same)}; ` +
      `ratio ${(a.median / same.median).toFixed(2)}× (goal ≤ 1.5×); bare merge view without extensions: ${fmt(b)}`,
  );
  console.log(
    `load: ${(await import("node:os"))
      .loadavg()
      .map((l) => l.toFixed(2))
      .join(" ")}`,
  );
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
