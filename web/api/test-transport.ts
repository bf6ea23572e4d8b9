// A scripted transport for tests: answers by handler, records every request.
import { setTransport } from "./transport";

export interface Sent {
  url: string;
  path: string;
  method: string;
  headers: Record<string, string>;
  body: string | null;
}

type Answer = { status: number; body?: unknown; headers?: Record<string, string> } | "network-error";

export function fakeTransport(handler: (req: Sent, n: number) => Answer | Promise<Answer>) {
  const sent: Sent[] = [];
  setTransport(async (url, init) => {
    const headers: Record<string, string> = {};
    new Headers(init.headers).forEach((v, k) => (headers[k] = v));
    const req: Sent = {
      url,
      path: new URL(url).pathname + new URL(url).search,
      method: init.method ?? "GET",
      headers,
      body: typeof init.body === "string" ? init.body : null,
    };
    sent.push(req);
    const a = await handler(req, sent.length);
    if (a === "network-error") throw new TypeError("Failed to fetch");
    const text = a.body === undefined ? "" : typeof a.body === "string" ? a.body : JSON.stringify(a.body);
    return new Response([204, 205, 304].includes(a.status) ? null : text, { status: a.status, headers: a.headers });
  });
  return sent;
}

/** An unsigned JWT whose exp is `secondsFromNow` away. */
export function jwt(secondsFromNow: number, now = Date.now()): string {
  const b = (o: object) => btoa(JSON.stringify(o)).replace(/=+$/, "").replace(/\+/g, "-").replace(/\//g, "_");
  return `${b({ alg: "none" })}.${b({ exp: Math.floor(now / 1000) + secondsFromNow })}.sig`;
}
