// The page's requests through the host's HTTP bridge, in the real app against a double of its own:
// a small answer without a length comes whole with its head, a large one comes whole as one
// loopback response from the host, and one the service cuts short fails rather than arriving short.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { startServiceDouble } from "../lib/double.js";
import { closeLaunchedApps, launchApp, setServiceOrigin } from "../lib/app.js";
import type { Double } from "../../testing/service/src/server.js";

const LARGE = 3 * 1024 * 1024 + 5;
const large = Buffer.alloc(LARGE);
for (let i = 0; i < LARGE; i++) large[i] = (i * 31 + (i >> 10)) & 0xff;
let d: Double;

before(async () => {
  d = await startServiceDouble();
  const r = d.ctx.router;
  r.get("/__bridge/sized", (_q, res) => res.send(large));
  // Chunked, in pieces, as a streaming service sends it.
  r.get("/__bridge/unsized", async (_q, res) => {
    res.node.writeHead(200, { "content-type": "application/octet-stream" });
    for (let at = 0; at < LARGE; at += 256 * 1024) {
      res.node.write(large.subarray(at, at + 256 * 1024));
      await new Promise((go) => setImmediate(go));
    }
    res.node.end();
  });
  r.get("/__bridge/small-unsized", (_q, res) => {
    res.node.writeHead(200, { "content-type": "application/json" });
    res.node.write(JSON.stringify({ id: "u1" }));
    setImmediate(() => res.node.end());
  });
  r.get("/__bridge/cut", (_q, res) => {
    res.node.writeHead(200, { "content-type": "application/octet-stream", "content-length": String(LARGE) });
    res.node.write(large.subarray(0, 1024 * 1024), () => setTimeout(() => res.node.socket?.destroy(), 50));
  });
});
after(async () => {
  await closeLaunchedApps();
  await d.close();
  setServiceOrigin(undefined);
});

type Hooks = { __corvantaTest: { hostFetch(u: string): Promise<Response> } };

test("large answers come whole by the host's loopback road; one cut short fails", async () => {
  const app = await launchApp();
  const { page } = app;
  await page.waitForFunction(() => (window as unknown as Partial<Hooks>).__corvantaTest?.hostFetch);
  const got = await page.evaluate(
    async (origin) => {
      const hooks = (window as unknown as Hooks).__corvantaTest;
      const sum = (b: Uint8Array) => b.reduce((s, x, i) => (s + x * ((i % 251) + 1)) % 1_000_000_007, 0);
      const read = async (path: string) => {
        try {
          const body = new Uint8Array(await (await hooks.hostFetch(origin + path)).arrayBuffer());
          return { size: body.length, sum: sum(body) };
        } catch (e) {
          return { failed: String(e) };
        }
      };
      const small = await (await hooks.hostFetch(origin + "/__bridge/small-unsized")).json();
      const out = { small, sized: await read("/__bridge/sized"), unsized: await read("/__bridge/unsized"), cut: await read("/__bridge/cut") };
      const loopback = performance.getEntriesByType("resource").filter((e) => e.name.includes("/__ipc/body/")).length;
      return { ...out, loopback };
    },
    d.url.replace("127.0.0.1", "localhost"),
  );
  const expected = { size: LARGE, sum: [...large].reduce((s, x, i) => (s + x * ((i % 251) + 1)) % 1_000_000_007, 0) };
  assert.deepEqual(got.small, { id: "u1" });
  assert.deepEqual(got.sized, expected);
  assert.deepEqual(got.unsized, expected);
  // A body declared large always comes that way; one without a length only when enough of it is
  // there as the head goes (timing), and then it comes whole all the same.
  assert.ok(got.loopback >= 2, `${got.loopback} loopback responses`);
  // The stream carries the host's reason; Response.arrayBuffer() reports any body error as its own
  // "Failed to fetch".
  assert.ok((got.cut as { failed?: string }).failed, "a body cut short is an error, not a short body");
});
