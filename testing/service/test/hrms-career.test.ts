import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { careerState } from "../src/hrms/career.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const HR = "hana@corvanta.test";
const SAM = "sam@corvanta.test";
const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org: d.seed.ids.orgMain, body });
};
const ic = () => careerState(d.ctx).paths.find((p) => p.name === "Engineering IC track")!;

test("a new goal ends the person's active one; others' goals need the manage right", async () => {
  const sam = await as(SAM);
  const hr = await as(HR);
  const before = (await sam("GET", "/hrms/career/goals?status=active")).json;
  assert.deepEqual(
    before.map((g: { targetLevel: { sequence: number } }) => g.targetLevel.sequence),
    [3],
  );
  const set = await sam("POST", "/hrms/career/goals", { pathId: ic().id, targetLevelId: ic().levels[3]!.id, targetDate: "2030-06-01" });
  assert.equal(set.status, 201);
  const mine = (await sam("GET", "/hrms/career/goals")).json as Array<{ id: string; status: string; employee: { id: string } }>;
  assert.ok(mine.every((g) => g.employee.id === "e-sam"));
  assert.deepEqual(
    mine.filter((g) => g.status === "active").map((g) => g.id),
    [set.json.id],
  );
  assert.equal(mine.filter((g) => g.status === "dropped").length, 1);

  assert.equal((await sam("POST", "/hrms/career/goals", { pathId: ic().id, employeeId: "e-member" })).status, 403);
  const milos = careerState(d.ctx).goals.find((g) => g.employeeId === "e-member")!;
  assert.equal((await sam("PATCH", `/hrms/career/goals/${milos.id}`, { status: "achieved" })).status, 404);
  assert.equal((await hr("PATCH", `/hrms/career/goals/${milos.id}`, { status: "achieved" })).json.status, "achieved");
  assert.equal((await sam("POST", "/hrms/career/goals", { pathId: ic().id, targetLevelId: "elsewhere" })).status, 400);
});

test("levels are appended in order; succession is for the manage right only", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const made = await hr("POST", "/hrms/career/paths", { name: "Data track", levels: [{ title: "Analyst" }, { title: " " }, { title: "Scientist" }] });
  assert.deepEqual(
    made.json.levels.map((l: { sequence: number; title: string }) => [l.sequence, l.title]),
    [
      [1, "Analyst"],
      [2, "Scientist"],
    ],
  );
  const grown = await hr("POST", `/hrms/career/paths/${made.json.id}/levels`, { title: "Principal" });
  assert.deepEqual(grown.json.levels.at(-1), { id: grown.json.levels.at(-1).id, sequence: 3, title: "Principal", designation: null });
  assert.equal((await sam("POST", `/hrms/career/paths/${made.json.id}/levels`, { title: "Mine" })).status, 403);

  assert.equal((await sam("GET", "/hrms/career/succession")).status, 403);
  const plans = (await hr("GET", "/hrms/career/succession")).json as Array<{ roleTitle: string; employee: { id: string } }>;
  assert.ok(plans.some((p) => p.roleTitle === "Engineering Manager" && p.employee.id === "e-sam"));
  const nominated = await hr("POST", "/hrms/career/succession", { roleTitle: "Staff Engineer", employeeId: "e-lena" });
  assert.deepEqual([nominated.status, nominated.json.readiness, nominated.json.status], [201, "within_year", "active"]);
});

test("the skill matrix is read from the employees' profile skills", async () => {
  const hr = await as(HR);
  const sam = await as(SAM);
  const added = await sam("POST", "/hrms/employees/e-sam/skills", { skillName: "Kotlin", proficiency: "beginner", yearsExperience: 1 });
  assert.equal(added.status, 201);
  const rows = (await hr("GET", "/hrms/career/skills/matrix")).json as Array<{ employeeId: string; skills: Array<{ name: string; proficiency: string }> }>;
  assert.deepEqual(rows.find((r) => r.employeeId === "e-sam")?.skills, [{ skillId: added.json.skill.id, name: "Kotlin", proficiency: "beginner" }]);
  assert.ok(rows.find((r) => r.employeeId === "e-member")?.skills.some((s) => s.name === "React"));
});
