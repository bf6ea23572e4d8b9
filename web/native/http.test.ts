import { beforeEach, describe, expect, it, vi } from "vitest";

// A host that answers fetch with a scripted head and first bytes, and each read with the next
// scripted chunk (its last byte the end flag); cancels reject whatever waits.
const host = vi.hoisted(() => ({
  calls: [] as Array<{ cmd: string; args: unknown; bytes?: Uint8Array; headers?: Record<string, string> }>,
  head: {} as Record<string, unknown>,
  first: new Uint8Array(),
  reads: [] as Uint8Array[],
  holdFetch: false,
  waiting: [] as Array<(why: string) => void>,
  // Loopback bodies by token: a response, or undefined where the host offers no such road.
  bodies: new Map<string, () => Promise<Response>>(),
  bodyOffered: true,
}));

function answer(): Uint8Array {
  const json = new TextEncoder().encode(JSON.stringify(host.head));
  const out = new Uint8Array(4 + json.length + host.first.length);
  new DataView(out.buffer).setUint32(0, json.length);
  out.set(json, 4);
  out.set(host.first, 4 + json.length);
  // As a view into a larger frame, the way a binary frame hands it over.
  const frame = new Uint8Array(out.length + 7);
  frame.set(out, 7);
  return frame.subarray(7);
}

function held<T>(): Promise<T> {
  return new Promise<T>((_, reject) => host.waiting.push((why) => reject(why)));
}

vi.mock("./ipc", () => ({
  invoke: async (cmd: string, args: unknown) => {
    host.calls.push({ cmd, args });
    if (cmd === "plugin:http|fetch") return host.holdFetch ? held() : answer();
    if (cmd === "plugin:http|fetch_read_body") return host.reads.shift() ?? held();
    if (cmd === "plugin:http|fetch_cancel" || cmd === "plugin:http|fetch_cancel_body") {
      for (const w of host.waiting.splice(0)) w("Request cancelled");
      return null;
    }
    throw new Error("unexpected " + cmd);
  },
  hostBody: (token: string) => {
    host.calls.push({ cmd: "body", args: token });
    if (!host.bodyOffered) return undefined;
    return host.bodies.get(token)?.() ?? Promise.resolve(new Response("Not Found", { status: 404 }));
  },
  invokeRaw: async (cmd: string, bytes: Uint8Array, headers: Record<string, string>) => {
    host.calls.push({ cmd, args: null, bytes: new Uint8Array(bytes), headers });
    return answer();
  },
}));

import { hostFetch } from "./http";

const bytes = (...xs: number[]) => new Uint8Array(xs);
const configOf = (i = 0) => {
  const c = host.calls[i]!;
  return (c.headers ? JSON.parse(c.headers["x-client-config"]!) : (c.args as { clientConfig: unknown }).clientConfig) as Record<string, unknown>;
};

beforeEach(() => {
  host.calls = [];
  host.head = { status: 200, statusText: "OK", url: "http://svc/x", headers: [["content-type", "application/json"]], end: true };
  host.first = new Uint8Array();
  host.reads = [];
  host.holdFetch = false;
  host.waiting = [];
  host.bodies = new Map();
  host.bodyOffered = true;
});

// A loopback response whose body gives `pieces`, then ends, or breaks off when `breaks`.
function loopback(pieces: Uint8Array[], breaks = false): () => Promise<Response> {
  return async () =>
    new Response(
      new ReadableStream<Uint8Array>({
        pull(controller) {
          const next = pieces.shift();
          if (next) controller.enqueue(next);
          else if (breaks) controller.error(new TypeError("network error"));
          else controller.close();
        },
      }),
    );
}

