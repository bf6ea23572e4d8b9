// Starts the service double on port 3000 for a test file (in this process), resets it between
// tests, and offers the control API.
import { after, afterEach, before, beforeEach } from "node:test";
import { startDouble, type Double } from "../../testing/service/src/server.js";
import { closeLaunchedApps } from "./app.js";

export const DOUBLE_URL = "http://127.0.0.1:3000";

export async function startServiceDouble(port = 3000): Promise<Double> {
  return startDouble({ port });
}

async function control(method: string, path: string, body?: unknown): Promise<any> {
  const res = await fetch(DOUBLE_URL + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return text ? JSON.parse(text) : undefined;
}

export const double = {
  reset: () => control("POST", "/__control/reset"),
  seed: () => control("GET", "/__control/seed"),
  fault: (f: { path: string; method?: string; kind: "drop" | "status" | "delay"; status?: number; body?: unknown; headers?: Record<string, string>; delayMs?: number; times?: number }) =>
    control("POST", "/__control/faults", f),
  clearFaults: () => control("DELETE", "/__control/faults"),
  requests: (path?: string): Promise<Array<{ method: string; path: string; status: number; auth: { userId: string | null } }>> =>
    control("GET", "/__control/requests" + (path ? "?path=" + encodeURIComponent(path) : "")),
  sessions: (b: { accessTtl?: number; expireAccessTokens?: boolean; revokeAll?: boolean }) => control("POST", "/__control/sessions", b),
  totp: async (email: string): Promise<string> => (await control("GET", "/__control/totp?email=" + encodeURIComponent(email))).code,
  user: (email: string) => control("GET", "/__control/users?email=" + encodeURIComponent(email)),
};

// The usual suite set-up: the double runs for the whole file and starts every test from its seed;
// apps a test launched are closed after it.
export function useServiceDouble(): void {
  let running: Double | undefined;
  before(async () => {
    running = await startServiceDouble();
  });
  after(() => running?.close());
  beforeEach(() => double.reset());
  afterEach(() => closeLaunchedApps());
}
