// The app against a bare `chromium --app` on the same built interface, in one run, alternating:
// start to the first paint of the splash, idle memory with every physical page counted once, the
// host's own PSS and RSS, command rates from the page and the initial JavaScript bytes. Both sides
// get exactly the same browser flags: the bare side reuses the command line the app gave its
// browser (only the address and the profile differ). Prints figures; never fails on time.
//
// Run inside tools/with-test-env.sh, after building the interface and the host:
//   cd e2e && node --import tsx ../bench/startup_side_by_side.mts [pairs]
// With "commands" in place of the pairs, only the command figures are measured.
import { spawn, execFileSync, type ChildProcess } from "node:child_process";
import { closeSync, existsSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, readSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { tmpdir } from "node:os";
import { extname, join } from "node:path";
import { setTimeout as sleep } from "node:timers/promises";
import { chromium, type Page } from "../e2e/node_modules/playwright-core/index.mjs";
import { WebSocketServer } from "../e2e/node_modules/ws/wrapper.mjs";
import { startDouble } from "../testing/service/src/server.js";

const ROOT = join(import.meta.dirname, "..");
const EXE = process.env.CORVANTA_EXE ?? join(ROOT, "build/corvanta");
const DIST = join(ROOT, "dist");
const COMMANDS_ONLY = process.argv[2] === "commands";
const PAIRS = COMMANDS_ONLY ? 0 : Math.max(5, Number(process.argv[2] ?? 5));
// Both sides have shown their first screen and gone quiet by then.
const PAINT_READ_AFTER_MS = 3000;
const IDLE_AFTER_START_MS = 15000;
// The sign-in screen has settled by then.
const COMMANDS_AFTER_MS = 3000;
// An empty page beside the built interface, for the floor of the command figures.
const EMPTY_PAGE = "empty.html";

type Side = "app" | "bare";
interface Run {
  paintMs: number;
  uniqueBytes: number;
  host?: { pss: number; rss: number };
}

function line(name: string, value: string) {
  console.log(`${name.padEnd(58)} ${value}`);
}
const median = (v: number[]) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const mb = (b: number) => `${(b / 1048576).toFixed(1)} MB`;

// ---- processes and memory -------------------------------------------------------------------

function children(pid: number): number[] {
  const out: number[] = [];
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      const ppid = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (ppid === pid) out.push(Number(name));
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

function tree(pid: number): number[] {
  const all = [pid];
  for (let i = 0; i < all.length; i++) all.push(...children(all[i]));
  return all;
}

// Physical page frames of a process, from its present pages (root reads the frame numbers).
function addFrames(pid: number, frames: Set<bigint>) {
  let smaps: string;
  try {
    smaps = readFileSync(`/proc/${pid}/smaps`, "utf8");
  } catch {
    return;
  }
  const ranges: [bigint, bigint][] = [];
  let current: [bigint, bigint] | null = null;
  for (const l of smaps.split("\n")) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) /.exec(l);
    if (head) current = [BigInt("0x" + head[1]), BigInt("0x" + head[2])];
    else if (current && l.startsWith("Rss:") && !/^Rss:\s+0 kB/.test(l)) ranges.push(current);
  }
  let fd: number;
  try {
    fd = openSync(`/proc/${pid}/pagemap`, "r");
  } catch {
    return;
  }
  try {
    for (const [start, end] of ranges) {
      const pages = Number((end - start) / 4096n);
      const buf = Buffer.alloc(pages * 8);
      const got = readSync(fd, buf, 0, buf.length, Number((start / 4096n) * 8n));
      for (let i = 0; i + 8 <= got; i += 8) {
        const e = buf.readBigUInt64LE(i);
        if (e >> 63n) frames.add(e & ((1n << 55n) - 1n));
      }
    }
  } finally {
    closeSync(fd);
  }
}

function uniqueBytes(root: number): number {
  const frames = new Set<bigint>();
  for (const pid of tree(root)) addFrames(pid, frames);
  return frames.size * 4096;
}

function rollup(pid: number): { pss: number; rss: number } {
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const kb = (key: string) => Number(new RegExp(`^${key}:\\s+(\\d+) kB`, "m").exec(text)?.[1] ?? 0) * 1024;
  return { pss: kb("Pss"), rss: kb("Rss") };
}

async function ended(proc: ChildProcess, ms: number): Promise<boolean> {
  if (proc.exitCode !== null || proc.signalCode !== null) return true;
  return Promise.race([new Promise<boolean>((r) => proc.once("exit", () => r(true))), sleep(ms).then(() => false)]);
}

