import { startDouble, type Double } from "../src/server.ts";

export async function withDouble(): Promise<{ d: Double; call: Call }> {
  const d = await startDouble({ port: 0 });
  const call: Call = async (method, path, opts = {}) => {
    const headers: Record<string, string> = { accept: "application/json", ...(opts.headers ?? {}) };
    if (opts.token) headers.authorization = `Bearer ${opts.token}`;
    if (opts.org) headers["x-organisation-id"] = opts.org;
    let body: string | undefined;
    if (opts.body !== undefined) {
      body = JSON.stringify(opts.body);
      headers["content-type"] = "application/json";
    }
    const res = await fetch(d.url + path, { method, headers, body });
    const text = await res.text();
    let json: any;
    try {
      json = text ? JSON.parse(text) : undefined;
    } catch {
      json = undefined;
    }
    return { status: res.status, json, headers: res.headers, text };
  };
  return { d, call };
}

export type Call = (
  method: string,
  path: string,
  opts?: { body?: unknown; token?: string; org?: string; headers?: Record<string, string> },
) => Promise<{ status: number; json: any; headers: Headers; text: string }>;

/** Signs a seeded user in with the seed password and returns the access token. */
export async function accessToken(d: Double, call: Call, email: string): Promise<string> {
  return (await call("POST", "/auth/login", { body: { email, password: d.seed.password } })).json.tokens.accessToken as string;
}
