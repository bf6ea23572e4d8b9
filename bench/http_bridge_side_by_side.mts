// The HTTP bridge against the floor a browser would have: in the same app page, alternating, the
// same requests to a service double through the host's bridge (the REST client's own transport)
// and through the page's own fetch(). Prints each figure's median and the ratio, the host's peak
// memory across the large bodies and the load average. Prints figures; never fails on time.
// Run inside tools/with-test-env.sh:  cd e2e && CORVANTA_EXE=../build/corvanta node --import tsx ../bench/http_bridge_side_by_side.mts
import { readFileSync } from "node:fs";
import { loadavg } from "node:os";
import { startDouble } from "../testing/service/src/server.ts";
import { WebSocketServer } from "../e2e/node_modules/ws/wrapper.mjs";
import { launchApp, setServiceOrigin } from "../e2e/lib/app.ts";

const ROUNDS = Number(process.env.ROUNDS ?? 7);
const BIG = 20 * 1024 * 1024;
const d = await startDouble({ port: 0 });
// Routes of this benchmark only, on its own double: a 2 KB JSON answer (with its length, and
// chunked as a streaming service sends it: head and body, then the last chunk), a small echo, 2 MB
// (a large list) and 20 MB down, and a count of what came up.
const small = JSON.stringify({ items: Array.from({ length: 24 }, (_, i) => ({ id: `item-${i}`, name: `Item number ${i}`, n: i * 7 })) }).slice(0, 2048);
const smallJson = JSON.stringify({ pad: small.slice(0, 2030) });
const big = Buffer.alloc(BIG, 0x5a);
d.ctx.router.get("/__bench/small", (_req, res) => res.send(smallJson, "application/json"));
d.ctx.router.get("/__bench/small-chunked", (_req, res) => {
  res.node.writeHead(200, { "content-type": "application/json" });
  res.node.write(smallJson);
  setImmediate(() => res.node.end());
});
const medium = Buffer.alloc(2 << 20, 0x61);
d.ctx.router.get("/__bench/medium", (_req, res) => res.send(medium, "application/json"));
d.ctx.router.post("/__bench/echo", (req, res) => res.send(req.raw, "application/json"));
d.ctx.router.get("/__bench/big", (_req, res) => res.send(big, "application/octet-stream"));
d.ctx.router.post("/__bench/upload", (req, res) => res.json({ size: req.raw.length }));
// The floor of the bridge's road for a large body: 1 MB binary WebSocket messages, each asked for
// as the bridge asks for a chunk, from the same page.
const wss = new WebSocketServer({ noServer: true });
const MB = big.subarray(0, 1 << 20);
wss.on("connection", (ws) => ws.on("message", () => ws.send(MB, { binary: true })));
d.ctx.onUpgrade(
  (path) => path === "/__bench/ws",
  (req, socket, head) => wss.handleUpgrade(req, socket, head, (ws) => wss.emit("connection", ws, req)),
);
const origin = `http://localhost:${d.port}`;
setServiceOrigin(origin);

type Sample = Record<string, number> & { failed?: string };
// Runs in the page: one round of every figure with `f` as the fetch.
const ROUND = `async (f, origin, big) => {
  const out = {};
  const time = async (name, fn) => {
    const t = performance.now();
    try { await fn(); out[name] = performance.now() - t; } catch (e) { out[name] = NaN; out.failed = (out.failed || "") + name + ": " + String(e) + "; "; }
  };
  const get = async (_i, path = "/__bench/small") => { const r = await f(origin + path); if (r.status !== 200) throw new Error("status " + r.status); return r.json(); };
  const post = async (i) => {
    const r = await f(origin + "/__bench/echo", { method: "POST", headers: { "content-type": "text/plain" }, body: JSON.stringify({ text: "forwarded message " + i, to: "channel" }) });
    return r.json();
  };
  // One request is a few milliseconds: each figure is the mean of 20, one after another.
  const each = async (name, fn, n = 20) => {
    await time(name, async () => { for (let i = 0; i < n; i++) await fn(i); });
    out[name] /= n;
  };
  await each("small GET", get);
  await each("small GET, chunked", (i) => get(i, "/__bench/small-chunked"));
  await each("small POST", post);
  await time("50 sequential POSTs", async () => { for (let i = 0; i < 50; i++) await post(i); });
  await time("100 parallel GETs", () => Promise.all(Array.from({ length: 100 }, (_, i) => get(i))));
  await each("2 MB download", async () => { const b = await (await f(origin + "/__bench/medium")).arrayBuffer(); if (b.byteLength !== 2 << 20) throw new Error("short " + b.byteLength); }, 5);
  await time("20 MB download", async () => { const b = await (await f(origin + "/__bench/big")).arrayBuffer(); if (b.byteLength !== big) throw new Error("short " + b.byteLength); });
  const body = new Uint8Array(big);
  await time("20 MB upload", async () => { const r = await (await f(origin + "/__bench/upload", { method: "POST", body })).json(); if (r.size !== big) throw new Error("short upload " + r.size); });
  return out;
}`;

