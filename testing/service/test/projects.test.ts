import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { PROJECT_IDS } from "../src/projects-seed.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
const open: Array<{ close(): void }> = [];
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => {
  while (open.length) open.pop()!.close();
  d.ctx.reset();
});
const org = IDS.orgMain;
const tokenOf = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const ada = () => tokenOf(IDS.users.admin);

test("a drop with a position puts the task at that index of its new column", async () => {
  const tasks = (await call("GET", `/projects/${PROJECT_IDS.beacon}/tasks`, { token: ada(), org })).json as Array<{
    id: string;
    title: string;
    status: string;
  }>;
  const [hero, pricing, footer] = ["Hero banner", "Pricing table", "Footer links"].map((t) => tasks.find((x) => x.title === t)!);
  // Todo column holds Hero, Footer; move Pricing (in review) between them.
  const moved = await call("PATCH", `/tasks/${pricing.id}`, { token: ada(), org, body: { status: "todo", position: 1 } });
  assert.equal(moved.status, 200);
  const after = (await call("GET", `/projects/${PROJECT_IDS.beacon}/tasks`, { token: ada(), org })).json as Array<{ id: string; status: string }>;
  assert.deepEqual(
    after.filter((t) => t.status === "todo").map((t) => t.id),
    [hero.id, pricing.id, footer.id],
  );
  await call("PATCH", `/tasks/${footer.id}`, { token: ada(), org, body: { position: 0 } });
  const again = (await call("GET", `/projects/${PROJECT_IDS.beacon}/tasks`, { token: ada(), org })).json as Array<{ id: string; status: string }>;
  assert.deepEqual(
    again.filter((t) => t.status === "todo").map((t) => t.id),
    [footer.id, hero.id, pricing.id],
  );
});

test("rights: non-members see no project, roles without the permission are refused", async () => {
  const hana = tokenOf(IDS.users.hr); // no collaboration.project.*
  assert.equal((await call("GET", "/projects", { token: hana, org })).status, 403);
  const rhea = tokenOf(IDS.users.recruiter);
  assert.equal((await call("GET", "/projects", { token: rhea, org })).status, 403);
  const mira = tokenOf(IDS.users.mfa); // member of Apollo only
  const mine = (await call("GET", "/projects", { token: mira, org })).json.map((p: { id: string }) => p.id);
  assert.deepEqual(mine, [PROJECT_IDS.apollo]);
  assert.equal((await call("GET", `/projects/${PROJECT_IDS.beacon}/tasks`, { token: mira, org })).status, 404);
  const cases: Array<[string, string, unknown, number]> = [
    ["POST", "/projects", { name: "  " }, 400],
    ["POST", "/tasks", { projectId: PROJECT_IDS.apollo, title: "" }, 400],
    ["POST", "/tasks", { projectId: PROJECT_IDS.apollo, title: "x", status: "nope" }, 400],
    ["POST", "/tasks", { projectId: PROJECT_IDS.beacon, title: "x" }, 404],
  ];
  for (const [m, p, body, status] of cases) assert.equal((await call(m, p, { token: mira, org, body })).status, status, `${m} ${p} ${JSON.stringify(body)}`);
});

test("task mutations write activity and reach the project's room", async () => {
  const inRoom = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: ada() }, reconnection: false });
  open.push(inRoom);
  await once(inRoom, "connect");
  inRoom.emit("join-project", PROJECT_IDS.apollo);
  await new Promise((r) => setTimeout(r, 50));
  const got = once<{ projectId: string; taskId: string }>(inRoom, "task.created");
  const created = await call("POST", "/tasks", { token: ada(), org, body: { projectId: PROJECT_IDS.apollo, title: "  Fresh  " } });
  assert.equal(created.json.title, "Fresh");
  assert.deepEqual(await got, { projectId: PROJECT_IDS.apollo, taskId: created.json.id });
  const done = once<{ projectId: string }>(inRoom, "task.completed");
  await call("PATCH", `/tasks/${created.json.id}`, { token: ada(), org, body: { status: "done" } });
  assert.equal((await done).projectId, PROJECT_IDS.apollo);
  const act = (await call("GET", `/projects/${PROJECT_IDS.apollo}/activity`, { token: ada(), org })).json.items.map((a: { action: string }) => a.action);
  assert.deepEqual(act.slice(0, 2).sort(), ["task.completed", "task.created"]);
});

test("dependency lists and a refused move", async () => {
  const tasks = (await call("GET", `/projects/${PROJECT_IDS.apollo}/tasks`, { token: ada(), org })).json as Array<{ id: string; title: string }>;
  const signUp = tasks.find((t) => t.title === "Sign-up screen")!;
  const deps = (await call("GET", `/tasks/${signUp.id}/dependencies`, { token: ada(), org })).json;
  assert.equal(deps.dependencies[0].dependsOnTask.title, "Wireframes");
  assert.equal(deps.blockedBy[0].task.title, "Email verification");
  await call("POST", "/__control/projects/fail-task-patch", { body: { taskIds: [signUp.id] } });
  assert.equal((await call("PATCH", `/tasks/${signUp.id}`, { token: ada(), org, body: { status: "todo" } })).status, 409);
  assert.equal((await call("PATCH", `/tasks/${signUp.id}`, { token: ada(), org, body: { status: "todo" } })).status, 200);
});

