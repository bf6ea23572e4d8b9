import { after, before, beforeEach, describe, it } from "node:test";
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
const ORG = IDS.orgMain;
const as = (userId: string, org = ORG) => {
  const t = d.ctx.auth.issue(userId).accessToken;
  return (method: string, path: string, body?: unknown) => call(method, path, { token: t, org, body });
};
const ada = (method: string, path: string, body?: unknown) => as(U.admin)(method, path, body);
const assets = (rest = "", org = ORG) => `/organisations/${org}/assets${rest}`;

/** A member of the main organisation whose role grants `permissions` with `dataScopes`. */
function memberWith(name: string, permissions: string[], dataScopes: Array<{ module: string; scope: string }> = []): string {
  const s = d.ctx.store;
  const role = { id: newId(), organisationId: ORG, name, description: "", roleCategory: "managerial", permissions, dataScopes, isSuperAdmin: false };
  s.roles.set(role.id, role);
  const user = { ...s.users.get(U.member)!, id: newId(), email: `${name.toLowerCase()}@corvanta.test`, firstName: name };
  s.users.set(user.id, user);
  const m = { id: newId(), organisationId: ORG, userId: user.id, roleId: role.id, createdAt: now() };
  s.memberships.set(m.id, m);
  return user.id;
}

async function added(body: Record<string, unknown> = {}) {
  const r = await ada("POST", assets(), { name: "ThinkPad X1", category: "Laptop", assetTag: "LT-100", ...body });
  assert.equal(r.status, 201, JSON.stringify(r.json));
  return r.json as Record<string, any>;
}