async function stop(proc: ChildProcess, group: boolean) {
  const signal = (s: NodeJS.Signals) => {
    try {
      if (group) process.kill(-proc.pid!, s);
      else proc.kill(s);
    } catch {
      // already gone
    }
  };
  signal("SIGTERM");
  if (!(await ended(proc, 8000))) signal("SIGKILL");
  await ended(proc, 5000);
}

// ---- the two sides --------------------------------------------------------------------------

async function devtoolsPort(profile: string, proc: ChildProcess): Promise<number> {
  const file = join(profile, "DevToolsActivePort");
  for (let i = 0; i < 1200; i++) {
    if (proc.exitCode !== null) throw new Error(`exited early (${proc.exitCode})`);
    if (existsSync(file)) {
      const port = Number(readFileSync(file, "utf8").split("\n")[0]);
      if (port) return port;
    }
    await sleep(25);
  }
  throw new Error("no DevTools port");
}

// The first paint as the page recorded it, in wall-clock milliseconds. Read after the fact, so
// the reading does not disturb the start it measures.
// The first paint and the window's inner and outer sizes.
async function firstPaintAndSize(port: number): Promise<[number, number, number, number, number]> {
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`, { timeout: 60_000 });
  try {
    let page;
    for (let i = 0; i < 400 && !page; i++) {
      page = browser
        .contexts()
        .flatMap((c) => c.pages())
        .find((p) => p.url().startsWith("http://localhost:"));
      if (!page) await sleep(25);
    }
    if (!page) throw new Error("no page");
    return await page.evaluate(async () => {
      for (;;) {
        const p = performance.getEntriesByName("first-paint")[0];
        if (p) return [performance.timeOrigin + p.startTime, innerWidth, innerHeight, outerWidth, outerHeight] as [number, number, number, number, number];
        await new Promise((r) => setTimeout(r, 10));
      }
    });
  } finally {
    // Drops the connection only: the side keeps running for the memory reading.
    await browser.close().catch(() => {});
  }
}

function appHome(root: string) {
  const env = {
    ...process.env,
    HOME: root,
    XDG_CONFIG_HOME: join(root, ".config"),
    XDG_DATA_HOME: join(root, ".local/share"),
    XDG_CACHE_HOME: join(root, ".cache"),
  };
  for (const k of ["XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"] as const) mkdirSync(env[k]!, { recursive: true });
  return { env, profile: join(env.XDG_DATA_HOME, "com.vorlumex.corvanta", "webview") };
}

const appSide = appHome(mkdtempSync(join(tmpdir(), "bench-app-")));
const bareProfile = mkdtempSync(join(tmpdir(), "bench-bare-"));
let browserArgs: string[] = [];
// Each side's window: inner width and height, outer width and height.
const windows: Record<Side, number[]> = { app: [], bare: [] };

async function runApp(): Promise<Run> {
  rmSync(join(appSide.profile, "DevToolsActivePort"), { force: true });
  const start = Date.now();
  const proc = spawn(EXE, ["--test-mode"], { env: appSide.env, stdio: "ignore" });
  try {
    const port = await devtoolsPort(appSide.profile, proc);
    if (!browserArgs.length) {
      const browserPid = children(proc.pid!).find((p) => readFileSync(`/proc/${p}/cmdline`, "utf8").includes("--app="));
      // The browser rewrites its own command line into one space-separated string; every flag
      // begins with "--" (one value holds a space).
      const raw = readFileSync(`/proc/${browserPid}/cmdline`, "utf8").replace(/\0+$/, "");
      browserArgs = raw.includes("\0") ? raw.split("\0") : raw.split(/ (?=--)/);
    }
    await sleep(Math.max(0, start + PAINT_READ_AFTER_MS - Date.now()));
    const [paint, ...size] = await firstPaintAndSize(port);
    windows.app = size;
    await sleep(Math.max(0, start + IDLE_AFTER_START_MS - Date.now()));
    return { paintMs: paint - start, uniqueBytes: uniqueBytes(proc.pid!), host: rollup(proc.pid!) };
  } finally {
    await stop(proc, false);
  }
}

async function runBare(url: string): Promise<Run> {
  rmSync(join(bareProfile, "DevToolsActivePort"), { force: true });
  const args = browserArgs
    .slice(1)
    .map((a) => (a.startsWith("--app=") ? `--app=${url}` : a.startsWith("--user-data-dir=") ? `--user-data-dir=${bareProfile}` : a));
  // The app sizes its window after the start; the bare window gets the same size from the start
  // (a larger window costs the browser more memory, so the sizes must match).
  if (windows.app.length) args.push(`--window-size=${windows.app[2]},${windows.app[3]}`);
  const start = Date.now();
  // fds 3 and 4 carry the DevTools pipe, as the host gives them; nobody speaks on it here.
  const proc = spawn(browserArgs[0], args, { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"], detached: true });
  try {
    const port = await devtoolsPort(bareProfile, proc);
    await sleep(Math.max(0, start + PAINT_READ_AFTER_MS - Date.now()));
    const [paint, ...size] = await firstPaintAndSize(port);
    windows.bare = size;
    await sleep(Math.max(0, start + IDLE_AFTER_START_MS - Date.now()));
    return { paintMs: paint - start, uniqueBytes: uniqueBytes(proc.pid!) };
  } finally {
    await stop(proc, true);
  }
}

// The same built interface, served plainly from dist/.
function serveDist(): Promise<{ url: string; close: () => void }> {
  const types: Record<string, string> = {
    ".html": "text/html",
    ".js": "text/javascript",
    ".css": "text/css",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".mp3": "audio/mpeg",
  };
  const server = createServer((q, res) => {
    let path = decodeURIComponent((q.url ?? "/").split("?")[0]);
    if (path === `/${EMPTY_PAGE}`) {
      res.writeHead(200, { "content-type": "text/html" });
      return res.end("<!doctype html><title>empty</title>");
    }
    if (path === "/" || !existsSync(join(DIST, path))) path = "/index.html";
    res.writeHead(200, { "content-type": types[extname(path)] ?? "application/octet-stream", "cache-control": "no-cache" });
    res.end(readFileSync(join(DIST, path)));
  });
  return new Promise((r) =>
    server.listen(0, "127.0.0.1", () => r({ url: `http://localhost:${(server.address() as AddressInfo).port}/`, close: () => server.close() })),
  );
}

