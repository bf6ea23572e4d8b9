// The realtime hub route modules and stores talk to: the emitter of the running namespace and the
// hooks that let an area speak its own socket events. The Socket.IO server behind it
// (socket-server.ts) publishes its emitter here and runs the hooks on every connection.
import type { Socket } from "socket.io";
import type { Ctx } from "../context.ts";

export interface RealtimeApi {
  /** Emits to rooms ("organisation:…", "user:…", "channel:…"; a socket in several gets it once), or to every client. */
  emit(event: string, payload: unknown, room?: string | string[]): void;
}

/** The namespace, for modules (messages) that push events; a no-op before the server is up. */
export function realtimeOf(ctx: Ctx): RealtimeApi {
  const api = ctx.store.ext.get("realtime") as RealtimeApi | undefined;
  return api ?? { emit() {} };
}

/** The server publishes its namespace here (again after each reset, which empties the store). */
export function publishRealtime(ctx: Ctx, api: RealtimeApi): void {
  ctx.store.ext.set("realtime", api);
}

/** Lets an area's module speak its own socket events (e.g. board rooms) on every new connection. */
export type SocketHook = (socket: Socket, userId: string) => void;
const socketHooks = new WeakMap<Ctx, SocketHook[]>();
export function onRealtimeSocket(ctx: Ctx, hook: SocketHook): void {
  socketHooks.set(ctx, [...(socketHooks.get(ctx) ?? []), hook]);
}

/** The hooks added so far, in the order they were added. */
export function realtimeSocketHooks(ctx: Ctx): readonly SocketHook[] {
  return socketHooks.get(ctx) ?? [];
}