describe("the asset machine", () => {
  it("follows an asset through assign, transfer, damaged return, repair and completion with an event each", async () => {
    const a = await added({ serialNumber: " SN-1 ", purchaseCost: 0, vendor: "" });
    assert.deepEqual([a.status, a.category, a.serialNumber, a.purchaseCost, a.vendor, a.currentAssignment], ["available", "laptop", "SN-1", 0, null, null]);
    const step = async (path: string, body: unknown, status: string, holder: string | null) => {
      const r = await ada("POST", assets(`/${a.id}${path}`), body);
      assert.equal(r.status, 200, `${path} ${JSON.stringify(r.json)}`);
      assert.deepEqual([r.json.status, r.json.currentAssignment?.assigneeUserId ?? null, r.json.assignedToId], [status, holder, holder], path);
      return r.json;
    };
    await step("/assign", { userId: U.member, notes: "New starter", expectedReturnDate: "2027-06-30" }, "assigned", U.member);
    await step("/transfer", { userId: U.hr, condition: "good" }, "assigned", U.hr);
    const back = await step("/return", { condition: "damaged", notes: "Cracked hinge" }, "maintenance", null);
    assert.deepEqual(
      back.assignments.map((x: any) => [x.assigneeUserId, x.returnCondition, !!x.returnedAt, x.expectedReturnDate]),
      [
        [U.member, "good", true, "2027-06-30"],
        [U.hr, "damaged", true, null],
      ],
    );
    const repair = back.maintenance.find((m: any) => m.status === "scheduled");
    assert.deepEqual([repair.type, repair.description], ["repair", "Cracked hinge"]);
    const done = await ada("POST", assets(`/maintenance/${repair.id}/complete`));
    assert.deepEqual([done.status, done.json.status, done.json.maintenance[0].status], [200, "available", "completed"]);
    const detail = (await ada("GET", assets(`/${a.id}`))).json;
    assert.deepEqual(
      detail.events.map((e: any) => e.action),
      ["created", "assigned", "transferred", "returned", "maintenance_scheduled", "maintenance_completed"],
    );
    assert.equal(detail.events[1].note, "to Milo Fischer (New starter)");
  });

  it("returns by condition: good to available, damaged to maintenance, lost to retired", async () => {
    const cases: Array<[string, string, number]> = [
      ["good", "available", 0],
      ["damaged", "maintenance", 1],
      ["lost", "retired", 0],
    ];
    for (const [condition, status, repairs] of cases) {
      const a = await added({ assetTag: `LT-${condition}` });
      await ada("POST", assets(`/${a.id}/assign`), { userId: U.member });
      const r = await ada("POST", assets(`/${a.id}/return`), { condition });
      assert.deepEqual([r.json.status, r.json.maintenance.length], [status, repairs], condition);
    }
  });

  it("refuses moves the asset's state does not allow, and leaves it as it was", async () => {
    const free = await added();
    const held = await added({ assetTag: "LT-2" });
    await ada("POST", assets(`/${held.id}/assign`), { userId: U.member });
    const retired = await added({ assetTag: "LT-3", status: "retired" });
    const cases: Array<[string, string, unknown, number, string]> = [
      [held.id, "/assign", { userId: U.hr }, 409, "ASSET_NOT_AVAILABLE"],
      [retired.id, "/assign", { userId: U.hr }, 409, "ASSET_NOT_AVAILABLE"],
      [free.id, "/transfer", { userId: U.hr, condition: "good" }, 409, "ASSET_NOT_ASSIGNED"],
      [free.id, "/return", { condition: "good" }, 409, "ASSET_NOT_ASSIGNED"],
      [held.id, "/transfer", { userId: U.member, condition: "good" }, 400, "VALIDATION_FAILED"],
      [held.id, "/transfer", { userId: U.outsider, condition: "good" }, 400, "VALIDATION_FAILED"],
      [held.id, "/return", { condition: "broken" }, 400, "VALIDATION_FAILED"],
      [held.id, "/maintenance", { type: "service" }, 409, "ASSET_ASSIGNED"],
      [retired.id, "/maintenance", { type: "service" }, 409, "ASSET_RETIRED"],
      [free.id, "/maintenance", { type: "polish" }, 400, "VALIDATION_FAILED"],
      [free.id, "/maintenance", { type: "service", cost: "12" }, 400, "VALIDATION_FAILED"],
      [free.id, "/assign", { userId: U.member, expectedReturnDate: "soon" }, 400, "VALIDATION_FAILED"],
    ];
    for (const [id, path, body, status, code] of cases) {
      const before = JSON.stringify((await ada("GET", assets(`/${id}`))).json);
      const r = await ada("POST", assets(`/${id}${path}`), body);
      assert.deepEqual([r.status, r.json.code], [status, code], `${path} ${JSON.stringify(body)}`);
      assert.equal(JSON.stringify((await ada("GET", assets(`/${id}`))).json), before, `${path} changed the asset`);
    }
    // While held the status is locked; other fields still change.
    const locked = await ada("PATCH", assets(`/${held.id}`), { status: "available" });
    assert.deepEqual([locked.status, locked.json.code], [409, "ASSET_ASSIGNED"]);
    const renamed = await ada("PATCH", assets(`/${held.id}`), { name: "ThinkPad X1 Carbon", status: "assigned" });
    assert.equal(renamed.status, 400);
    const ok = await ada("PATCH", assets(`/${held.id}`), { name: " ThinkPad X1 Carbon ", purchaseCost: 1999.5 });
    assert.deepEqual([ok.status, ok.json.name, ok.json.purchaseCost, ok.json.status], [200, "ThinkPad X1 Carbon", 1999.5, "assigned"]);
  });

  it("scheduled maintenance takes the asset out of service until every open item is completed", async () => {
    const a = await added();
    const first = (await ada("POST", assets(`/${a.id}/maintenance`), { type: "inspection", cost: 2500, scheduledAt: "2027-01-10" })).json;
    const second = (await ada("POST", assets(`/${a.id}/maintenance`), { type: "service", description: "Battery" })).json;
    assert.equal(second.status, "maintenance");
    const [m1, m2] = second.maintenance;
    assert.deepEqual([m1.type, m1.cost, m1.scheduledAt, m1.status], ["inspection", 2500, "2027-01-10", "scheduled"]);
    assert.equal(first.maintenance.length, 1);
    assert.equal((await ada("POST", assets(`/maintenance/${m1.id}/complete`))).json.status, "maintenance");
    const again = await ada("POST", assets(`/maintenance/${m1.id}/complete`));
    assert.deepEqual([again.status, again.json.code], [409, "MAINTENANCE_COMPLETED"]);
    assert.equal((await ada("POST", assets(`/maintenance/${m2.id}/complete`))).json.status, "available");
    // Another organisation's record is not found through this one.
    assert.equal((await as(U.admin, IDS.orgSecond)("POST", assets(`/maintenance/${m2.id}/complete`, IDS.orgSecond))).status, 404);
  });

  it("filters by status, category in any case, holder and a search over name, tag, serial, category and vendor", async () => {
    await added({ name: "Dell U2720", category: "monitor", assetTag: "MN-7", vendor: "Acme Supplies" });
    const held = await added({ name: "Pixel 8", category: "phone", assetTag: "PH-1", serialNumber: "ZX-42" });
    await ada("POST", assets(`/${held.id}/assign`), { userId: U.hr });
    const names = async (q: string) => ((await ada("GET", assets(q))).json as Array<{ name: string }>).map((a) => a.name).sort();
    const cases: Array<[string, string[]]> = [
      ["?status=assigned", ["Laptop 1", "Pixel 8"]],
      ["?category=MONITOR", ["Dell U2720", "Monitor"]],
      [`?assigneeUserId=${U.hr}`, ["Pixel 8"]],
      ["?search=acme", ["Dell U2720"]],
      ["?search=zx-4", ["Pixel 8"]],
      ["?search=mn-7", ["Dell U2720"]],
      ["?search=PHONE", ["Phone", "Pixel 8"]],
      ["?status=available&category=monitor", ["Dell U2720"]],
    ];
    for (const [q, want] of cases) assert.deepEqual(await names(q), want, q);
    // The register rows leave the history to the single asset.
    const row = (await ada("GET", assets())).json[0];
    assert.equal("events" in row || "assignments" in row || "maintenance" in row, false);
  });
});

