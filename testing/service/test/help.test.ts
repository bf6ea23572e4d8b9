import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const ADA = "ada@corvanta.test";
const MILO = "milo@corvanta.test";

test("tutorial progress is per member and moves the catalogue's counts", async () => {
  const org = d.seed.ids.orgMain;
  const ada = await accessToken(d, call, ADA);
  const milo = await accessToken(d, call, MILO);
  const catalog = async (token: string) => (await call("GET", "/tutorials", { token, org })).json;
  const first = await catalog(ada);
  assert.equal(first.context.roleName, "Owner");
  assert.deepEqual(first.context.counts, { total: first.tutorials.length, completed: 0, inProgress: 0, notStarted: first.tutorials.length });

  const checklist = (await call("GET", "/tutorials/first-day", { token: ada })).json.tutorial;
  assert.equal(checklist.content.steps.length, 2);
  const progress = (body: unknown) => call("PUT", `/tutorials/${checklist.id}/progress`, { token: ada, body });
  for (const [body, status] of [
    [{ completedSteps: [5] }, 400],
    [{ currentStep: -1 }, 400],
    [{ status: "finished" }, 400],
    [{ completedSteps: [1, 1] }, 200],
  ] as const)
    assert.equal((await progress(body)).status, status, JSON.stringify(body));
  await call("POST", "/tutorials/tut-tour/start", { token: ada });
  await call("POST", "/tutorials/tut-sharing/complete", { token: ada });

  const after = await catalog(ada);
  const byId = Object.fromEntries(after.tutorials.map((t: any) => [t.id, t]));
  assert.deepEqual(byId[checklist.id].completedSteps, [1]);
  assert.equal(byId[checklist.id].status, "in_progress");
  assert.equal(byId["tut-sharing"].status, "completed");
  assert.deepEqual(after.context.counts, { total: after.tutorials.length, completed: 1, inProgress: 2, notStarted: after.tutorials.length - 3 });
  assert.equal((await catalog(milo)).context.counts.notStarted, after.tutorials.length, "another member starts from nothing");

  // A tutorial changed after completion reads stale; a dismissed tour stays in progress.
  await call("POST", "/__control/tutorials/changed", { body: { id: "tut-sharing" } });
  await progress({ status: "dismissed", currentStep: 1 });
  const stale = Object.fromEntries((await catalog(ada)).tutorials.map((t: any) => [t.id, t]));
  assert.equal(stale["tut-sharing"].stale, true);
  assert.equal(stale[checklist.id].status, "in_progress");

  // Events are kept once per key.
  for (let i = 0; i < 2; i++)
    await call("POST", "/tutorials/events", { token: ada, body: { eventKey: "1-a", eventType: "dismissed", tutorialId: "tut-tour" } });
  assert.deepEqual(
    (await call("GET", "/__control/tutorials")).json.events.map((e: any) => e.eventKey),
    ["1-a"],
  );
  const answer = (await call("POST", "/tutorials/assistant", { token: ada, body: { question: "Where is sharing explained?", moduleId: null } })).json;
  assert.deepEqual(answer.citations, [{ slug: "sharing-files", title: "Sharing files with your team" }]);
});

test("tickets go to a support role of the caller's organisation with their own uploads", async () => {
  const org = d.seed.ids.orgMain;
  const ada = await accessToken(d, call, ADA);
  const milo = await accessToken(d, call, MILO);
  const roles = (await call("GET", `/organisations/${org}/roles`, { token: milo, org })).json as Array<{ id: string; name: string }>;
  const role = (name: string) => roles.find((r) => r.name === name)!.id;
  const mine = (await call("POST", "/__control/files", { body: { name: "log.txt", content: "x", userId: d.seed.ids.users.member } })).json.id;
  const adas = (await call("POST", "/__control/files", { body: { name: "a.txt", content: "y", userId: d.seed.ids.users.admin } })).json.id;
  const base = { subject: "VPN", description: "It drops", category: "Technical issue", priority: "high", assigneeRoleId: role("HR Manager") };
  for (const [body, status] of [
    [{ ...base, assigneeRoleId: role("Member") }, 400],
    [{ ...base, subject: " " }, 400],
    [{ ...base, attachments: [{ fileId: adas, name: "a.txt", size: 1, mimeType: "text/plain" }] }, 400],
    [{ ...base, attachments: [{ fileId: mine, name: "log.txt", size: 1, mimeType: "text/plain" }] }, 201],
  ] as const)
    assert.equal((await call("POST", `/organisations/${org}/tickets`, { token: milo, org, body })).status, status, JSON.stringify(body));
  const list = (await call("GET", `/organisations/${org}/tickets`, { token: ada, org })).json;
  assert.equal(list[0].requesterId, d.seed.ids.users.member);
  assert.deepEqual(list[0].assigneeRole, { name: "HR Manager", description: "HR Manager role" });
  assert.equal((await call("POST", `/organisations/${d.seed.ids.orgOther}/tickets`, { token: milo, org, body: base })).status, 403);
});
