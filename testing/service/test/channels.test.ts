import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const signIn = (email: string) => accessToken(d, call, email);

test("a direct conversation is created once and found again from either side", async () => {
  const org = d.seed.ids.orgMain;
  const ada = await signIn("ada@corvanta.test");
  const rhea = await signIn("rhea@corvanta.test");
  const first = await call("POST", "/channels/direct", { token: ada, org, body: { memberIds: [d.seed.ids.users.recruiter] } });
  assert.equal(first.status, 201);
  assert.equal(first.json.type, "direct");
  const again = await call("POST", "/channels/direct", { token: rhea, org, body: { memberIds: [d.seed.ids.users.admin] } });
  assert.equal(again.status, 200);
  assert.equal(again.json.id, first.json.id);
  const listed = (await call("GET", "/channels", { token: rhea, org })).json.map((c: { id: string }) => c.id);
  assert.ok(listed.includes(first.json.id));
});

test("direct conversations refuse bad input and outsiders", async () => {
  const org = d.seed.ids.orgMain;
  const ada = await signIn("ada@corvanta.test");
  const cases: Array<[unknown, number]> = [
    [{}, 400],
    [{ memberIds: [] }, 400],
    [{ memberIds: [42] }, 400],
    [{ memberIds: ["no-such-user"] }, 404],
  ];
  for (const [body, status] of cases) assert.equal((await call("POST", "/channels/direct", { token: ada, org, body })).status, status, JSON.stringify(body));
  assert.equal((await call("GET", "/channels", { token: ada, org: d.seed.ids.orgOther })).status, 403);
});