test("discussions page from the newest; only the author changes a comment; approvals need the manage right", async () => {
  const page1 = (await call("GET", `/projects/${PROJECT_IDS.apollo}/comments`, { token: ada(), org })).json;
  assert.deepEqual([page1.items[0].content, page1.items.at(-1).content, page1.nextCursor], ["Update 6", "Update 25", "20"]);
  const page2 = (await call("GET", `/projects/${PROJECT_IDS.apollo}/comments?cursor=20`, { token: ada(), org })).json;
  assert.deepEqual([page2.items[0].content, page2.nextCursor], ["Update 1", null]);
  const milos = page1.items.find((c: { content: string }) => c.content === "Update 24");
  assert.equal((await call("PATCH", `/project-comments/${milos.id}`, { token: ada(), org, body: { content: "x" } })).status, 403);
  assert.equal((await call("PATCH", `/project-comments/${milos.id}`, { token: tokenOf(IDS.users.member), org, body: { content: "x" } })).status, 200);
  const [pending] = (await call("GET", `/approvals?projectId=${PROJECT_IDS.apollo}&status=pending`, { token: ada(), org })).json;
  assert.equal((await call("PATCH", `/approvals/${pending.id}`, { token: ada(), org, body: { status: "approved" } })).json.status, "approved");
  assert.equal((await call("PATCH", `/approvals/${pending.id}`, { token: ada(), org, body: { status: "rejected" } })).status, 400);
});

test("time entries: written for oneself on a task of one's project, read back in the week", async () => {
  const tasks = (await call("GET", `/projects/${PROJECT_IDS.apollo}/tasks`, { token: ada(), org })).json as Array<{ id: string; title: string }>;
  const made = await call("POST", "/time-entries", { token: ada(), org, body: { minutes: 30, billable: true, taskId: tasks[0]!.id, label: " Review " } });
  assert.equal(made.status, 201);
  assert.deepEqual([made.json.minutes, made.json.billable, made.json.task, made.json.label], [30, true, { title: tasks[0]!.title }, "Review"]);
  const changed = await call("PATCH", `/time-entries/${made.json.id}`, { token: ada(), org, body: { minutes: 45, taskId: null } });
  assert.deepEqual([changed.json.minutes, changed.json.task], [45, null]);
  // The list counts days on the organisation's calendar, which is not UTC's for part of every day.
  const day = (offset: number) => new Date(Date.now() + offset * 86_400_000).toISOString().slice(0, 10);
  const listed = (await call("GET", `/time-entries?from=${day(-1)}&to=${day(1)}`, { token: ada(), org })).json as Array<{
    id: string;
    durationMinutes: number;
  }>;
  assert.equal(listed.find((e) => e.id === made.json.id)?.durationMinutes, 45);
  const beacon = (await call("GET", `/projects/${PROJECT_IDS.beacon}/tasks`, { token: ada(), org })).json as Array<{ id: string }>;
  const mira = tokenOf(IDS.users.mfa);
  const cases: Array<[string, string, unknown, number]> = [
    ["POST", "/time-entries", { minutes: 0 }, 400],
    ["POST", "/time-entries", { billable: true }, 400],
    ["POST", "/time-entries", { minutes: 10, taskId: beacon[0]!.id }, 404], // not her project
    ["PATCH", `/time-entries/${made.json.id}`, { minutes: 5 }, 404], // not her entry
  ];
  for (const [m, p, body, status] of cases) assert.equal((await call(m, p, { token: mira, org, body })).status, status, `${m} ${p} ${JSON.stringify(body)}`);
});

test("the organisation's files without a resource: every readable one, pending uploads included, none of another organisation", async () => {
  const put = async (name: string, extra: Record<string, unknown>) =>
    (await call("POST", "/__control/files", { body: { name, content: name, organisationId: org, userId: IDS.users.admin, ...extra } })).json.id as string;
  const ids = {
    loose: await put("loose.txt", {}),
    channel: await put("chat.txt", { resourceType: "channel", resourceId: "c1" }),
    pending: await put("half.txt", { status: "pending" }),
    other: await put("elsewhere.txt", { organisationId: IDS.orgSecond }),
  };
  const listed = (await call("GET", "/files", { token: ada(), org })).json as Array<{ id: string; status: string; resourceType: string | null }>;
  const byId = new Map(listed.map((f) => [f.id, f]));
  assert.equal(byId.get(ids.channel)?.resourceType, "channel");
  assert.equal(byId.get(ids.pending)?.status, "pending");
  assert.ok(byId.has(ids.loose));
  assert.ok(!byId.has(ids.other));
});
