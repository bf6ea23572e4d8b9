import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

test("status faults apply the given number of times, then the real answer returns", async () => {
  await call("POST", "/__control/faults", { body: { path: "/health", kind: "status", status: 500 } });
  // /health is never faulted: it is how harnesses wait for the double.
  assert.equal((await call("GET", "/health")).status, 200);
  await call("POST", "/__control/faults", {
    body: { path: "/auth/*", method: "POST", kind: "status", status: 429, headers: { "retry-after": "3" }, times: 2 },
  });
  const body = { email: "ada@corvanta.test", password: d.seed.password };
  const r1 = await call("POST", "/auth/login", { body });
  assert.equal(r1.status, 429);
  assert.equal(r1.headers.get("retry-after"), "3");
  assert.equal(r1.json.message, "Too many requests");
  assert.equal((await call("POST", "/auth/login", { body })).status, 429);
  assert.equal((await call("POST", "/auth/login", { body })).status, 200);
});

test("a dropped connection fails the request without an answer", async () => {
  await call("POST", "/__control/faults", { body: { path: "/organisations", kind: "drop", times: 1 } });
  await assert.rejects(call("GET", "/organisations"));
  assert.equal((await call("GET", "/organisations")).status, 401, "only once");
});

test("the request log keeps header names but no secret values", async () => {
  const login = await call("POST", "/auth/login", {
    body: { email: "ada@corvanta.test", password: d.seed.password },
    headers: { "x-device-name": "Desktop app (Linux)" },
  });
  const token = login.json.tokens.accessToken;
  await call("GET", "/organisations", { token, org: d.seed.ids.orgMain });
  const log = (await call("GET", "/__control/requests")).json;
  assert.deepEqual(
    log.map((e: any) => [e.method, e.path, e.status]),
    [
      ["POST", "/auth/login", 200],
      ["GET", "/organisations", 200],
    ],
  );
  assert.equal(log[0].headers["x-device-name"], "Desktop app (Linux)");
  assert.equal(log[1].headers.authorization, "(present)");
  assert.deepEqual(log[1].auth, { scheme: "Bearer", userId: d.seed.ids.users.admin });
  assert.ok(!JSON.stringify(log).includes(token));
});

test("reset restores the seed and calls module hooks", async () => {
  let called = 0;
  d.ctx.onReset(() => called++);
  const nora = (await call("POST", "/auth/login", { body: { email: "nora@corvanta.test", password: d.seed.password } })).json.tokens.accessToken;
  await call("POST", "/organisations", { token: nora, body: { name: "Temp", slug: "temp" } });
  await call("POST", "/__control/reset");
  assert.equal(called, 1);
  assert.equal((await call("GET", "/organisations", { token: nora })).status, 401, "sessions are gone");
  assert.ok(![...d.ctx.store.organisations.values()].some((o) => o.slug === "temp"));
});

test("a reset that keeps sessions leaves signed-in clients signed in; a plain reset signs them out", async () => {
  const login = await call("POST", "/auth/login", { body: { email: "ada@corvanta.test", password: d.seed.password } });
  const token = login.json.tokens.accessToken as string;
  await call("POST", "/__control/reset", { body: { keepSessions: true } });
  assert.equal((await call("GET", "/auth/me", { token })).status, 200);
  await call("POST", "/__control/reset");
  assert.equal((await call("GET", "/auth/me", { token })).status, 401);
});

// The host's HTTP bridge hands an answer over whole, end included, only when it knows the body's
// length; a chunked answer costs the page a second trip over the bridge for every request.
test("answers carry their length, not chunked", async () => {
  const body = { email: "ada@corvanta.test", password: d.seed.password };
  const login = await call("POST", "/auth/login", { body });
  const health = await call("GET", "/health");
  for (const r of [login, health]) {
    assert.equal(r.headers.get("transfer-encoding"), null);
    assert.equal(Number(r.headers.get("content-length")), Buffer.byteLength(r.text));
  }
});
