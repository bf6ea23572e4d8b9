import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import WebSocket from "ws";
import * as Y from "yjs";
import { WebsocketProvider } from "y-websocket";
import { withDouble } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { serveCollab, type CollabRooms } from "../src/collab/rooms.ts";

let d: Double;
let rooms: CollabRooms;
const open: WebsocketProvider[] = [];

before(async () => {
  ({ d } = await withDouble());
  rooms = serveCollab(d.ctx, "/test-collab", (doc, url) => {
    const ticket = url.searchParams.get("ticket");
    if (ticket === "writer") return { userId: "w", readOnly: false };
    if (ticket === "reader") return { userId: "r", readOnly: true };
    return null;
  });
});
after(async () => {
  // A client document's awareness runs a timer until the document is destroyed.
  for (const p of open) {
    p.destroy();
    p.doc.destroy();
  }
  await d.close();
});

function connect(room: string, ticket: string, doc = new Y.Doc()) {
  const p = new WebsocketProvider(`ws://127.0.0.1:${d.port}/test-collab`, room, doc, {
    params: { ticket },
    WebSocketPolyfill: WebSocket as unknown as typeof globalThis.WebSocket,
    disableBc: true,
    maxBackoffTime: 200,
  });
  open.push(p);
  return { p, doc };
}

const synced = (p: WebsocketProvider) => new Promise<void>((r) => (p.synced ? r() : p.once("sync", (s: boolean) => s && r())));

async function until(what: string, fn: () => boolean, ms = 5000) {
  const end = Date.now() + ms;
  while (!fn()) {
    if (Date.now() > end) throw new Error(`timed out: ${what}`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

/** The status line of a raw upgrade to the path. */
function upgradeStatus(path: string): Promise<number> {
  return new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${d.port}${path}`);
    ws.on("unexpected-response", (_req, res) => resolve(res.statusCode ?? 0));
    ws.on("open", () => {
      ws.close();
      resolve(101);
    });
    ws.on("error", () => {});
  });
}

test("upgrades are answered at once: by ticket, by path, and while refusing", async () => {
  const cases: Array<[string, number]> = [
    ["/test-collab/doc-a?ticket=writer", 101],
    ["/test-collab/doc-a?ticket=forged", 401],
    ["/test-collab/doc-a", 401],
    ["/test-collab/", 404],
    ["/nothing-here", 404],
  ];
  for (const [path, status] of cases) assert.equal(await upgradeStatus(path), status, path);
  rooms.refuse(true);
  assert.equal(await upgradeStatus("/test-collab/doc-a?ticket=writer"), 503);
  rooms.refuse(false);
});

test("an upgrade whose client resets at once costs only its own socket", async () => {
  // A closing app resets its sockets; the refusals are then written to a reset socket.
  const uncaught: Error[] = [];
  const hear = (e: Error) => uncaught.push(e);
  process.on("uncaughtException", hear);
  try {
    for (const path of ["/nothing-here", "/test-collab/doc-a", "/test-collab/doc-a?ticket=writer"]) {
      for (let i = 0; i < 20; i++) {
        await new Promise<void>((done) => {
          const s = net.connect(d.port, "127.0.0.1", () => {
            s.write(
              `GET ${path} HTTP/1.1\r\nHost: x\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n` +
                "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n",
            );
            s.resetAndDestroy();
            setTimeout(done, 2);
          });
          s.on("error", () => {});
        });
      }
    }
    await new Promise((r) => setTimeout(r, 200));
    assert.deepEqual(
      uncaught.map((e) => e.message),
      [],
    );
    assert.equal(await upgradeStatus("/test-collab/doc-a?ticket=writer"), 101);
  } finally {
    process.off("uncaughtException", hear);
  }
});

test("writers meet in a room that outlives its connections; readers get state but cannot write", async () => {
  const a = connect("doc-b", "writer");
  const b = connect("doc-b", "writer");
  await Promise.all([synced(a.p), synced(b.p)]);
  a.doc.getText("default").insert(0, "hello");
  await until("b sees a", () => b.doc.getText("default").toString() === "hello");

  const reader = connect("doc-b", "reader");
  await synced(reader.p);
  assert.equal(reader.doc.getText("default").toString(), "hello");
  reader.doc.getText("default").insert(0, "vandal ");
  await new Promise((r) => setTimeout(r, 200));
  assert.equal(rooms.doc("doc-b").getText("default").toString(), "hello");
  assert.equal(b.doc.getText("default").toString(), "hello");

  for (const x of [a, b, reader]) x.p.destroy();
  await until("all gone", () => rooms.connections("doc-b") === 0);
  const later = connect("doc-b", "writer");
  await synced(later.p);
  assert.equal(later.doc.getText("default").toString(), "hello");
});

test("a server-side edit reaches connected peers, and awareness leaves with its connection", async () => {
  const a = connect("doc-c", "writer");
  const b = connect("doc-c", "writer");
  await Promise.all([synced(a.p), synced(b.p)]);
  const server = rooms.doc("doc-c");
  server.transact(() => server.getText("default").insert(0, "restored"));
  await until("a sees restore", () => a.doc.getText("default").toString() === "restored");

  a.p.awareness.setLocalStateField("user", { name: "Ada" });
  await until("b sees a's caret", () => [...b.p.awareness.getStates().values()].some((s) => s.user?.name === "Ada"));
  a.p.destroy();
  await until("a's state removed", () => ![...b.p.awareness.getStates().values()].some((s) => s.user?.name === "Ada"));
});

test("drop closes a room's connections and the client comes back", async () => {
  const a = connect("doc-d", "writer");
  await synced(a.p);
  let closed = 0;
  a.p.on("connection-close", () => closed++);
  rooms.drop("doc-d");
  await until("closed", () => closed > 0);
  await until("back", () => rooms.connections("doc-d") === 1 && a.p.wsconnected);
});