// ---- commands -------------------------------------------------------------------------------

// Five rounds of 1000 calls one at a time and of 20 × 100 calls in flight, their medians (one
// round can meet a burst of other work). Given several ways to call, it takes them in turn in
// every round, so a slow moment of the page hits each alike. Kept as page source: the page runs
// it as written.
const RATES_JS = `async (calls) => {
  for (const call of calls) for (let i = 0; i < 100; i++) await call({ name: "warm" });
  const seq = calls.map(() => []);
  const flight = calls.map(() => []);
  for (let round = 0; round < 5; round++) {
    for (let c = 0; c < calls.length; c++) {
      const call = calls[c];
      let t = performance.now();
      const n = 1000;
      for (let i = 0; i < n; i++) await call({ name: "x" });
      seq[c].push(((performance.now() - t) * 1000) / n);
      const rounds = 20;
      t = performance.now();
      for (let k = 0; k < rounds; k++) await Promise.all(Array.from({ length: 100 }, () => call({ name: "y" })));
      flight[c].push((rounds * 100) / ((performance.now() - t) / 1000));
    }
  }
  const mid = (v) => v.sort((a, b) => a - b)[2];
  return calls.map((_, c) => ({ sequentialUs: mid(seq[c]), inFlightPerSecond: mid(flight[c]) }));
}`;

type Rates = { sequentialUs: number; inFlightPerSecond: number };

async function loopbackPage(port: number) {
  const browser = await chromium.connectOverCDP(`http://127.0.0.1:${port}`);
  let page;
  for (let i = 0; i < 400 && !page; i++) {
    page = browser
      .contexts()
      .flatMap((c) => c.pages())
      .find((p) => p.url().startsWith("http://localhost:"));
    if (!page) await sleep(25);
  }
  if (!page) throw new Error("no page");
  return { browser, page };
}

