// The page's second road to the host: a WebSocket on the app's own loopback server, opened by the
// bridge for its calls. Calls keep their order when the bridge moves over to it, calls in flight
// when it goes away still settle, and nobody else may open it.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { request } from "node:http";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import type { WebSocket as PageSocket } from "playwright-core";
import { launchApp, type RunningApp } from "../lib/app.js";
import { until } from "../lib/until.js";

type Host = {
  invoke: (cmd: string, args?: unknown, options?: { headers?: Record<string, string> }) => Promise<unknown>;
  listen: (event: string, handler: (payload: unknown) => void) => Promise<() => void>;
};
type Order = { log: string[]; done: boolean; moved: boolean; calls: number; failed?: string };
type OrderWindow = Window & { __CORVANTA_HOST__: Host; __order: Order };

// From the first moment of the document, while the bridge is still on the binding: calls one at a
// time and several in flight, each emitting an event before it answers. At least 300, and on until
// the test has seen them go over the socket: on a loaded machine the socket can open only after
// 300 calls have gone by the binding. A failure is kept, so the test reports it instead of waiting
// for calls that were never made.
const ORDER_SCRIPT = `window.__order = { log: [], done: false, moved: false, calls: 0 };
(async () => {
  const host = window.__CORVANTA_HOST__;
  const order = window.__order;
  const log = order.log;
  await host.listen("order-check", (p) => log.push("e" + p));
  const all = [];
  for (let i = 0; i < 300 || !order.moved; i++) {
    const p = host.invoke("plugin:event|emit", { event: "order-check", payload: i }).then(() => log.push("r" + i));
    all.push(p);
    if (i % 4 === 0) await p;
  }
  await Promise.all(all);
  order.calls = all.length;
  order.done = true;
})().catch((err) => { window.__order.failed = String(err); });`;

// Events come in call order, replies too, and each call's event before its reply.
function checkOrder(log: string[], n: number) {
  const seen = (kind: string) => log.filter((x) => x[0] === kind).map((x) => Number(x.slice(1)));
  const all = Array.from({ length: n }, (_, i) => i);
  assert.deepEqual(seen("e"), all, "events in call order");
  assert.deepEqual(seen("r"), all, "replies in call order");
  for (const i of all) assert.ok(log.indexOf("e" + i) < log.indexOf("r" + i), `event ${i} before its reply`);
}

type Watched = { sent: Array<string | Buffer>; carrier: () => PageSocket | undefined };

// Reloads the page under `script` and watches the command sockets the new document opens: the
// first may be refused while the previous document's socket is still on its way out, and the
// bridge then tries again with a new one. `sent` holds what went over any of them; `carrier` is
// the one that sent last.
async function reloadWatchingSocket(app: RunningApp, script?: string): Promise<Watched> {
  // The browser runs the debugger clients' new-document scripts in the order the clients attached
  // to the page, and Playwright may attach before the host does: its own init scripts can then run
  // before the bridge exists. A session opened now attaches after the host's, so its script runs
  // right after the bridge.
  if (script) {
    const cdp = await app.page.context().newCDPSession(app.page);
    await cdp.send("Page.enable");
    await cdp.send("Page.addScriptToEvaluateOnNewDocument", { source: script });
  }
  const sent: Array<string | Buffer> = [];
  let carrier: PageSocket | undefined;
  app.page.on("websocket", (ws) => {
    if (!ws.url().endsWith("/__ipc/socket")) return;
    ws.on("framesent", (f) => {
      carrier = ws;
      sent.push(f.payload);
    });
  });
  await app.page.reload();
  return { sent, carrier: () => carrier };
}

// Reloads the page and waits until its calls go over the command socket it opened.
async function socketInUse(app: RunningApp): Promise<{ socket: PageSocket; sent: Array<string | Buffer> }> {
  const watched = await reloadWatchingSocket(app);
  await app.page.waitForFunction(() => "__CORVANTA_HOST__" in window);
  await until("the bridge's calls go over the socket", async () => {
    await app.page.evaluate(() => (window as unknown as OrderWindow).__CORVANTA_HOST__.invoke("greet", { name: "warm" }));
    return watched.sent.some((p) => typeof p === "string" && p.includes("greet"));
  });
  return { socket: watched.carrier()!, sent: watched.sent };
}

