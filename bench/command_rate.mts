// Commands per second from the page to the host and back: one at a time, and 100 in flight; and,
// for the floor, the same two figures for a WebSocket echo between a bare Chromium page and a
// minimal loopback echo server (no host, no command in between).
// Prints figures; never fails on time.
// Run inside tools/with-test-env.sh:  cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/command_rate.mts
import { createServer } from "node:http";
import type { AddressInfo } from "node:net";
import { chromium } from "../e2e/node_modules/playwright-core/index.mjs";
import { WebSocketServer } from "../e2e/node_modules/ws/wrapper.mjs";
import { launchApp } from "../e2e/lib/app.ts";

type Runs = Array<{ sequential: number; inFlight: number }>;
// One page-side measure for both: `call` is a round trip to whatever answers.
const MEASURE = `async (call) => {
  for (let i = 0; i < 200; i++) await call("warm");
  const out = [];
  for (let r = 0; r < 5; r++) {
    const n = 2000;
    let t = performance.now();
    for (let i = 0; i < n; i++) await call("x");
    const sequential = n / ((performance.now() - t) / 1000);
    const rounds = 50;
    t = performance.now();
    for (let k = 0; k < rounds; k++) await Promise.all(Array.from({ length: 100 }, () => call("y")));
    const inFlight = (rounds * 100) / ((performance.now() - t) / 1000);
    out.push({ sequential, inFlight });
  }
  return out;
}`;

const median = (xs: number[]) => xs.sort((a, b) => a - b)[Math.floor(xs.length / 2)]!;
function print(what: string, runs: Runs) {
  const seq = median(runs.map((r) => r.sequential));
  console.log(
    `${what}: one at a time ${seq.toFixed(0)}/s (${(1e6 / seq).toFixed(0)} µs), 100 in flight ${median(runs.map((r) => r.inFlight)).toFixed(0)}/s (median of ${runs.length})`,
  );
}

const app = await launchApp({ normalPriority: true });
try {
  const runs = (await app.page.evaluate(`(${MEASURE})((name) => window.__CORVANTA_HOST__.invoke("greet", { name }))`)) as Runs;
  print("app commands", runs);
} finally {
  await app.close();
}

// The floor: each message echoed as it comes, with the same request ids a caller needs.
const http = createServer();
const wss = new WebSocketServer({ server: http });
wss.on("connection", (ws) => ws.on("message", (data, binary) => ws.send(data, { binary })));
await new Promise<void>((ok) => http.listen(0, "127.0.0.1", ok));
const port = (http.address() as AddressInfo).port;
const browser = await chromium.launch({ executablePath: process.env.CHROMIUM ?? "/usr/bin/chromium", headless: false, args: ["--no-sandbox"] });
try {
  const page = await browser.newPage();
  const runs = (await page.evaluate(`(async () => {
    const ws = new WebSocket("ws://127.0.0.1:${port}/");
    await new Promise((ok, no) => { ws.onopen = ok; ws.onerror = no; });
    const waiting = new Map();
    let next = 0;
    ws.onmessage = (e) => { const m = JSON.parse(e.data); waiting.get(m.id)(m); waiting.delete(m.id); };
    const call = (name) => new Promise((ok) => { const id = ++next; waiting.set(id, ok); ws.send(JSON.stringify({ id, cmd: "greet", args: { name } })); });
    return (${MEASURE})(call);
  })()`)) as Runs;
  print("floor, WebSocket echo from a bare Chromium page", runs);
} finally {
  await browser.close();
  http.close();
}