describe("hostFetch", () => {
  it("sends a body with every byte value as bytes, the request's description beside it", async () => {
    const body = Uint8Array.from({ length: 512 }, (_, i) => (i < 256 ? i : 511 - i));
    host.first = body;
    const res = await hostFetch("http://svc/echo", { method: "POST", body, headers: { authorization: "Bearer t" } });
    expect(host.calls).toHaveLength(1);
    expect(host.calls[0]!.cmd).toBe("plugin:http|fetch");
    expect(host.calls[0]!.bytes).toEqual(body);
    const config = configOf();
    expect(config).toMatchObject({ method: "POST", url: "http://svc/echo" });
    expect(config.headers).toContainEqual(["authorization", "Bearer t"]);
    expect(config.rid as number).toBeGreaterThanOrEqual(0x80000000);
    expect(new Uint8Array(await res.arrayBuffer())).toEqual(body);
    expect([res.status, res.statusText, res.url, res.headers.get("content-type")]).toEqual([200, "OK", "http://svc/x", "application/json"]);
  });

  it("sends a request without a body as JSON and reads the rest of the body under its own id", async () => {
    host.head = { ...host.head, end: false };
    host.first = bytes(97, 98);
    host.reads = [bytes(99, 0), bytes(0), bytes(100, 101, 1)];
    const res = await hostFetch("http://svc/list");
    expect(await res.text()).toBe("abcde");
    const rid = configOf().rid;
    expect(host.calls.map((c) => [c.cmd, c.cmd === "plugin:http|fetch" ? undefined : c.args])).toEqual([
      ["plugin:http|fetch", undefined],
      ["plugin:http|fetch_read_body", { rid }],
      ["plugin:http|fetch_read_body", { rid }],
      ["plugin:http|fetch_read_body", { rid }],
    ]);
    // Each request takes an id of its own.
    await hostFetch("http://svc/other");
    expect(configOf(4).rid).not.toBe(rid);
  });

  it.each([
    { when: "before the answer", hold: true, cancel: "plugin:http|fetch_cancel" },
    { when: "between the head and the first chunk", hold: false, cancel: "plugin:http|fetch_cancel_body" },
  ])("stops the request when aborted $when", async ({ hold, cancel }) => {
    host.holdFetch = hold;
    host.head = { ...host.head, end: false };
    const abort = new AbortController();
    const pending = hostFetch("http://svc/slow", { signal: abort.signal });
    let read: Promise<string> | undefined;
    if (!hold) {
      const res = await pending;
      read = res.text();
      await vi.waitFor(() => expect(host.calls.at(-1)!.cmd).toBe("plugin:http|fetch_read_body"));
    } else {
      await vi.waitFor(() => expect(host.calls).toHaveLength(1));
    }
    abort.abort();
    if (hold) await expect(pending).rejects.toThrow("Request cancelled");
    else await expect(read).rejects.toBe("Request cancelled");
    expect(host.calls.filter((c) => c.cmd === cancel).map((c) => c.args)).toEqual([{ rid: configOf().rid }]);
  });

  it("reads a large body named by a token as one loopback response, without a command per chunk", async () => {
    host.head = { ...host.head, end: false, stream: "tok" };
    host.bodies.set("tok", loopback([bytes(97, 98), bytes(99)]));
    const res = await hostFetch("http://svc/big");
    expect(await res.text()).toBe("abc");
    expect(host.calls.map((c) => c.cmd)).toEqual(["plugin:http|fetch", "body"]);
    expect(host.calls[1]!.args).toBe("tok");
  });

  it.each([
    { when: "the host offers no loopback road", offered: false, token: "tok" },
    { when: "the token is refused", offered: true, token: "gone" },
  ])("reads the body by commands when $when", async ({ offered, token }) => {
    host.bodyOffered = offered;
    host.head = { ...host.head, end: false, stream: token };
    host.bodies.set("tok", loopback([bytes(120)]));
    host.reads = [bytes(100, 101, 1)];
    const res = await hostFetch("http://svc/big");
    expect(await res.text()).toBe("de");
    expect(host.calls.map((c) => c.cmd)).toEqual(["plugin:http|fetch", "body", "plugin:http|fetch_read_body"]);
  });

  it("reports the host's reason when a loopback body breaks off", async () => {
    host.head = { ...host.head, end: false, stream: "tok" };
    host.bodies.set("tok", loopback([bytes(97)], true));
    host.reads = [];
    const res = await hostFetch("http://svc/big");
    const reading = res.text();
    await vi.waitFor(() => expect(host.calls.at(-1)!.cmd).toBe("plugin:http|fetch_read_body"));
    for (const w of host.waiting.splice(0)) w("transfer closed with 5 bytes remaining to read");
    await expect(reading).rejects.toBe("transfer closed with 5 bytes remaining to read");
  });

  it("gives no body for statuses without one and leaves nothing to cancel", async () => {
    host.head = { ...host.head, status: 204, statusText: "No Content" };
    const abort = new AbortController();
    const res = await hostFetch("http://svc/none", { method: "DELETE", signal: abort.signal });
    abort.abort();
    expect([res.status, res.body]).toEqual([204, null]);
    expect(host.calls.map((c) => c.cmd)).toEqual(["plugin:http|fetch"]);
  });
});
