// The shared surface every route module receives. A module in src/routes/*.ts exports
// `register(ctx: Ctx)` and adds its routes, its own state (reset through ctx.onReset) and, when it
// speaks a socket protocol, attaches to ctx.server.
import type { IncomingHttpHeaders, IncomingMessage, Server, ServerResponse } from "node:http";
import type { Store, User } from "./store.ts";
import type { Control } from "./control.ts";
import type { Sessions } from "./sessions.ts";

export interface Request {
  method: string;
  /** Path without the query string, percent-decoding left to the router's params. */
  path: string;
  query: URLSearchParams;
  /** Named path parameters (":id" segments), percent-decoded. */
  params: Record<string, string>;
  headers: IncomingHttpHeaders;
  /** The whole request body. */
  raw: Buffer;
  /** The parsed JSON body when the request carried JSON, else undefined. */
  body: any;
  node: IncomingMessage;
}

export interface Reply {
  readonly sent: boolean;
  header(name: string, value: string): Reply;
  json(value: unknown, status?: number): void;
  send(body: Buffer | string, contentType?: string, status?: number): void;
  /** Error body in the service's shape: {message, code}. */
  error(status: number, message: string | string[], code?: string): void;
  empty(status?: number): void;
  node: ServerResponse;
}

export type Handler = (req: Request, res: Reply) => void | Promise<void>;

export interface Router {
  /** Path patterns use ":name" for one segment and a trailing "*" for the rest of the path. */
  route(method: string, pattern: string, handler: Handler): void;
  get(pattern: string, handler: Handler): void;
  post(pattern: string, handler: Handler): void;
  put(pattern: string, handler: Handler): void;
  patch(pattern: string, handler: Handler): void;
  delete(pattern: string, handler: Handler): void;
}

export interface Auth {
  /** The user named by a valid bearer access token, else undefined. */
  user(req: Request): User | undefined;
  /** Same, but answers 401 itself and returns undefined when there is no valid token. */
  require(req: Request, res: Reply): User | undefined;
  /** The user named by a raw access token (socket handshakes). */
  verify(token: string | undefined): User | undefined;
  /** Issues a fresh access + refresh pair for the user. */
  issue(userId: string): { accessToken: string; refreshToken: string; expiresIn: number };
  /** Organisation id from the "x-organisation-id" header, when the user is a member of it. */
  org(req: Request, user: User): string | undefined;
}

export interface Ctx {
  router: Router;
  store: Store;
  auth: Auth;
  control: Control;
  /** Session and MFA-challenge tables behind `auth` (the auth routes use them directly). */
  sessions: Sessions;
  server: Server;
  /** The port the double listens on (after listen). */
  port(): number;
  /** Origin clients use for links the double hands out. */
  origin(): string;
  /** Restores the seed state and calls every onReset hook; `keepSessions` keeps signed-in clients signed in. */
  reset(opts?: { keepSessions?: boolean }): void;
  /** Called after the store is reset to its seed, so modules can drop their own state. */
  onReset(fn: () => void): void;
  /** Called when the double stops (close sockets, timers). */
  onClose(fn: () => void | Promise<void>): void;
  /**
   * Takes WebSocket upgrades whose path `matches` (Socket.IO keeps its own path). Every upgrade is
   * answered at once: one no module takes is refused with 404.
   */
  onUpgrade(matches: (path: string) => boolean, handler: UpgradeHandler): void;
}

export type UpgradeHandler = (req: IncomingMessage, socket: import("node:stream").Duplex, head: Buffer, url: URL) => void;
