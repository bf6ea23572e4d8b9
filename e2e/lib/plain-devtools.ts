// Playwright offers per-message compression when it opens the browser's DevTools socket, and the
// browser accepts: every protocol message is then deflated by the browser and inflated here, a
// cost on both sides (several CPU seconds per test file) for bytes that only cross loopback. The
// offer is left out of the upgrade request, so both sides speak plain frames.
import http from "node:http";

const request = http.request;
type Options = http.RequestOptions & { headers?: Record<string, string | string[] | number | undefined> };

function plain(opts: unknown): void {
  const o = opts as Options | undefined;
  if (!o || typeof o !== "object" || !o.headers || !String(o.path ?? "").startsWith("/devtools/")) return;
  for (const k of Object.keys(o.headers)) if (k.toLowerCase() === "sec-websocket-extensions") delete o.headers[k];
}

(http as { request: typeof http.request }).request = function (this: unknown, ...args: unknown[]) {
  plain(typeof args[0] === "object" && !(args[0] instanceof URL) ? args[0] : args[1]);
  return (request as (...a: unknown[]) => http.ClientRequest).apply(this, args);
} as typeof http.request;