function upgradeStatus(port: number, origin: string): Promise<number> {
  return new Promise((resolve, reject) => {
    const req = request({
      host: "127.0.0.1",
      port,
      path: "/__ipc/socket",
      headers: {
        Host: `localhost:${port}`,
        Origin: origin,
        Connection: "Upgrade",
        Upgrade: "websocket",
        "Sec-WebSocket-Version": "13",
        "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==",
      },
    });
    req.on("response", (res) => {
      res.resume();
      resolve(res.statusCode ?? 0);
    });
    req.on("upgrade", (res, sock) => {
      sock.destroy();
      resolve(res.statusCode ?? 0);
    });
    req.on("error", reject);
    req.end();
  });
}

test("calls keep their order across the move to the socket; bytes go as binary frames", async () => {
  const folder = mkdtempSync(join(tmpdir(), "corvanta-socket-")) + "/";
  const app = await launchApp({ env: { CORVANTA_TEST_SAVE_PATH: folder } });
  try {
    const { sent } = await reloadWatchingSocket(app, ORDER_SCRIPT);
    const failure = () => app.page.evaluate(() => (window as unknown as OrderWindow).__order.failed);
    await until(
      "calls going over the socket",
      async () => sent.some((p) => typeof p === "string" && p.includes("plugin:event|emit")) || (await failure()) !== undefined,
      60_000,
    );
    await app.page.evaluate(() => void ((window as unknown as OrderWindow).__order.moved = true));
    await app.page.waitForFunction(
      () => {
        const order = (window as unknown as OrderWindow).__order;
        return order.done || order.failed !== undefined;
      },
      undefined,
      { timeout: 60_000 },
    );
    const { log, calls, failed } = await app.page.evaluate(() => (window as unknown as OrderWindow).__order);
    assert.equal(failed, undefined, "the page's calls");
    checkOrder(log, calls);

    const saved = await app.page.evaluate(async () => {
      const bytes = new Uint8Array(300_000);
      for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) & 255;
      return (window as unknown as OrderWindow).__CORVANTA_HOST__.invoke("save_blob", bytes, { headers: { "x-file-name": "socket%20bytes.bin" } });
    });
    assert.equal(saved, folder + "socket bytes.bin");
    const file = readFileSync(folder + "socket bytes.bin");
    assert.equal(file.length, 300_000);
    assert.ok(file.every((b, i) => b === ((i * 7) & 255)));
    assert.ok(
      sent.some((p) => typeof p !== "string" && p.length > 300_000),
      "the bytes went as one binary frame",
    );
  } finally {
    await app.close();
    rmSync(folder, { recursive: true, force: true });
  }
});

test("only the bridge's one socket from the app's own origin is taken", async () => {
  const app = await launchApp();
  try {
    const origin = new URL(app.page.url()).origin;
    const port = Number(new URL(origin).port);
    await until("the bridge's socket is in", async () => (await upgradeStatus(port, origin)) === 409, 20_000);
    assert.equal(await upgradeStatus(port, "http://localhost:1"), 403, "another origin");
    // A page script that tries its own socket is refused too (it has no secret, and the one place
    // is taken) and the bridge goes on working.
    const second = await app.page.evaluate(
      () =>
        new Promise<string>((resolve) => {
          const ws = new WebSocket(location.origin.replace(/^http/, "ws") + "/__ipc/socket");
          ws.onopen = () => resolve("opened");
          ws.onclose = () => resolve("closed");
        }),
    );
    assert.equal(second, "closed");
    const greeting = await app.page.evaluate(() => (window as unknown as OrderWindow).__CORVANTA_HOST__.invoke("greet", { name: "Ada" }));
    assert.match(String(greeting), /Ada/);
  } finally {
    await app.close();
  }
});

