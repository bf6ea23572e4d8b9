// Builds the double: an http.Server, the router, the shared context, every module of src/routes/,
// the realtime server, the fault layer and the request log. Used by main.ts and by the tests (port 0).
import { createServer, type IncomingMessage, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";
import type { Ctx, Reply, Request, UpgradeHandler } from "./context.ts";
import { SimpleRouter } from "./router.ts";
import { clearStore, newStore } from "./store.ts";
import { Control, loggableHeaders } from "./control.ts";
import { Sessions } from "./sessions.ts";
import { makeAuth, bearer } from "./request-auth.ts";
import { seed, type SeedInfo } from "./seed.ts";
import { register as registerRealtime } from "./realtime/socket-server.ts";
import { routeModules } from "./route-modules.ts";

export interface Double {
  ctx: Ctx;
  url: string;
  port: number;
  seed: SeedInfo;
  close(): Promise<void>;
}

const REALTIME_SLOT = "realtime.ts";
const MAX_BODY = 64 * 1024 * 1024;

export async function startDouble(opts: { port?: number; host?: string } = {}): Promise<Double> {
  const store = newStore();
  const router = new SimpleRouter();
  const control = new Control();
  const sessions = new Sessions(store);
  const auth = makeAuth(store, sessions);
  const resetHooks: Array<() => void> = [];
  const closeHooks: Array<() => void | Promise<void>> = [];
  const upgrades: Array<{ matches: (path: string) => boolean; handler: UpgradeHandler }> = [];
  let seedInfo = seed(store);

  const server = createServer((req, res) => {
    handle(req, res).catch((e) => {
      console.error("double: handler failed:", e);
      if (!res.headersSent) {
        res.writeHead(500, { "content-type": "application/json" });
        res.end(JSON.stringify({ message: "Internal server error", code: "INTERNAL" }));
      } else res.destroy();
    });
  });
  // Sockets of long-lived connections must not keep close() waiting.
  const sockets = new Set<import("node:net").Socket>();
  server.on("connection", (s) => {
    sockets.add(s);
    s.on("close", () => sockets.delete(s));
  });

  const ctx: Ctx = {
    router,
    store,
    auth,
    control,
    sessions,
    server,
    port: () => (server.address() as AddressInfo | null)?.port ?? 0,
    origin: () => `http://localhost:${ctx.port()}`,
    reset(opts = {}) {
      clearStore(store);
      // A harness that keeps one signed-in app for a whole file keeps its sessions (the seed's
      // user ids never change, so they stay valid).
      if (opts.keepSessions) sessions.resetChallenges();
      else sessions.reset();
      control.reset();
      seedInfo = seed(store);
      double.seed = seedInfo;
      for (const fn of resetHooks) fn();
    },
    onReset: (fn) => resetHooks.push(fn),
    onClose: (fn) => closeHooks.push(fn),
    onUpgrade: (matches, handler) => upgrades.push({ matches, handler }),
  };

  server.on("upgrade", (req: IncomingMessage, socket: import("node:stream").Duplex, head: Buffer) => {
    // Node takes its own error listener off a socket it hands over for an upgrade: a client that
    // vanishes meanwhile (an app closed at the end of a test) would end the whole test process.
    socket.on("error", () => {});
    const url = new URL(req.url ?? "/", "http://localhost");
    if (url.pathname.startsWith("/socket.io/")) return; // Socket.IO answers its own
    const taker = upgrades.find((u) => u.matches(url.pathname));
    if (taker) return taker.handler(req, socket, head, url);
    socket.end("HTTP/1.1 404 Not Found\r\nconnection: close\r\ncontent-length: 0\r\n\r\n");
  });

  async function handle(req: IncomingMessage, res: ServerResponse): Promise<void> {
    const url = new URL(req.url ?? "/", "http://localhost");
    const method = (req.method ?? "GET").toUpperCase();
    const path = url.pathname;
    cors(req, res);
    if (method === "OPTIONS") {
      res.writeHead(204);
      res.end();
      return;
    }
    const raw = await readBody(req);
    const isControl = path.startsWith("/__control");
    const fault = isControl || path === "/health" ? undefined : control.take(method, path);
    const logEntry = () => {
      const u = auth.verify(bearer(request));
      const authz = req.headers.authorization;
      control.record({
        method,
        path,
        query: url.search,
        headers: loggableHeaders(req.headers),
        auth: { scheme: typeof authz === "string" ? (authz.split(/\s+/)[0] ?? null) : null, userId: u?.id ?? null },
        status: res.statusCode,
        fault: fault ? fault.kind : null,
      });
    };
    const request: Request = {
      method,
      path,
      query: url.searchParams,
      params: {},
      headers: req.headers,
      raw,
      body: parseJson(req, raw),
      node: req,
    };
    if (!isControl) res.on("finish", logEntry);
    if (fault) {
      if (fault.delayMs) await new Promise((r) => setTimeout(r, fault.delayMs));
      if (fault.kind === "drop") {
        // A dropped connection: no status line at all.
        logEntry();
        req.socket.destroy();
        return;
      }
      if (fault.kind === "status") {
        const status = fault.status ?? 500;
        const headers: Record<string, string> = { ...(fault.headers ?? {}) };
        let body = "";
        if (fault.body !== undefined) {
          body = typeof fault.body === "string" ? fault.body : JSON.stringify(fault.body);
          headers["content-type"] ??= typeof fault.body === "string" ? "text/plain" : "application/json";
        } else if (status !== 204) {
          body = JSON.stringify({ message: defaultFaultMessage(status), code: `HTTP_${status}` });
          headers["content-type"] = "application/json";
        }
        res.writeHead(status, headers);
        res.end(body);
        return;
      }
    }
    const reply = makeReply(res);
    const found = router.find(method, path);
    if (found === "method") return reply.error(405, `Cannot ${method} ${path}`, "METHOD_NOT_ALLOWED");
    if (!found) return reply.error(404, `Cannot ${method} ${path}`, "NOT_FOUND");
    request.params = found.params;
    await found.handler(request, reply);
    // A handler may also write its answer itself, piece by piece (a streamed answer).
    if (!reply.sent && !res.headersSent) reply.empty(204);
  }

  // The realtime server takes its place in the name order of the route modules: reset and close
  // hooks run in registration order, and its reset drops sockets whose disconnect handlers expect
  // the modules named before it to have reset already.
  let realtimeUp = false;
  for (const { file: f, mod } of await routeModules()) {
    if (!realtimeUp && f > REALTIME_SLOT) {
      registerRealtime(ctx);
      realtimeUp = true;
    }
    if (typeof mod.register !== "function") throw new Error(`routes/${f} exports no register(ctx)`);
    await mod.register(ctx);
  }
  if (!realtimeUp) registerRealtime(ctx);

  await new Promise<void>((resolve, reject) => {
    server.once("error", reject);
    server.listen(opts.port ?? 3000, opts.host ?? "127.0.0.1", () => resolve());
  });

  const double: Double = {
    ctx,
    url: `http://127.0.0.1:${ctx.port()}`,
    port: ctx.port(),
    seed: seedInfo,
    async close() {
      for (const fn of closeHooks) await fn();
      for (const s of sockets) s.destroy();
      await new Promise<void>((r) => server.close(() => r()));
    },
  };
  return double;
}

function cors(req: IncomingMessage, res: ServerResponse): void {
  res.setHeader("access-control-allow-origin", (req.headers.origin as string | undefined) ?? "*");
  res.setHeader("vary", "origin");
  res.setHeader("access-control-allow-methods", "GET, POST, PUT, PATCH, DELETE, OPTIONS");
  res.setHeader(
    "access-control-allow-headers",
    (req.headers["access-control-request-headers"] as string | undefined) ?? "authorization, content-type, x-organisation-id",
  );
  res.setHeader("access-control-expose-headers", "retry-after, etag, content-disposition");
}

function readBody(req: IncomingMessage): Promise<Buffer> {
  return new Promise((resolve, reject) => {
    const chunks: Buffer[] = [];
    let size = 0;
    req.on("data", (c: Buffer) => {
      size += c.length;
      if (size > MAX_BODY) {
        reject(new Error("body too large"));
        req.destroy();
        return;
      }
      chunks.push(c);
    });
    req.on("end", () => resolve(Buffer.concat(chunks)));
    req.on("error", reject);
  });
}

function parseJson(req: IncomingMessage, raw: Buffer): unknown {
  const type = String(req.headers["content-type"] ?? "");
  if (!raw.length || !type.includes("json")) return undefined;
  try {
    return JSON.parse(raw.toString("utf8"));
  } catch {
    return undefined;
  }
}

function makeReply(res: ServerResponse): Reply {
  let sent = false;
  const reply: Reply = {
    get sent() {
      return sent;
    },
    node: res,
    header(name, value) {
      res.setHeader(name, value);
      return reply;
    },
    // With its length, as the service sends it: without one every answer goes out chunked and its
    // reader learns the end only from a last empty chunk.
    json(value, status = 200) {
      sent = true;
      const text = JSON.stringify(value);
      res.writeHead(status, { "content-type": "application/json; charset=utf-8", "content-length": Buffer.byteLength(text) });
      res.end(text);
    },
    send(body, contentType = "application/octet-stream", status = 200) {
      sent = true;
      res.writeHead(status, { "content-type": contentType, "content-length": Buffer.byteLength(body) });
      res.end(body);
    },
    error(status, message, code) {
      reply.json(code ? { message, code, statusCode: status } : { message, statusCode: status }, status);
    },
    empty(status = 204) {
      sent = true;
      res.writeHead(status);
      res.end();
    },
  };
  return reply;
}

function defaultFaultMessage(status: number): string {
  if (status === 401) return "Unauthorized";
  if (status === 403) return "Forbidden";
  if (status === 429) return "Too many requests";
  if (status >= 500) return "Internal server error";
  return `Request failed with status ${status}`;
}