async function commandRates(): Promise<{ app: Rates; floor: Rates; batched: Rates }> {
  rmSync(join(appSide.profile, "DevToolsActivePort"), { force: true });
  // An app in use: on its sign-in screen against a running service (the service double), past the
  // splash, whose animation would otherwise share the page's thread with every reply. Without a
  // service, the sign-in screen keeps retrying it.
  const double = await startDouble({ port: 0 });
  const env = { ...appSide.env, CORVANTA_TEST_SERVICE_ORIGIN: `http://localhost:${double.port}`, CORVANTA_TEST_SPLASH_MS: "0" };
  const proc = spawn(EXE, ["--test-mode"], { env, stdio: "ignore" });
  try {
    const { browser, page } = await loopbackPage(await devtoolsPort(appSide.profile, proc));
    await page.waitForFunction(() => "__CORVANTA_HOST__" in window);
    // The floor in this very page, in the same rounds: the same calls over a WebSocket to a
    // server that only echoes. The page's policy admits no other server, so it is set aside
    // (the host's own socket is allowed either way).
    const cdp = await page.context().newCDPSession(page);
    await cdp.send("Page.setBypassCSP", { enabled: true });
    await page.reload();
    await page.waitForFunction(() => "__CORVANTA_HOST__" in window);
    await sleep(COMMANDS_AFTER_MS);
    const [r, floor, batched] = await echoRates(page, `(a) => window.__CORVANTA_HOST__.invoke("greet", a)`);
    await browser.close().catch(() => {});
    return { app: r, floor, batched };
  } finally {
    await stop(proc, false);
    await double.close();
  }
}

// The same calls over a WebSocket to a server that does no work: what the browser itself costs,
// with no host behind the socket. Two ways: "echo" sends each call alone and gets the same message
// back; "batched" does what the bridge does (the calls of one task leave in one message, and the
// server answers them all in one frame of the host's form), the floor for calls in flight. With
// `first` (page source of a call), that call is measured too, in turn with them:
// [first, echo, batched].
async function echoRates(page: Page, first?: string): Promise<Rates[]> {
  const server = new WebSocketServer({ host: "127.0.0.1", port: 0 });
  await new Promise((r) => server.once("listening", r));
  server.on("connection", (ws, req) => {
    if (req.url === "/echo") return ws.on("message", (data, binary) => ws.send(data, { binary }));
    let frame = 0;
    ws.on("message", (data) => {
      const items: unknown[] = [];
      for (const call of JSON.parse(String(data))) items.push(call.id, 1, `Hello, ${call.args.name}! Corvanta greets you from the desktop.`);
      ws.send(JSON.stringify({ s: ++frame, i: items }));
    });
  });
  try {
    const address = `ws://127.0.0.1:${(server.address() as AddressInfo).port}`;
    return (await page.evaluate(`(async () => {
      const open = async (path) => {
        const ws = new WebSocket(${JSON.stringify(address)} + path);
        await new Promise((resolve, reject) => { ws.onopen = resolve; ws.onerror = reject; });
        return ws;
      };
      const plain = await open("/echo");
      const waiting = [];
      plain.onmessage = (e) => waiting.shift()(JSON.parse(e.data));
      let id = 0;
      const echo = (a) => new Promise((resolve) => {
        waiting.push(resolve);
        plain.send(JSON.stringify([{ kind: "invoke", id: ++id, cmd: "greet", args: a }]));
      });
      const batch = await open("/batch");
      const pending = new Map();
      batch.onmessage = (e) => {
        const items = JSON.parse(e.data).i;
        for (let i = 0; i + 2 < items.length; i += 3) {
          const p = pending.get(items[i]);
          pending.delete(items[i]);
          p(items[i + 2]);
        }
      };
      let outbox = null;
      const batched = (a) => new Promise((resolve) => {
        const n = ++id;
        pending.set(n, resolve);
        const text = JSON.stringify({ kind: "invoke", id: n, cmd: "greet", args: a, headers: {} });
        if (outbox) return void outbox.push(text);
        outbox = [text];
        queueMicrotask(() => {
          const texts = outbox;
          outbox = null;
          batch.send("[" + texts.join(",") + "]");
        });
      });
      const r = await (${RATES_JS})([${first ? first + ", " : ""}echo, batched]);
      plain.close();
      batch.close();
      return r;
    })()`)) as Rates[];
  } finally {
    server.close();
  }
}

// The same echo from an empty page of a bare browser with the same flags.
async function emptyPageFloor(url: string): Promise<{ echo: Rates; batched: Rates }> {
  rmSync(join(bareProfile, "DevToolsActivePort"), { force: true });
  const args = browserArgs
    .slice(1)
    .map((a) => (a.startsWith("--app=") ? `--app=${url}${EMPTY_PAGE}` : a.startsWith("--user-data-dir=") ? `--user-data-dir=${bareProfile}` : a));
  const proc = spawn(browserArgs[0], args, { stdio: ["ignore", "ignore", "ignore", "pipe", "pipe"], detached: true });
  try {
    const { browser, page } = await loopbackPage(await devtoolsPort(bareProfile, proc));
    await sleep(COMMANDS_AFTER_MS);
    const [echo, batched] = await echoRates(page);
    await browser.close().catch(() => {});
    return { echo, batched };
  } finally {
    await stop(proc, true);
  }
}