test("calls in flight when the socket goes still settle, by the binding", async () => {
  const app = await launchApp();
  try {
    const { socket } = await socketInUse(app);
    const closed = new Promise<void>((resolve) => socket.on("close", () => resolve()));
    // The bridge's socket is private to it: reach it through the debugger and close it while a
    // stream of calls is under way.
    const cdp = await app.page.context().newCDPSession(app.page);
    const proto = await cdp.send("Runtime.evaluate", { expression: "WebSocket.prototype" });
    const found = await cdp.send("Runtime.queryObjects", { prototypeObjectId: proto.result.objectId! });
    const results = app.page.evaluate(async () => {
      const host = (window as unknown as OrderWindow).__CORVANTA_HOST__;
      const out: string[] = [];
      for (let round = 0; round < 40; round++) {
        const replies = await Promise.allSettled(Array.from({ length: 50 }, (_, i) => host.invoke("greet", { name: `n${round}-${i}` })));
        for (const r of replies) out.push(r.status === "fulfilled" && String(r.value).includes(`n${round}-`) ? "ok" : JSON.stringify(r));
      }
      return out;
    });
    await cdp.send("Runtime.callFunctionOn", {
      objectId: found.objects.objectId!,
      functionDeclaration: "function () { for (const ws of this) ws.close(); }",
    });
    await closed;
    const statuses = await results;
    assert.deepEqual([...new Set(statuses)], ["ok"]);
    // And the bridge goes on by the binding.
    const after = await app.page.evaluate(() => (window as unknown as OrderWindow).__CORVANTA_HOST__.invoke("greet", { name: "after" }));
    assert.match(String(after), /after/);
  } finally {
    await app.close();
  }
});

test("calls over the socket are answered while a native dialog waits for the user", async () => {
  const app = await launchApp();
  try {
    const { sent } = await socketInUse(app);
    // The Open dialog runs its own loop inside the call that opened it.
    const picked = app.page.evaluate(() => (window as unknown as OrderWindow).__CORVANTA_HOST__.invoke("pick_file", {}));
    const dialog = await until("the Open dialog is shown", () => {
      try {
        return (
          execFileSync("xdotool", ["search", "--onlyvisible", "--pid", String(app.proc.pid)], { timeout: 5000 })
            .toString()
            .trim()
            .split("\n")[0] || false
        );
      } catch {
        return false; // none yet: xdotool fails when it finds nothing
      }
    });
    const during = await app.page.evaluate(() =>
      Promise.race([
        (window as unknown as OrderWindow).__CORVANTA_HOST__.invoke("greet", { name: "during" }),
        new Promise((resolve) => setTimeout(() => resolve("no answer"), 5000)),
      ]),
    );
    assert.match(String(during), /during/);
    assert.ok(
      sent.some((p) => typeof p === "string" && p.includes("during")),
      "the call went over the socket",
    );
    // Escape goes to the focused window. On a busy display the window manager can be slow to give
    // the dialog focus (and "windowactivate --sync" can wait for ever, holding the whole file), so
    // each xdotool call has a ceiling and the pair is tried again until the call settles.
    const settled = await until(
      "the Open dialog is cancelled",
      async () => {
        try {
          execFileSync("xdotool", ["windowactivate", dialog], { timeout: 5000 });
          execFileSync("xdotool", ["key", "Escape"], { timeout: 5000 });
        } catch {
          // the dialog may be gone already
        }
        return Promise.race([picked.then((value) => ({ value })), new Promise<false>((ok) => setTimeout(() => ok(false), 2000))]);
      },
      60_000,
    );
    assert.equal(settled.value, null, "a cancelled Open dialog picks nothing");
  } finally {
    await app.close();
  }
});

test("a page too busy to read the screen's frames skips frames, and a call made after it waits only for a few", async () => {
  const app = await launchApp();
  try {
    const r = await app.page.evaluate(async () => {
      const host = (window as unknown as OrderWindow).__CORVANTA_HOST__;
      const got = { frames: 0, bytes: 0 };
      const stop = await host.listen("screen-frame", (f) => {
        got.frames++;
        got.bytes += String(f).length;
      });
      await host.invoke("start-screen-share");
      try {
        for (let i = 0; i < 200 && got.frames < 5; i++) await new Promise((ok) => setTimeout(ok, 50));
        const frameBytes = got.bytes / got.frames;
        // Frames keep coming for 15 s while the page cannot read them.
        const end = Date.now() + 15_000;
        while (Date.now() < end) {
          /* busy */
        }
        const before = got.bytes;
        await host.invoke("greet", { name: "after" });
        return { frameBytes, behind: got.bytes - before };
      } finally {
        stop();
        await host.invoke("stop-screen-share");
      }
    });
    console.log(JSON.stringify(r));
    // 15 s of frames at 15 a second would be ~225 frames; what reached the page ahead of the call
    // is what the host let wait (a few MB) plus what the socket and the browser hold.
    assert.ok(r.behind < 16 * 1024 * 1024, JSON.stringify(r));
  } finally {
    await app.close();
  }
});
