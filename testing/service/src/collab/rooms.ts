// Shared-document rooms spoken over the y-websocket protocol (sync + awareness), one set of rooms
// per path ("/office-collab/<doc>", "/code-collab/<doc>"). The message loop follows the published
// y-websocket server, with two things it lacks: a ticket check at upgrade and read-only
// connections whose updates are dropped (the client hiding its controls is not a check).
import type { IncomingMessage } from "node:http";
import type { Duplex } from "node:stream";
import { WebSocketServer, type WebSocket } from "ws";
import * as Y from "yjs";
import * as syncProtocol from "y-protocols/sync";
import * as awarenessProtocol from "y-protocols/awareness";
import * as encoding from "lib0/encoding";
import * as decoding from "lib0/decoding";
import type { Ctx } from "../context.ts";

const MESSAGE_SYNC = 0;
const MESSAGE_AWARENESS = 1;
const PING_MS = 30_000;

export interface CollabAccess {
  userId: string;
  readOnly: boolean;
}

/** Decides an upgrade: the access it grants, or null for 401. */
export type CollabAuthorize = (docName: string, url: URL, req: IncomingMessage) => CollabAccess | null;

export interface CollabRooms {
  /** The room's document, created empty on first use. Server-side edits reach connected peers. */
  doc(docName: string): Y.Doc;
  /** Closes every connection of the room (clients reconnect on their own). */
  drop(docName: string): void;
  /** While on, every upgrade on this path is refused with 503. */
  refuse(on: boolean): void;
  connections(docName: string): number;
  /** Names of the rooms that exist. */
  names(): string[];
}

interface Conn {
  ws: WebSocket;
  access: CollabAccess;
  /** Awareness client ids this connection controls, removed when it closes. */
  clients: Set<number>;
}

class Room {
  readonly doc = new Y.Doc({ gc: true });
  readonly awareness = new awarenessProtocol.Awareness(this.doc);
  readonly conns = new Set<Conn>();

  constructor() {
    // The server holds no awareness state of its own.
    this.awareness.setLocalState(null);
    this.doc.on("update", (update: Uint8Array) => {
      const enc = encoding.createEncoder();
      encoding.writeVarUint(enc, MESSAGE_SYNC);
      syncProtocol.writeUpdate(enc, update);
      this.broadcast(encoding.toUint8Array(enc));
    });
    this.awareness.on("update", ({ added, updated, removed }: AwarenessChange, origin: unknown) => {
      const changed = [...added, ...updated, ...removed];
      const conn = origin as Conn | null;
      if (conn && this.conns.has(conn)) {
        for (const id of added) conn.clients.add(id);
        for (const id of removed) conn.clients.delete(id);
      }
      const enc = encoding.createEncoder();
      encoding.writeVarUint(enc, MESSAGE_AWARENESS);
      encoding.writeVarUint8Array(enc, awarenessProtocol.encodeAwarenessUpdate(this.awareness, changed));
      this.broadcast(encoding.toUint8Array(enc));
    });
  }

  broadcast(message: Uint8Array): void {
    for (const c of this.conns) send(c, message);
  }

  accept(conn: Conn): void {
    this.conns.add(conn);
    const enc = encoding.createEncoder();
    encoding.writeVarUint(enc, MESSAGE_SYNC);
    syncProtocol.writeSyncStep1(enc, this.doc);
    send(conn, encoding.toUint8Array(enc));
    const states = this.awareness.getStates();
    if (states.size > 0) {
      const a = encoding.createEncoder();
      encoding.writeVarUint(a, MESSAGE_AWARENESS);
      encoding.writeVarUint8Array(a, awarenessProtocol.encodeAwarenessUpdate(this.awareness, [...states.keys()]));
      send(conn, encoding.toUint8Array(a));
    }
  }