function printStarts(runs: Record<Side, Run[]>) {
  const paint = { app: median(runs.app.map((r) => r.paintMs)), bare: median(runs.bare.map((r) => r.paintMs)) };
  const mem = { app: median(runs.app.map((r) => r.uniqueBytes)), bare: median(runs.bare.map((r) => r.uniqueBytes)) };
  console.log(
    `medians of ${PAIRS} alternating pairs; browser flags on both sides:\n  ${browserArgs
      .slice(1)
      .filter((a) => !/^--(app|user-data-dir)=/.test(a))
      .join(" ")}`,
  );
  line("window inside (app | bare)", `${windows.app.slice(0, 2).join(" × ")} | ${windows.bare.slice(0, 2).join(" × ")}`);
  line("start to first paint of the splash, app", `${paint.app.toFixed(0)} ms`);
  line("start to first paint of the splash, bare chromium --app", `${paint.bare.toFixed(0)} ms`);
  line("  ratio", `${(paint.app / paint.bare).toFixed(3)}x`);
  line(`idle memory (${IDLE_AFTER_START_MS / 1000} s after start, each page once), app`, mb(mem.app));
  line("idle memory, bare chromium --app", mb(mem.bare));
  line("  ratio", `${(mem.app / mem.bare).toFixed(3)}x`);
  line("host process alone, PSS / RSS", `${mb(median(runs.app.map((r) => r.host!.pss)))} / ${mb(median(runs.app.map((r) => r.host!.rss)))}`);
}

// ---- the run --------------------------------------------------------------------------------

if (!existsSync(join(DIST, "index.html"))) throw new Error("build the interface first (cd web && npm run build)");
const served = await serveDist();
try {
  // One unmeasured start each: profiles created, files in the page cache, the flags captured.
  await runApp();
  await runBare(served.url);
  const runs: Record<Side, Run[]> = { app: [], bare: [] };
  for (let i = 0; i < PAIRS; i++) {
    // Alternating, and which side goes first alternates too, so a busy moment hits both alike.
    const order: Side[] = i % 2 ? ["bare", "app"] : ["app", "bare"];
    for (const side of order) runs[side].push(side === "app" ? await runApp() : await runBare(served.url));
  }
  const { app: cmd, floor, batched } = await commandRates();
  const empty = await emptyPageFloor(served.url);

  if (!COMMANDS_ONLY) printStarts(runs);
  line("commands one at a time from the page", `${cmd.sequentialUs.toFixed(0)} µs (${(1e6 / cmd.sequentialUs).toFixed(0)}/s)`);
  line("100 commands in flight", `${cmd.inFlightPerSecond.toFixed(0)}/s`);
  const perSecond = (r: Rates) => `${(1e6 / r.sequentialUs).toFixed(0)}/s`;
  line("floor: the same calls echoed, from the app's page", `${floor.sequentialUs.toFixed(0)} µs (${perSecond(floor)})`);
  line("  the host's share of a call one at a time", `${(cmd.sequentialUs - floor.sequentialUs).toFixed(0)} µs`);
  // The echo leaves out what the bridge's own form costs the page (the call's message built, the
  // answer's frame read); this floor has it, from a server that does no work.
  line("floor: the same calls in the bridge's form, from the app's page", `${batched.sequentialUs.toFixed(0)} µs (${perSecond(batched)})`);
  line("floor: the same calls echoed, from an empty page", `${empty.echo.sequentialUs.toFixed(0)} µs (${perSecond(empty.echo)})`);
  // In flight, the echo would answer each call alone, where the bridge carries a task's calls in
  // one message each way: the floor is the batched form.
  line("floor: 100 in flight answered in one frame, from the app's page", `${batched.inFlightPerSecond.toFixed(0)}/s`);
  line("floor: 100 in flight answered in one frame, from an empty page", `${empty.batched.inFlightPerSecond.toFixed(0)}/s`);
  if (!COMMANDS_ONLY) {
    console.log(
      execFileSync("node", [join(ROOT, "bench/web_bundle.mjs")], { encoding: "utf8" })
        .trim()
        .split("\n")
        .at(-1),
    );
    line("per run (app | bare), paint ms", runs.app.map((r, i) => `${r.paintMs.toFixed(0)}|${runs.bare[i].paintMs.toFixed(0)}`).join(" "));
  }
} finally {
  served.close();
  rmSync(bareProfile, { recursive: true, force: true });
}
