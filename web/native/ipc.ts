// The interface's road to the desktop host: a thin typed wrapper over the global the host injects
// into every page it shows. Outside the host the global is absent and isNativeHost() is false.

export type Unlisten = () => void;

interface HostBridge {
  invoke(cmd: string, args?: object | Uint8Array | ArrayBuffer, options?: { headers?: Record<string, string> }): Promise<unknown>;
  listen(event: string, handler: (payload: unknown) => void): Promise<Unlisten>;
  body?(token: string): Promise<Response>;
}

function host(): HostBridge | undefined {
  if (typeof window === "undefined") return undefined;
  return (window as unknown as { __CORVANTA_HOST__?: HostBridge }).__CORVANTA_HOST__;
}

function requireHost(): HostBridge {
  const h = host();
  // Rejected like any host failure, with a text, so callers' fallbacks apply.
  if (!h) throw "The desktop host is not available";
  return h;
}

export function isNativeHost(): boolean {
  return host() !== undefined;
}

// A JSON command; resolves with its answer, rejects with the host's error value (usually a text).
export async function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return (await requireHost().invoke(cmd, args ?? {})) as T;
}

// A command whose body is raw bytes (save_blob), with its request headers.
export async function invokeRaw<T = unknown>(cmd: string, bytes: Uint8Array | ArrayBuffer, headers: Record<string, string> = {}): Promise<T> {
  return (await requireHost().invoke(cmd, bytes, { headers })) as T;
}

// Calls handler with each payload of `event`; resolves with the function that stops listening.
export async function listen<T = unknown>(event: string, handler: (payload: T) => void): Promise<Unlisten> {
  return requireHost().listen(event, (payload) => handler(payload as T));
}

// A large response body of the HTTP bridge, named by the token its head carried; undefined where
// the host offers no such road.
export function hostBody(token: string): Promise<Response> | undefined {
  return host()?.body?.(token);
}
