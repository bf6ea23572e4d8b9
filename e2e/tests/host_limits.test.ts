// The loopback asset server against a hostile process on the same machine: what it refuses from
// the request head, how little it holds while refusing, and that slow or idle connections never
// hold back the window's own requests.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { connect, type Socket } from "node:net";
import { once } from "node:events";
import { launchApp } from "../lib/app.js";

const MB = 1024 * 1024;

function residentBytes(pid: number): number {
  return Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${pid}/status`, "utf8"))![1]) * 1024;
}

// Sends `head`, then up to `bodyBytes` zero bytes (or `lines`), and resolves with the status of
// whatever the server answered before it closed the connection (0 when it answered nothing).
async function hostileRequest(port: number, head: string, more: { bodyBytes?: number; lines?: number }): Promise<number> {
  const sock = connect(port, "127.0.0.1");
  let answer = "";
  sock.on("data", (d) => (answer += d.toString("latin1")));
  sock.on("error", () => {});
  // Plain promises: events.once would reject on the write error a refused upload ends with.
  const closed = new Promise((resolve) => sock.on("close", resolve));
  await new Promise((resolve) => sock.once("connect", resolve));
  let open = true;
  sock.on("close", () => (open = false));
  sock.write(head);
  const chunk = Buffer.alloc(MB);
  const line = Buffer.from(`X-Filler: ${"a".repeat(4096 - 14)}\r\n`);
  let left = more.bodyBytes ?? 0;
  let lines = more.lines ?? 0;
  while (open && !answer && (left > 0 || lines > 0)) {
    let ok: boolean;
    if (left > 0) {
      const part = left >= MB ? chunk : chunk.subarray(0, left);
      left -= part.length;
      ok = sock.write(part);
    } else {
      lines--;
      ok = sock.write(line);
    }
    if (!ok) await Promise.race([new Promise((resolve) => sock.once("drain", resolve)), closed]);
  }
  if (open && !answer) sock.end();
  await closed;
  const m = /^HTTP\/1\.1 (\d{3}) /.exec(answer);
  return m ? Number(m[1]) : 0;
}

test("the asset server refuses from the request head and stays small", async () => {
  const app = await launchApp();
  try {
    const port = Number(new URL(app.page.url()).port);
    const good = `localhost:${port}`;
    const cases = [
      {
        name: "300 MB body to a foreign Host",
        head: `POST / HTTP/1.1\r\nHost: evil.example\r\nContent-Length: ${300 * MB}\r\n\r\n`,
        bodyBytes: 300 * MB,
        status: 403,
      },
      {
        name: "300 MB raw body without the secret",
        head: `POST /__ipc/save_blob HTTP/1.1\r\nHost: ${good}\r\nContent-Length: ${300 * MB}\r\n\r\n`,
        bodyBytes: 300 * MB,
        status: 403,
      },
      { name: "20,000 header lines of 4 KB", head: `GET / HTTP/1.1\r\nHost: ${good}\r\n`, lines: 20000, status: 431 },
      { name: "absolute-form target with a good Host", head: `GET http://evil.example/ HTTP/1.1\r\nHost: ${good}\r\n\r\n`, status: 400 },
      { name: "two Host headers", head: `GET / HTTP/1.1\r\nHost: ${good}\r\nHost: evil.example\r\n\r\n`, status: 403 },
      { name: "chunked body", head: `POST / HTTP/1.1\r\nHost: ${good}\r\nTransfer-Encoding: chunked\r\n\r\n`, bodyBytes: MB, status: 501 },
    ];
    const before = residentBytes(app.proc.pid!);
    for (const c of cases) {
      assert.equal(await hostileRequest(port, c.head, c), c.status, c.name);
    }
    const grown = residentBytes(app.proc.pid!) - before;
    assert.ok(grown < 16 * MB, `the host grew by ${(grown / MB).toFixed(1)} MB`);
    // Still serving the window.
    assert.equal(await app.page.evaluate(async () => (await fetch("/index.html", { cache: "no-store" })).status), 200);
  } finally {
    await app.close();
  }
});

// Needs a descriptor limit above 2,000 (tools/with-test-env.sh raises the soft limit).
test("1,000 slow-header and 1,000 idle connections do not hold back the page", async () => {
  const app = await launchApp();
  const sockets: Socket[] = [];
  let trickle: NodeJS.Timeout | undefined;
  try {
    const port = Number(new URL(app.page.url()).port);
    const open = async (n: number) => {
      const batch: Promise<unknown>[] = [];
      for (let i = 0; i < n; i++) {
        const s = connect(port, "127.0.0.1");
        s.on("error", () => {});
        sockets.push(s);
        batch.push(once(s, "connect"));
      }
      await Promise.all(batch);
    };
    await open(2000);
    const slow = sockets.slice(0, 1000);
    const slowClosed = slow.map((s) => new Promise((resolve) => s.on("close", resolve)));
    // Half of them trickle a request head, one byte at a time; the other half say nothing.
    const head = `GET / HTTP/1.1\r\nHost: localhost:${port}\r\nX-Slow: ${"x".repeat(200)}`;
    let at = 0;
    const step = () => {
      for (const s of slow) if (!s.destroyed) s.write(head[at % head.length]);
      at++;
    };
    step();
    trickle = setInterval(step, 200);

    const idle = sockets.slice(1000);
    let idleClosed = 0;
    for (const s of idle) s.on("close", () => idleClosed++);
    // Answered while they are all still open: the server gives up on an idle connection only
    // after seconds, so an answer that had to wait for them to go would find them gone.
    const r = await app.page.evaluate(async () => {
      try {
        const res = await fetch("/index.html", { cache: "no-store", signal: AbortSignal.timeout(4000) });
        return { status: res.status, html: (await res.text()).includes("<html") };
      } catch (e) {
        return { status: 0, error: String(e) };
      }
    });
    assert.deepEqual(r, { status: 200, html: true });
    assert.equal(idleClosed, 0, "idle connections were still open when the page was answered");

    // The slow heads are not kept forever, however steadily they trickle.
    const ended = await Promise.race([Promise.all(slowClosed).then(() => true), new Promise((resolve) => setTimeout(() => resolve(false), 15000).unref())]);
    assert.equal(ended, true, "the server closed every slow head");
  } finally {
    if (trickle) clearInterval(trickle);
    for (const s of sockets) s.destroy();
    await app.close();
  }
});
