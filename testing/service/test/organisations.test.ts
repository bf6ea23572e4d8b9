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

test("organisation paths require membership", async () => {
  const ada = await signIn("ada@corvanta.test");
  const { orgMain, orgOther } = d.seed.ids;
  const cases: Array<[string, number]> = [
    [`/organisations/${orgMain}/me/context`, 200],
    [`/organisations/${orgMain}/members`, 200],
    [`/organisations/${orgOther}/me/context`, 403],
    [`/organisations/${orgOther}/members`, 403],
    [`/organisations/does-not-exist-000000000/members`, 404],
  ];
  for (const [path, status] of cases) assert.equal((await call("GET", path, { token: ada })).status, status, path);
  assert.equal((await call("GET", `/organisations/${orgMain}/members`)).status, 401);
});

test("member context reflects the role", async () => {
  const { orgMain } = d.seed.ids;
  const cases: Array<[string, Partial<Record<string, unknown>>]> = [
    ["ada@corvanta.test", { isSuperAdmin: true, roleName: "Owner", roleCategory: "administrative", isPlatformOrganisation: true }],
    ["hana@corvanta.test", { isSuperAdmin: false, roleName: "HR Manager", roleCategory: "managerial" }],
    ["gus@corvanta.test", { isSuperAdmin: false, roleCategory: "guest" }],
  ];
  for (const [email, want] of cases) {
    const ctx = (await call("GET", `/organisations/${orgMain}/me/context`, { token: await signIn(email) })).json;
    for (const [k, v] of Object.entries(want)) assert.deepEqual(ctx[k], v, `${email} ${k}`);
    assert.ok(Array.isArray(ctx.permissions) && Array.isArray(ctx.dataScopes));
    const m = [...d.ctx.store.memberships.values()].find((x) => x.organisationId === orgMain && x.userId === ctx.id)!;
    assert.deepEqual(ctx.roleIds, [m.roleId], `${email} roleIds`);
  }
});

test("creating an organisation makes the caller its owner; a taken slug is 409", async () => {
  const nora = await signIn("nora@corvanta.test");
  assert.deepEqual((await call("GET", "/organisations", { token: nora })).json, []);
  const made = await call("POST", "/organisations", { token: nora, body: { name: "Nora Co", slug: "nora-co" } });
  assert.equal(made.status, 201);
  const list = (await call("GET", "/organisations", { token: nora })).json;
  assert.deepEqual(
    list.map((o: any) => o.id),
    [made.json.organisation.id],
  );
  const dup = await call("POST", "/organisations", { token: nora, body: { name: "Nora Co", slug: "nora-co" } });
  assert.equal(dup.status, 409);
  const ctx = (await call("GET", `/organisations/${made.json.organisation.id}/me/context`, { token: nora })).json;
  assert.equal(ctx.isSuperAdmin, true);
});

test("an invitation adds the member once", async () => {
  const nora = await signIn("nora@corvanta.test");
  const r = await call("POST", "/organisations/invitations/accept", { token: nora, body: { token: d.seed.invitationToken } });
  assert.deepEqual(r.json, { organisationId: d.seed.ids.orgSecond });
  assert.equal((await call("POST", "/organisations/invitations/accept", { token: nora, body: { token: d.seed.invitationToken } })).status, 404);
});

test("users are visible only to people who share an organisation", async () => {
  const { users } = d.seed.ids;
  const ids = `ids=${users.member}&ids=${users.outsider}&ids=${users.hr}`;
  const seen = (await call("GET", `/auth/users?${ids}`, { token: await signIn("ada@corvanta.test") })).json.map((u: any) => u.id);
  assert.deepEqual(seen, [users.member, users.hr]);
});

test("search and notifications follow the organisation header", async () => {
  const ada = await signIn("ada@corvanta.test");
  const { orgMain, orgOther } = d.seed.ids;
  const found = (await call("GET", "/search?q=gener", { token: ada, org: orgMain })).json.results;
  assert.deepEqual(
    found.map((r: any) => [r.resourceType, r.title]),
    [["channel", "general"]],
  );
  assert.equal((await call("GET", "/search?q=x", { token: ada, org: orgOther })).status, 403);
  assert.deepEqual((await call("GET", "/notifications/count/unread", { token: ada, org: orgMain })).json, { count: 2 });
  await call("PATCH", "/notifications/read-all", { token: ada, org: orgMain });
  assert.deepEqual((await call("GET", "/notifications/count/unread", { token: ada, org: orgMain })).json, { count: 0 });
});
