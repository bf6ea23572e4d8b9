import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { OFFICE_IDS } from "../src/office-seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());
const org = IDS.orgMain;
const U = IDS.users;
const as = (userId: string) => (method: string, path: string, body?: unknown) => call(method, path, { token: d.ctx.auth.issue(userId).accessToken, org, body });
const ada = as(U.admin);
const R = OFFICE_IDS.report;

test("roles come from the owner and live grants; the list views follow them", async () => {
  const roles: Array<[string, string, string | number]> = [
    ["owner", U.admin, "owner"], ["user grant", U.member, "editor"], ["viewer grant", U.mfa, "viewer"], ["no grant", U.temp, 404],
  ];
  for (const [name, uid, want] of roles) {
    const r = await as(uid)("GET", `/office/documents/${R}`);
    assert.equal(typeof want === "number" ? r.status : r.json.role, want, name);
  }
  // An organisation grant reaches everyone; an expired or revoked grant reaches no one.
  assert.equal((await as(U.temp)("GET", `/office/documents/${OFFICE_IDS.deck}`)).json.role, "viewer");
  const g = (await ada("POST", `/office/documents/${R}/permissions`, { principalType: "user", principalId: U.temp, role: "editor", expiresAt: new Date(Date.now() - 1000).toISOString() })).json;
  assert.equal((await as(U.temp)("GET", `/office/documents/${R}`)).status, 404, "expired");
  await ada("POST", `/office/documents/${R}/permissions`, { principalType: "user", principalId: U.temp, role: "editor" });
  assert.equal((await as(U.temp)("GET", `/office/documents/${R}`)).json.role, "editor");
  assert.equal((await ada("DELETE", `/office/documents/${R}/permissions/${g.id}`)).status, 200);
  assert.equal((await as(U.temp)("GET", `/office/documents/${R}`)).status, 404, "revoked");
  const owner = (await ada("GET", `/office/documents/${R}/permissions`)).json.find((x: any) => x.role === "owner");
  assert.equal((await ada("DELETE", `/office/documents/${R}/permissions/${owner.id}`)).status, 400);
  assert.equal((await as(U.member)("POST", `/office/documents/${R}/permissions`, { principalType: "user", principalId: U.temp, role: "viewer" })).status, 403, "an editor cannot share");

  const views: Array<[string, string, string[]]> = [
    ["mine", U.admin, ["All-hands deck", "Quarterly report"]],
    ["shared", U.member, ["All-hands deck", "Quarterly report"]],
    ["sharedByMe", U.admin, ["All-hands deck", "Quarterly report"]],
    ["team", U.admin, ["All-hands deck"]],
    ["trash", U.admin, ["Old notes"]],
    ["trash", U.member, []],
  ];
  for (const [view, uid, titles] of views) {
    const got = (await as(uid)("GET", `/office/documents?view=${view}`)).json.map((x: any) => x.title).sort();
    assert.deepEqual(got, titles, `${view} for ${uid}`);
  }
  assert.deepEqual((await ada("GET", "/office/documents?q=REVENUE")).json.map((x: any) => x.title), ["Quarterly report"], "room text is searched");
});

test("pages of 50, stars and the trash", async () => {
  for (let i = 0; i < 51; i++) await ada("POST", "/office/documents", { kind: "doc", title: `Doc ${i}` });
  const p0 = (await ada("GET", "/office/documents?view=mine&limit=50&offset=0")).json;
  const p1 = (await ada("GET", "/office/documents?view=mine&limit=50&offset=50")).json;
  assert.equal(p0.length, 50);
  assert.equal(p1.length, 3);
  await ada("POST", `/office/documents/${R}/star`);
  assert.deepEqual((await ada("GET", "/office/documents?view=starred")).json.map((x: any) => x.id), [R]);
  await ada("DELETE", `/office/documents/${R}`);
  assert.equal((await ada("POST", `/office/documents/${R}/collab-token`)).status, 404, "trashed documents do not open");
  await ada("POST", `/office/documents/${R}/restore`);
  assert.equal((await ada("POST", `/office/documents/${R}/collab-token`)).status, 200);
});

test("tickets carry the role and expire; versions snapshot and restore the room", async () => {
  const t = (await as(U.mfa)("POST", `/office/documents/${R}/collab-token`)).json;
  assert.deepEqual([t.role, t.canWrite], ["viewer", false]);
  const v = (await ada("POST", `/office/documents/${R}/versions`, { name: "Before" })).json;
  await call("POST", "/__control/office", { body: { seed: { documentId: R, paragraphs: ["Changed"] } } });
  assert.equal((await call("GET", `/__control/office/rooms/${R}`)).json.text, "Changed");
  assert.equal((await as(U.member)("POST", `/office/documents/${R}/versions/${v.id}/restore`)).status, 403, "an editor cannot restore");
  assert.equal((await ada("POST", `/office/documents/${R}/versions/${v.id}/restore`)).status, 200);
  assert.equal((await call("GET", `/__control/office/rooms/${R}`)).json.text, "Quarterly report\nRevenue grew in every region.");
});
