// Typing in a 20-page policy: keystroke to paint in the real app's "Create New Policy" editor (its
// content normalised into the stored body once typing pauses, and on save), against the same TipTap
// editor and schema without the normaliser in a bare page of the same Chromium, typed with the same
// keyboard. Also the bare editor normalising on every update, which shows what that would cost.
// Prints figures; never fails on time.
// Run (built app, test environment): cd e2e && node --import tsx ../bench/hr_policy_typing_bench.mts
import { createServer } from "node:http";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import type { AddressInfo } from "node:net";
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import type { Page } from "playwright-core";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";
import { signIn } from "../e2e/lib/signin.ts";
import { startDouble } from "../testing/service/src/server.ts";

const e2eRequire = createRequire(join(import.meta.dirname, "../e2e/package.json"));
const { chromium } = e2eRequire("playwright-core") as typeof import("../e2e/node_modules/playwright-core/index.d.ts");
const KEYS = Number(process.env.KEYS ?? 60);
const WEB = join(import.meta.dirname, "../web");
const median = (a: number[]) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)]!;

// About twenty A4 pages: headings, paragraphs with bold and colour, a list and a table per section.
const section = (i: number) =>
  `<h2>Section ${i}</h2>` +
  Array.from(
    { length: 6 },
    (_, j) =>
      `<p>${i}.${j} Staff <b>must</b> keep <font color="#b91c1c">customer data</font> on managed devices and report a lost laptop, phone or badge within one hour of noticing it.</p>`,
  ).join("") +
  "<ul><li>Lock the screen</li><li>Use the password manager</li></ul><table><tr><th>Item</th><th>Owner</th></tr><tr><td>Laptop</td><td>IT</td></tr></table>";
const body = Array.from({ length: 40 }, (_, i) => section(i + 1)).join("");

/** Keystroke (keydown) to the frame after paint, for KEYS characters typed at the end of the text. */
async function typing(page: Page, editor: string): Promise<number> {
  await page.locator(editor).click();
  await page.keyboard.press("Control+End");
  await page.evaluate((sel) => {
    const w = window as unknown as { __keys: number[] };
    w.__keys = [];
    document.querySelector(sel)!.addEventListener("keydown", () => {
      const t0 = performance.now();
      requestAnimationFrame(() => setTimeout(() => w.__keys.push(performance.now() - t0), 0));
    });
  }, editor);
  for (let i = 0; i < KEYS; i++) {
    await page.keyboard.type(String.fromCharCode(97 + (i % 26)));
    await page.waitForFunction((n) => (window as unknown as { __keys: number[] }).__keys.length >= n, i + 1);
  }
  return median(await page.evaluate(() => (window as unknown as { __keys: number[] }).__keys));
}

// The bare editor: the app's own schema and normaliser, bundled on their own.
// Written under the interface's own packages so that the editor's packages resolve from there once.
const dir = join(WEB, "node_modules/.cache/policy-typing-bench");
mkdirSync(dir, { recursive: true });
writeFileSync(
  join(dir, "entry.ts"),
  `import { Editor } from "@tiptap/core";
import { editorHtmlToMarkup, policyExtensions } from "${join(WEB, "hr/policies/editor-schema.ts")}";
import { markupForEditor } from "${join(WEB, "hr/policies/markup.ts")}";
(window as any).makeEditor = (el: HTMLElement, body: string, normalise: boolean) => {
  let stored = "";
  new Editor({ element: el, extensions: policyExtensions(), content: markupForEditor(body), injectCSS: false,
    onUpdate: normalise ? ({ editor }) => { stored = editorHtmlToMarkup(editor.getHTML()); } : undefined });
  return () => stored;
};`,
);
execFileSync(join(WEB, "node_modules/.bin/rolldown"), [join(dir, "entry.ts"), "--file", join(dir, "bundle.js"), "--format", "iife", "--minify"], {
  cwd: WEB,
  stdio: "inherit",
  env: { ...process.env, NODE_PATH: join(WEB, "node_modules") },
});

const d = await startDouble({ port: 0 });
setServiceOrigin(d.url);
const app = await launchApp({ normalPriority: true });
try {
  const { page } = app;
  await signIn(page, "hana@corvanta.test");
  await page.getByRole("button", { name: "Policies", exact: true }).first().click({ timeout: 30_000 });
  const ws = page.locator('[data-testid="page"][data-view="policies"]');
  await ws.getByRole("button", { name: "Create Policy" }).click();
  const editorSel = '[data-view="policies"] [aria-label="Policy Content"]';
  await page.locator(editorSel).waitFor();
  await page.locator(editorSel).evaluate((el, html) => {
    const data = new DataTransfer();
    data.setData("text/html", html);
    el.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, body);
  await ws
    .getByTestId("word-count")
    .filter({ hasText: /Word count: \d{4,}/ })
    .waitFor({ timeout: 60_000 });
  const inApp = await typing(page, editorSel);

  const server = createServer((req, res) => {
    const files: Record<string, [string, Buffer | string]> = {
      "/": ["text/html; charset=utf-8", "<!doctype html><body><div id=a></div><div id=b></div><script src=/bundle.js></script></body>"],
      // The bundle holds non-ASCII text (Unicode ranges in patterns): read as Latin-1 it does not parse.
      "/bundle.js": ["text/javascript; charset=utf-8", readFileSync(join(dir, "bundle.js"))],
    };
    const f = files[req.url ?? "/"];
    if (!f) return void res.writeHead(404).end();
    res.writeHead(200, { "content-type": f[0] }).end(f[1]);
  }).listen(0, "127.0.0.1");
  await new Promise((r) => server.once("listening", r));
  const browser = await chromium.launch({ executablePath: "/usr/lib/chromium/chromium", args: ["--no-sandbox"] });
  const bare = await browser.newPage({ viewport: page.viewportSize() ?? { width: 1280, height: 800 } });
  await bare.goto(`http://127.0.0.1:${(server.address() as AddressInfo).port}/`);
  await bare.evaluate((html) => {
    const w = window as unknown as { makeEditor(el: HTMLElement, body: string, normalise: boolean): () => string };
    w.makeEditor(document.getElementById("a")!, html, false);
  }, body);
  const plain = await typing(bare, "#a .ProseMirror");
  await bare.evaluate((html) => {
    document.getElementById("a")!.remove();
    const w = window as unknown as { makeEditor(el: HTMLElement, body: string, normalise: boolean): () => string };
    w.makeEditor(document.getElementById("b")!, html, true);
  }, body);
  const normalised = await typing(bare, "#b .ProseMirror");
  await browser.close();
  server.close();

  console.log(`policy of ${body.length} characters (40 sections), ${KEYS} keys typed at its end`);
  console.log(`app "Create New Policy" editor, keystroke to paint: median ${inApp.toFixed(1)} ms`);
  console.log(`bare TipTap, same schema, no normaliser: median ${plain.toFixed(1)} ms`);
  console.log(`bare TipTap normalising every update: median ${normalised.toFixed(1)} ms`);
  console.log(`ratio app / bare ${(inApp / plain).toFixed(2)}x (goal within 1.5x)`);
} finally {
  await app.close();
  await d.close();
}
process.exit(0);
