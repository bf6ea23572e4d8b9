// Whole-app figures of the page's road to the host: command round trips (one at a time and 100 in
// flight), event delivery, a 10 MB raw body, and cold start to first paint against a plain
// `chromium --app` on the same built interface served plainly from dist/. Prints figures; never fails on time.
// Run inside tools/with-test-env.sh:  cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/bridge_figures.mts
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, existsSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { launchApp } from "../e2e/lib/app.ts";

type Host = { invoke: (c: string, a?: unknown, o?: unknown) => Promise<unknown>; listen: (e: string, h: (p: unknown) => void) => Promise<() => void> };

function line(name: string, value: string) {
  console.log(`${name.padEnd(44)} ${value}`);
}

async function hostFigures() {
  const app = await launchApp();
  try {
    const r = await app.page.evaluate(async () => {
      const host = (window as unknown as { __CORVANTA_HOST__: Host }).__CORVANTA_HOST__;
      const out: Record<string, number> = {};
      for (let i = 0; i < 50; i++) await host.invoke("greet", { name: "warm" });
      let t = performance.now();
      const n = 1000;
      for (let i = 0; i < n; i++) await host.invoke("greet", { name: "x" });
      out.sequentialUs = ((performance.now() - t) * 1000) / n;
      t = performance.now();
      const rounds = 20;
      for (let k = 0; k < rounds; k++) await Promise.all(Array.from({ length: 100 }, () => host.invoke("greet", { name: "y" })));
      out.inFlight100Ms = (performance.now() - t) / rounds;

      let got = 0;
      const signal: { done?: (v?: unknown) => void } = {};
      const all = new Promise((res) => (signal.done = res));
      const events = 1000;
      const unlisten = await host.listen("bench-event", () => {
        if (++got === events) signal.done!();
      });
      t = performance.now();
      for (let i = 0; i < events; i++) host.invoke("plugin:event|emit", { event: "bench-event", payload: { i } });
      await all;
      out.eventUs = ((performance.now() - t) * 1000) / events;
      unlisten();

      const big = new Uint8Array(10 * 1024 * 1024);
      const times: number[] = [];
      for (let i = 0; i < 5; i++) {
        t = performance.now();
        await host.invoke("bench_raw_body", big).catch(() => {});
        times.push(performance.now() - t);
      }
      out.rawBodyMs = times.sort((a, b) => a - b)[2];
      return out;
    });
    line("command round trip, sequential", `${r.sequentialUs.toFixed(0)} µs`);
    line("100 commands in flight (batch)", `${r.inFlight100Ms.toFixed(2)} ms (${((r.inFlight100Ms * 1000) / 100).toFixed(0)} µs each)`);
    line("event emitted by the page and delivered", `${r.eventUs.toFixed(0)} µs each (pipelined, 1000)`);
    line("10 MB raw body to a rejection (median of 5)", `${r.rawBodyMs.toFixed(1)} ms`);
  } finally {
    await app.close();
  }
}

// Time from process start until the page has painted (first-contentful-paint as the page saw it,
// measured from the browser's navigation start, plus the launch delay up to it).
async function coldStartHost(): Promise<number> {
  const start = Date.now();
  const app = await launchApp();
  try {
    const fcp = await app.page.evaluate(async () => {
      for (;;) {
        const p = performance.getEntriesByName("first-contentful-paint")[0];
        if (p) return performance.timeOrigin + p.startTime;
        await new Promise((r) => setTimeout(r, 10));
      }
    });
    return fcp - start;
  } finally {
    await app.close();
  }
}

async function coldStartPlain(): Promise<number> {
  // The same built interface, served plainly from dist/ (no policy, no bridge).
  const dist = join(import.meta.dirname, "../dist");
  const types: Record<string, string> = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png", ".svg": "image/svg+xml" };
  const server = createServer((q, res) => {
    let path = decodeURIComponent((q.url ?? "/").split("?")[0]);
    if (path === "/" || !existsSync(join(dist, path))) path = "/index.html";
    res.writeHead(200, { "content-type": types[extname(path)] ?? "application/octet-stream", "cache-control": "no-cache" });
    res.end(readFileSync(join(dist, path)));
  });
  await new Promise<void>((r) => server.listen(0, "127.0.0.1", () => r()));
  const port = (server.address() as AddressInfo).port;
  const dir = mkdtempSync(join(tmpdir(), "plain-chromium-"));
  const args = [
    `--app=http://localhost:${port}/`,
    `--user-data-dir=${dir}`,
    "--remote-debugging-port=0",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--password-store=basic",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox", "--test-type");
  const start = Date.now();
  const proc = spawn("/usr/lib/chromium/chromium", args, { stdio: "ignore", detached: true });
  try {
    const portFile = join(dir, "DevToolsActivePort");
    while (!existsSync(portFile) || !readFileSync(portFile, "utf8").includes("\n")) await sleep(10);
    const dport = Number(readFileSync(portFile, "utf8").split("\n")[0]);
    const { chromium } = await import("../e2e/node_modules/playwright-core/index.mjs");
    const browser = await chromium.connectOverCDP(`http://127.0.0.1:${dport}`);
    let page;
    while (!(page = browser.contexts().flatMap((c) => c.pages())[0])) await sleep(10);
    const fcp = await page.evaluate(async () => {
      for (;;) {
        const p = performance.getEntriesByName("first-contentful-paint")[0];
        if (p) return performance.timeOrigin + p.startTime;
        await new Promise((r) => setTimeout(r, 10));
      }
    });
    await browser.close().catch(() => {});
    return fcp - start;
  } finally {
    try {
      process.kill(-proc.pid!, "SIGKILL");
    } catch {}
    server.close();
    rmSync(dir, { recursive: true, force: true });
  }
}

await hostFigures();
const host: number[] = [];
const plain: number[] = [];
// Interleaved, so a busy moment on the machine hits both alike.
const starts = 5;
for (let i = 0; i < starts; i++) {
  host.push(await coldStartHost());
  plain.push(await coldStartPlain());
}
const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
line(`cold start to first paint, the app (median of ${starts})`, `${median(host).toFixed(0)} ms`);
line("cold start to first paint, plain chromium --app", `${median(plain).toFixed(0)} ms`);
