import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { normaliseBrief } from "../../../web/home/brief.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const as = async (email: string) => {
  const token = await accessToken(d, call, email);
  const org = d.seed.ids.orgMain;
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};

test("the daily digest answers in every shape its control picks, and each normalises to the seeded points", async () => {
  const milo = await as("milo@corvanta.test");
  for (const digest of ["sections", "raw", "fenced"]) {
    await call("POST", "/__control/ai", { body: { digest } });
    const r = await milo("POST", "/ai/daily-digest", { hours: 24 });
    assert.equal(r.status, 200, digest);
    assert.deepEqual(
      normaliseBrief(r.json).sections.map((s) => s.title),
      ["Highlights", "Actions"],
      digest,
    );
  }
  await call("POST", "/__control/ai", { body: { digest: "non-object" } });
  assert.equal(normaliseBrief((await milo("POST", "/ai/daily-digest", {})).json).model, "none");
  await call("POST", "/__control/ai", { body: { digest: "failure" } });
  assert.equal((await milo("POST", "/ai/daily-digest", {})).status, 503);
});

test("confirming an action records the edits; declining removes it; others' actions are not reachable", async () => {
  const milo = await as("milo@corvanta.test");
  const ada = await as("ada@corvanta.test");
  const pending = (await milo("GET", "/ai/actions/pending")).json as Array<{ id: string; actionType: string; status: string }>;
  assert.deepEqual([...new Set(pending.map((a) => a.status))], ["pending"]);
  const mom = pending.find((a) => a.actionType === "send_meeting_summary_email")!;
  const task = pending.find((a) => a.actionType === "create_task")!;
  assert.equal((await ada("POST", `/ai/actions/${mom.id}/confirm`, { edits: {} })).status, 404);
  const edits = { summary: "Edited", subject: "New subject", to: [d.seed.ids.users.admin], cc: [] };
  assert.equal((await milo("POST", `/ai/actions/${mom.id}/confirm`, { edits })).status, 200);
  assert.equal((await milo("POST", `/ai/actions/${task.id}/decline`)).status, 200);
  assert.deepEqual((await milo("GET", "/ai/actions/pending")).json, []);
  const decisions = (await call("GET", "/__control/ai/decisions")).json;
  assert.deepEqual(decisions, [
    { id: mom.id, decision: "confirm", edits },
    { id: task.id, decision: "decline", edits: null },
  ]);
});

test("check-in flow: in, presence set and cleared, out; repeated or early actions are refused", async () => {
  const sam = await as("sam@corvanta.test");
  // Punching needs the right: Milo's role has none.
  assert.equal((await (await as("milo@corvanta.test"))("POST", "/hrms/attendance/checkin")).status, 403);
  assert.equal((await sam("POST", "/hrms/attendance/presence", { status: "lunch" })).status, 409);
  assert.equal((await sam("POST", "/hrms/attendance/checkout")).status, 409);
  const inn = await sam("POST", "/hrms/attendance/checkin");
  assert.equal(inn.status, 201);
  assert.equal((await sam("POST", "/hrms/attendance/checkin")).status, 409);
  assert.equal((await sam("POST", "/hrms/attendance/presence", { status: "lunch" })).json.presenceStatus, "lunch");
  assert.equal((await sam("POST", "/hrms/attendance/presence", { status: "nap" })).status, 400);
  assert.equal((await sam("POST", "/hrms/attendance/presence", { status: null })).json.presenceStatus, null);
  const out = await sam("POST", "/hrms/attendance/checkout");
  assert.ok(out.json.checkOut);
  const today = (await sam("GET", `/hrms/attendance?employeeId=e-sam&from=${inn.json.date}&to=${inn.json.date}`)).json;
  assert.equal(today.length, 1);
  const gus = await as("gus@corvanta.test");
  assert.equal((await gus("GET", "/hrms/employees/me")).status, 404);
  assert.equal((await gus("POST", "/hrms/attendance/checkin")).status, 404);
});

test("todos belong to their owner", async () => {
  const milo = await as("milo@corvanta.test");
  const ada = await as("ada@corvanta.test");
  const t = (await milo("POST", "/todos", { title: "Write tests" })).json;
  assert.equal((await ada("PATCH", `/todos/${t.id}`, { completed: true })).status, 404);
  assert.equal((await milo("PATCH", `/todos/${t.id}`, { completed: true })).json.completed, true);
  assert.equal((await milo("DELETE", `/todos/${t.id}`)).status, 204);
  assert.equal((await milo("POST", "/todos", { title: "  " })).status, 400);
});

test("deleting ended meetings keeps the others; pending approvals list leave and corrections", async () => {
  const ada = await as("ada@corvanta.test");
  assert.equal((await (await as("eli@corvanta.test"))("DELETE", "/meetings/ended")).status, 403);
  const before = (await ada("GET", "/meetings")).json as Array<{ id: string; endedAt: string | null }>;
  assert.deepEqual((await ada("DELETE", "/meetings/ended")).json, { deleted: before.filter((m) => m.endedAt).length });
  assert.deepEqual(
    ((await ada("GET", "/meetings")).json as Array<{ endedAt: string | null }>).map((m) => m.endedAt),
    [null],
  );
  assert.equal(
    ((await ada("GET", "/hrms/attendance/corrections?status=pending")).json as unknown[]).length,
    (await ada("GET", "/hrms/overview")).json.pendingCorrections,
  );
});