  receive(conn: Conn, data: Uint8Array): void {
    const dec = decoding.createDecoder(data);
    const enc = encoding.createEncoder();
    const type = decoding.readVarUint(dec);
    if (type === MESSAGE_SYNC) {
      encoding.writeVarUint(enc, MESSAGE_SYNC);
      if (conn.access.readOnly) {
        // Only the request for our state is answered; the reader's own state and updates are dropped.
        if (decoding.readVarUint(dec) === syncProtocol.messageYjsSyncStep1) {
          syncProtocol.readSyncStep1(dec, enc, this.doc);
        }
      } else {
        syncProtocol.readSyncMessage(dec, enc, this.doc, conn);
      }
      if (encoding.length(enc) > 1) send(conn, encoding.toUint8Array(enc));
    } else if (type === MESSAGE_AWARENESS) {
      awarenessProtocol.applyAwarenessUpdate(this.awareness, decoding.readVarUint8Array(dec), conn);
    }
  }

  leave(conn: Conn): void {
    if (!this.conns.delete(conn)) return;
    awarenessProtocol.removeAwarenessStates(this.awareness, [...conn.clients], null);
  }
}

interface AwarenessChange {
  added: number[];
  updated: number[];
  removed: number[];
}

function send(conn: Conn, message: Uint8Array): void {
  if (conn.ws.readyState !== conn.ws.OPEN) return;
  conn.ws.send(message, (err) => err && conn.ws.terminate());
}

function refuseUpgrade(socket: Duplex, status: string): void {
  socket.end(`HTTP/1.1 ${status}\r\nconnection: close\r\ncontent-length: 0\r\n\r\n`);
}

/** Serves rooms under `prefix` ("/office-collab"): the document name is the rest of the path. */
export function serveCollab(ctx: Ctx, prefix: string, authorize: CollabAuthorize): CollabRooms {
  const rooms = new Map<string, Room>();
  const wss = new WebSocketServer({ noServer: true });
  let refusing = false;

  const room = (name: string): Room => {
    let r = rooms.get(name);
    if (!r) {
      r = new Room();
      rooms.set(name, r);
    }
    return r;
  };
  const closeAll = (r: Room) => {
    for (const c of [...r.conns]) c.ws.close(4000, "dropped");
  };

  ctx.onUpgrade(
    (path) => path.startsWith(prefix + "/"),
    (req, socket, head, url) => {
      if (refusing) return refuseUpgrade(socket, "503 Service Unavailable");
      let name: string;
      try {
        name = decodeURIComponent(url.pathname.slice(prefix.length + 1));
      } catch {
        return refuseUpgrade(socket, "400 Bad Request");
      }
      if (!name) return refuseUpgrade(socket, "404 Not Found");
      const access = authorize(name, url, req);
      if (!access) return refuseUpgrade(socket, "401 Unauthorized");
      wss.handleUpgrade(req, socket, head, (ws) => {
        const r = room(name);
        const conn: Conn = { ws, access, clients: new Set() };
        ws.binaryType = "arraybuffer";
        let alive = true;
        const ping = setInterval(() => {
          if (!alive) return ws.terminate();
          alive = false;
          ws.ping();
        }, PING_MS);
        ws.on("pong", () => (alive = true));
        ws.on("message", (data: ArrayBuffer | Buffer) => {
          try {
            r.receive(conn, new Uint8Array(data as ArrayBuffer));
          } catch (e) {
            // A malformed message ends that connection, never the double.
            console.error(`double: ${prefix} message refused:`, (e as Error).message);
            ws.close(1003, "bad message");
          }
        });
        ws.on("close", () => {
          clearInterval(ping);
          r.leave(conn);
        });
        // A client that vanishes (an app closed at the end of a test) resets the socket; "close"
        // follows and does the clean-up. Unheard, the error would end the whole test process.
        ws.on("error", () => {});
        r.accept(conn);
      });
    },
  );

  const destroyAll = () => {
    // The awareness of each room runs a timer until its document is destroyed.
    for (const r of rooms.values()) r.doc.destroy();
    rooms.clear();
  };
  ctx.onReset(() => {
    for (const r of rooms.values()) closeAll(r);
    destroyAll();
    refusing = false;
  });
  ctx.onClose(() => {
    for (const r of rooms.values()) for (const c of r.conns) c.ws.terminate();
    destroyAll();
    wss.close();
  });

  return {
    doc: (name) => room(name).doc,
    drop: (name) => {
      const r = rooms.get(name);
      if (r) closeAll(r);
    },
    refuse: (on) => {
      refusing = on;
    },
    connections: (name) => rooms.get(name)?.conns.size ?? 0,
    names: () => [...rooms.keys()],
  };
}