const median = (xs: number[]) => [...xs].sort((a, b) => a - b)[xs.length >> 1]!;
function peakKb(pid: number): number {
  const m = /VmHWM:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return m ? Number(m[1]) : 0;
}
function rssKb(pid: number): number {
  const m = /VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
  return m ? Number(m[1]) : 0;
}

const app = await launchApp({ normalPriority: true });
try {
  const page = app.page;
  await page.waitForFunction(() => (window as unknown as { __corvantaTest?: { hostFetch?: unknown } }).__corvantaTest?.hostFetch);
  const run = (which: "bridge" | "page") =>
    page.evaluate(
      `(${ROUND})(${which === "bridge" ? "window.__corvantaTest.hostFetch" : "window.fetch.bind(window)"}, ${JSON.stringify(origin)}, ${BIG})`,
    ) as Promise<Sample>;
  // Warm both roads (connections, code) before measuring.
  await run("bridge");
  await run("page");
  const rssBefore = rssKb(app.proc.pid!);
  const bridge: Sample[] = [];
  const direct: Sample[] = [];
  for (let r = 0; r < ROUNDS; r++) {
    // Alternating which goes first, so neither always finds the machine warmer.
    for (const which of r % 2 ? (["page", "bridge"] as const) : (["bridge", "page"] as const)) (which === "page" ? direct : bridge).push(await run(which));
  }
  const load = loadavg()
    .map((x) => x.toFixed(2))
    .join(" ");
  console.log(`HTTP bridge vs the page's own fetch, median of ${ROUNDS} rounds (load average ${load}, ${(await import("node:os")).cpus().length} cores)`);
  console.log(`${"figure".padEnd(22)} ${"bridge".padStart(10)} ${"fetch()".padStart(10)} ${"ratio".padStart(7)}`);
  for (const s of [...bridge, ...direct]) if (s.failed) console.log(`failed: ${s.failed}`);
  for (const name of Object.keys(bridge[0]!).filter((n) => n !== "failed")) {
    const b = median(bridge.map((s) => s[name]!));
    const p = median(direct.map((s) => s[name]!));
    console.log(`${name.padEnd(22)} ${b.toFixed(2).padStart(8)} ms ${p.toFixed(2).padStart(8)} ms ${(b / p).toFixed(2).padStart(6)}×`);
  }
  const wsFloor = (await page.evaluate(`(async () => {
    const ws = new WebSocket(${JSON.stringify(origin.replace(/^http/, "ws") + "/__bench/ws")});
    ws.binaryType = "arraybuffer";
    await new Promise((ok, no) => { ws.onopen = ok; ws.onerror = no; });
    const one = () => new Promise((ok) => { ws.onmessage = (e) => ok(e.data); ws.send("next"); });
    const times = [];
    for (let r = 0; r < ${ROUNDS}; r++) {
      const t = performance.now();
      for (let i = 0; i < ${BIG >> 20}; i++) await one();
      times.push(performance.now() - t);
    }
    ws.close();
    return times;
  })()`)) as number[];
  // What every bridged request pays at least: one command there and back, nothing sent out.
  const roundTrip = (await page.evaluate(`(async () => {
    const host = window.__CORVANTA_HOST__;
    for (let i = 0; i < 50; i++) await host.invoke("greet", { name: "warm" });
    const t = performance.now();
    for (let i = 0; i < 500; i++) await host.invoke("greet", { name: "x" });
    return (performance.now() - t) / 500;
  })()`)) as number;
  console.log(`one command there and back (the bridge's least per request): ${roundTrip.toFixed(3)} ms`);
  console.log(`floor of a large body on the command socket's road: ${BIG >> 20} × 1 MB WebSocket messages, asked one by one: ${median(wsFloor).toFixed(2)} ms`);
  console.log(
    `host memory: resident ${(rssBefore / 1024).toFixed(0)} MB after warming, ${(rssKb(app.proc.pid!) / 1024).toFixed(0)} MB at the end, peak ${(peakKb(app.proc.pid!) / 1024).toFixed(0)} MB`,
  );
} finally {
  await app.close();
  wss.close();
  await d.close();
}
