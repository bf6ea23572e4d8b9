import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { publishRealtime } from "../src/realtime/hub.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string, org = d.seed.ids.orgMain) => {
  const token = await accessToken(d, call, email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};

const KINDS: Array<[string, Record<string, unknown>, string]> = [
  ["/hrms/locations", { name: " Lisbon Hub ", code: "LIS", city: "Lisbon", country: "Portugal", timezone: "Europe/Lisbon" }, "loc-berlin"],
  ["/hrms/job-grades", { name: "Principal", code: "G4", rank: 4, description: "Org-wide scope" }, "grade-3"],
  ["/hrms/business-units", { name: "Services", code: "SRV", description: "Client work" }, "bu-product"],
];

test("locations, grades and units are created, changed key by key and deleted, each change told to the organisation", async () => {
  const seen: string[] = [];
  publishRealtime(d.ctx, { emit: (event, payload: any) => event === "sync" && seen.push(payload.tag) });
  const hana = await as("hana@corvanta.test");
  for (const [path, body] of KINDS) {
    const made = await hana("POST", path, body);
    assert.equal(made.status, 201, path);
    const { id, createdAt, organisationId, ...rest } = made.json;
    assert.ok(id && createdAt);
    assert.equal(organisationId, d.seed.ids.orgMain);
    assert.equal(rest.name, String(body.name).trim());
    assert.equal(rest.isActive, true);
    assert.equal(rest.active, true);
    assert.equal(rest.memberCount, 0);
    for (const [k, v] of Object.entries(body)) if (k !== "name") assert.deepEqual(rest[k], v, `${path} ${k}`);

    // Partial: an absent key stays, null clears, a blank name is refused.
    const changed = await hana("PATCH", `${path}/${id}`, { code: null, isActive: false });
    assert.equal(changed.status, 200);
    assert.deepEqual([changed.json.name, changed.json.code, changed.json.isActive], [rest.name, null, false]);
    assert.equal((await hana("PATCH", `${path}/${id}`, { name: "  " })).status, 400);
    const listed = (await hana("GET", path)).json.find((x: any) => x.id === id);
    assert.deepEqual([listed.name, listed.code, listed.active], [rest.name, null, false]);

    assert.equal((await hana("DELETE", `${path}/${id}`)).status, 204);
    assert.equal(
      (await hana("GET", path)).json.some((x: any) => x.id === id),
      false,
    );
    assert.equal((await hana("DELETE", `${path}/${id}`)).status, 404);
  }
  assert.deepEqual(seen, [
    "hrms.location.created",
    "hrms.location.updated",
    "hrms.location.deleted",
    "hrms.grade.created",
    "hrms.grade.updated",
    "hrms.grade.deleted",
    "hrms.business-unit.created",
    "hrms.business-unit.updated",
    "hrms.business-unit.deleted",
  ]);
});

test("an entry an employee holds is not deleted; its count says how many hold it", async () => {
  const hana = await as("hana@corvanta.test");
  for (const [path, , held] of KINDS) {
    const before = (await hana("GET", path)).json.find((x: any) => x.id === held);
    assert.ok(before.memberCount > 0, path);
    const refused = await hana("DELETE", `${path}/${held}`);
    assert.equal(refused.status, 409, path);
    assert.equal(refused.json.message, `"${before.name}" is assigned to ${before.memberCount} employee(s). Reassign them before deleting it.`);
    assert.ok((await hana("GET", path)).json.some((x: any) => x.id === held));
  }
});

test("the fields are checked: a real time zone, a whole rank, a name", async () => {
  const hana = await as("hana@corvanta.test");
  const cases: Array<[string, Record<string, unknown>, number, string[] | null]> = [
    ["/hrms/locations", { name: "Moon Base", timezone: "Mars/Olympus" }, 400, ["timezone must be an IANA time zone such as Asia/Kolkata"]],
    ["/hrms/locations", { name: "Kolkata", timezone: "Asia/Kolkata" }, 201, null],
    ["/hrms/job-grades", { name: "Half", rank: 1.5 }, 400, ["rank must be a whole number"]],
    ["/hrms/job-grades", { name: "Text rank", rank: "7" }, 201, null],
    ["/hrms/business-units", { code: "X" }, 400, ["name should not be empty"]],
  ];
  for (const [path, body, status, message] of cases) {
    const r = await hana("POST", path, body);
    assert.equal(r.status, status, `${path} ${JSON.stringify(body)}`);
    if (message) assert.deepEqual(r.json.message, message);
  }
  const grade = (await hana("GET", "/hrms/job-grades")).json.find((x: any) => x.name === "Text rank");
  assert.equal(grade.rank, 7, "sent as a number");
});

test("writing wants hrms.structure.manage; reading stays with the view right and the job form; other organisations are out of reach", async () => {
  const greta = await as("greta@corvanta.test"); // HR assistant: no structure rights
  const rhea = await as("rhea@corvanta.test"); // recruiter: reads locations for the job form
  const hana = await as("hana@corvanta.test");
  for (const [path, body, held] of KINDS) {
    assert.equal((await greta("POST", path, body)).status, 403, path);
    assert.equal((await greta("PATCH", `${path}/${held}`, { name: "X" })).status, 403, path);
    assert.equal((await greta("DELETE", `${path}/${held}`)).status, 403, path);
    assert.equal((await rhea("POST", path, body)).status, 403, path);
  }
  assert.equal((await rhea("GET", "/hrms/locations")).status, 200);
  assert.equal((await rhea("GET", "/hrms/job-grades")).status, 403);

  // An owner elsewhere reaches nothing of this organisation's entries.
  const ada2 = await as("ada@corvanta.test", d.seed.ids.orgSecond);
  assert.equal((await ada2("PATCH", "/hrms/locations/loc-closed", { name: "Mine" })).status, 404);
  assert.equal((await ada2("DELETE", "/hrms/locations/loc-closed")).status, 404);
  assert.equal((await hana("GET", "/hrms/locations")).json.find((x: any) => x.id === "loc-closed").name, "Old Office");
});
