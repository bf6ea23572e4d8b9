import { after, before, beforeEach, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { newId, now } from "../src/store.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const U = IDS.users;
const as = (userId: string, org: string | null = IDS.orgMain) => {
  const t = d.ctx.auth.issue(userId).accessToken;
  return (path: string) => call("GET", path, { token: t, org: org ?? undefined });
};
const ada = (path: string) => as(U.admin)(path);

/** A member of `org` whose role grants exactly `permissions`. */
function memberWith(org: string, permissions: string[]): string {
  const s = d.ctx.store;
  const role = {
    id: newId(),
    organisationId: org,
    name: "Operator",
    description: "",
    roleCategory: "administrative",
    permissions,
    dataScopes: [],
    isSuperAdmin: false,
  };
  s.roles.set(role.id, role);
  const user = { ...s.users.get(U.member)!, id: newId(), email: `op-${role.id}@corvanta.test` };
  s.users.set(user.id, user);
  const m = { id: newId(), organisationId: org, userId: user.id, roleId: role.id, createdAt: now() };
  s.memberships.set(m.id, m);
  return user.id;
}

it("only admin.system.settings in the selected platform organisation opens /platform", async () => {
  const operator = memberWith(IDS.orgMain, ["admin.system.settings"]);
  const elsewhere = memberWith(IDS.orgSecond, ["admin.system.settings"]);
  const paths = [
    "/platform/overview",
    "/platform/organisations",
    `/platform/organisations/${IDS.orgSecond}`,
    `/platform/organisations/${IDS.orgSecond}/members`,
    `/platform/organisations/${IDS.orgSecond}/invitations`,
  ];
  const cases: Array<[string, ReturnType<typeof as>, number]> = [
    ["ada in the platform organisation", as(U.admin), 200],
    ["an operator holding only the right there", as(operator), 200],
    ["ada with another organisation selected", as(U.admin, IDS.orgSecond), 403],
    ["the right held in an ordinary organisation", as(elsewhere, IDS.orgSecond), 403],
    ["hana without the right", as(U.hr), 403],
    ["ada with no organisation selected", as(U.admin, null), 403],
    ["ada naming an organisation she is not in", as(U.admin, IDS.orgOther), 403],
  ];
  for (const path of paths) {
    for (const [who, get, status] of cases) assert.equal((await get(path)).status, status, `${who} ${path}`);
    assert.equal((await call("GET", path)).status, 401, path);
  }
  assert.equal((await ada("/platform/organisations/00000000-0000-4000-8000-00000000dead")).status, 404);
});

it("lists organisations newest first, searched over name and slug in any case, with take and skip", async () => {
  await call("POST", "/__control/platform/organisations", { body: { count: 120, prefix: "Zephyr" } });
  const list = async (q: string) => (await ada("/platform/organisations" + q)).json as { organisations: any[]; total: number };
  const cases: Array<[string, number, number, string | undefined]> = [
    ["", 123, 100, "Elsewhere Inc"],
    ["?search=zeph&take=5&skip=10", 120, 5, "Zephyr 11"],
    ["?search=%20NORTHWIND-LABS%20", 1, 1, "Northwind Labs"],
    ["?search=elsewhere", 1, 1, "Elsewhere Inc"],
    ["?search=zephyr-119", 1, 1, "Zephyr 119"],
    ["?take=500", 123, 100, "Elsewhere Inc"],
    ["?skip=123", 123, 0, undefined],
    ["?search=nothing-like-it", 0, 0, undefined],
  ];
  for (const [q, total, rows, first] of cases) {
    const r = await list(q);
    assert.deepEqual([r.total, r.organisations.length, r.organisations[0]?.name], [total, rows, first], q);
  }
  for (const q of ["?take=0", "?take=ten", "?skip=-1"]) assert.equal((await ada("/platform/organisations" + q)).status, 400, q);
  const northwind = (await list("?search=northwind")).organisations[0];
  assert.deepEqual(
    [northwind.slug, northwind.owner, northwind.memberCount, northwind.pendingInvitations],
    [
      "northwind-labs",
      { id: U.admin, name: "Ada Lindqvist", email: "ada@corvanta.test" },
      [...d.ctx.store.memberships.values()].filter((m) => m.organisationId === IDS.orgSecond).length,
      [...d.ctx.store.invitations.values()].filter((i) => i.organisationId === IDS.orgSecond && i.status === "pending").length,
    ],
  );
  const overview = (await ada("/platform/overview")).json;
  assert.deepEqual(Object.keys(overview).sort(), ["members", "organisations", "pendingInvitations", "recentOrganisations"]);
  // Generated organisations were registered one a day back from now: 29 of them in the last 30 days.
  assert.deepEqual([overview.organisations, overview.recentOrganisations], [123, 32]);
});

it("an organisation of 250 members pages its members 100 at a time and counts its invitations by status", async () => {
  const big = (await call("POST", "/__control/platform/large-organisation", { body: {} })).json;
  assert.equal(big.members, 250);
  const members = async (q = "") => (await ada(`/platform/organisations/${big.id}/members${q}`)).json as { members: any[]; total: number };
  const first = await members();
  assert.deepEqual([first.total, first.members.length], [250, 100]);
  const owner = first.members[0];
  assert.deepEqual(
    [owner.firstName, owner.isOwner, owner.isGuest, owner.active, owner.role.name, owner.extraRoles],
    ["Person 001", true, false, true, "Owner", []],
  );
  const last = await members("?skip=200&take=100");
  assert.deepEqual([last.members.length, last.members.at(-1).firstName], [50, "Person 250"]);
  assert.equal((await members("?take=250")).members.length, 100);
  const tenth = first.members[9];
  assert.deepEqual([tenth.isGuest, first.members[24].active], [true, false]);
  const allIds = new Set([...first.members, ...(await members("?skip=100")).members, ...last.members].map((m) => m.membershipId));
  assert.equal(allIds.size, 250);

  const detail = (await ada(`/platform/organisations/${big.id}`)).json;
  assert.deepEqual(detail.counts, {
    members: 250,
    invitations: { pending: 1, accepted: 1, revoked: 1, expired: 1 },
    roles: 3,
    workspaces: 0,
    clients: 0,
    tickets: 0,
    assets: 0,
  });
  const byStatus = async (q: string) =>
    ((await ada(`/platform/organisations/${big.id}/invitations${q}`)).json.invitations as any[]).map((i) => i.status).sort();
  assert.deepEqual(await byStatus(""), ["accepted", "expired", "pending", "revoked"]);
  assert.deepEqual(await byStatus("?status=expired"), ["expired"]);
  const main = (await ada(`/platform/organisations/${IDS.orgMain}`)).json.counts;
  assert.deepEqual([main.tickets, main.assets, main.clients, main.invitations], [4, 4, 1, { pending: 1 }]);
  // The generated accounts sign in with the seed password.
  const login = await call("POST", "/auth/login", { body: { email: owner.email, password: d.seed.password } });
  assert.equal(login.status, 200);
});