describe("asset rights", () => {
  it("each change needs its admin.asset right; a holder-scoped role acts only on assets its member holds", async () => {
    const keeper = memberWith("Keeper", ["admin.asset.create", "admin.asset.edit", "admin.asset.delete", "admin.asset.assign"]);
    const clerk = memberWith("Clerk", ["admin.asset.create"]);
    const fixer = memberWith("Fixer", ["admin.asset.edit"]);
    const own = memberWith("Own", ["admin.asset.edit", "admin.asset.assign"], [{ module: "admin", scope: "own" }]);
    const wide = memberWith("Wide", [], [{ module: "admin", scope: "organisation" }]);
    const free = await added();
    const mine = await added({ assetTag: "LT-own" });
    await ada("POST", assets(`/${mine.id}/assign`), { userId: own });
    const who = { ada: U.admin, keeper, clerk, fixer, own, wide, milo: U.member };
    type Who = keyof typeof who;
    // Bodies are invalid on purpose: whoever the rights let through gets the validation answer.
    const cases: Array<[string, string, unknown, number, Who[]]> = [
      ["POST", assets(), { name: " " }, 400, ["ada", "keeper", "clerk", "wide"]],
      ["PATCH", assets(`/${free.id}`), { name: " " }, 400, ["ada", "keeper", "fixer", "wide"]],
      ["PATCH", assets(`/${mine.id}`), { name: " " }, 400, ["ada", "keeper", "fixer", "own", "wide"]],
      ["POST", assets(`/${free.id}/maintenance`), { type: "x" }, 400, ["ada", "keeper", "fixer", "wide"]],
      ["POST", assets(`/${free.id}/assign`), { userId: "nobody" }, 400, ["ada", "keeper", "wide"]],
      ["POST", assets(`/${mine.id}/return`), { condition: "x" }, 400, ["ada", "keeper", "own", "wide"]],
      ["POST", assets(`/${mine.id}/transfer`), { userId: "nobody" }, 400, ["ada", "keeper", "own", "wide"]],
      ["DELETE", assets(`/${U.admin}`), undefined, 404, ["ada", "keeper", "clerk", "fixer", "own", "wide", "milo"]],
    ];
    for (const [method, path, body, allowed, holders] of cases) {
      for (const [name, id] of Object.entries(who) as Array<[Who, string]>) {
        const r = await as(id)(method, path, body);
        const label = `${name} ${method} ${path.replace(ORG, "{org}")}`;
        if (holders.includes(name)) assert.equal(r.status, allowed, label);
        else assert.deepEqual([r.status, r.json.code], [403, "FORBIDDEN"], label);
      }
    }
    for (const id of [clerk, fixer, own, U.member]) assert.equal((await as(id)("DELETE", assets(`/${free.id}`))).status, 403);
    assert.deepEqual((await as(keeper)("DELETE", assets(`/${free.id}`))).json, { ok: true, id: free.id });
    assert.equal((await ada("GET", assets(`/${free.id}`))).status, 404);
    // Every member reads the register; someone outside the organisation does not.
    assert.equal((await as(U.guest)("GET", assets())).status, 200);
    assert.equal((await as(U.outsider)("GET", assets())).status, 403);
    assert.equal((await as(U.admin, IDS.orgSecond)("GET", assets(`/${mine.id}`, IDS.orgSecond))).status, 404);
  });
});
