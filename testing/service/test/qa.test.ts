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
const as = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const U = IDS.users;
const base = (p: string) => `/projects/${p}/qa`;
type Bug = { id: string; bugKey: string; title: string; status: string; visibility: string; priority: string };
const bugs = async (userId: string, p: string): Promise<Bug[]> => (await call("GET", `${base(p)}/bugs?limit=200`, { token: as(userId), org })).json.items;
const byTitle = async (p: string, title: string) => (await bugs(U.admin, p)).find((b) => b.title === title)!;

test("the workflow is enforced: roles, the reporter actor, and external callers", async () => {
  const resolved = await byTitle(PROJECT_IDS.apollo, "Sign-up form loses input on back"); // reported by Milo
  const triaged = await byTitle(PROJECT_IDS.apollo, "Password reset mail arrives twice");
  const shared = await byTitle(PROJECT_IDS.client, "Invoice PDF totals off by one cent");
  const cases: Array<[string, string, string, string, number]> = [
    ["developer without the role on a lead-only step", U.member, triaged.id, "assigned", 403],
    ["reporter reopens without the role", U.member, resolved.id, "reopened", 200],
    ["a step the workflow lacks", U.admin, triaged.id, "closed", 403],
    ["lead on a lead step", U.admin, triaged.id, "assigned", 200],
  ];
  for (const [what, user, bugId, status, code] of cases) {
    const res = await call("POST", `${base(PROJECT_IDS.apollo)}/bugs/${bugId}/status`, { token: as(user), org, body: { status } });
    assert.equal(res.status, code, what);
  }
  const ext = await call("POST", `${base(PROJECT_IDS.client)}/bugs/${shared.id}/status`, { token: as(U.external), org, body: { status: "fix_ready" } });
  assert.equal(ext.status, 403);
});

test("external callers see only client-visible bugs, comments and their outside status", async () => {
  const list = await bugs(U.external, PROJECT_IDS.client);
  assert.deepEqual(
    list.map((b) => b.title),
    ["Invoice PDF totals off by one cent"],
  );
  assert.equal(list[0]!.status, "in_progress");
  const internal = await byTitle(PROJECT_IDS.client, "Internal: refactor billing cache");
  assert.equal((await call("GET", `${base(PROJECT_IDS.client)}/bugs/${internal.id}`, { token: as(U.external), org })).status, 404);
  const comments = (await call("GET", `${base(PROJECT_IDS.client)}/bugs/${list[0]!.id}/comments`, { token: as(U.external), org })).json.items;
  assert.deepEqual(
    comments.map((c: { content: string }) => c.content),
    ["We are on it."],
  );
  // Whatever they ask for, their own comments are client-visible.
  const posted = await call("POST", `${base(PROJECT_IDS.client)}/bugs/${list[0]!.id}/comments`, {
    token: as(U.external),
    org,
    body: { content: "Thanks", visibility: "internal" },
  });
  assert.equal(posted.json.visibility, "client_visible");
  const access = (await call("GET", base(PROJECT_IDS.client), { token: as(U.external), org })).json;
  assert.deepEqual([access.enabled, access.external, access.capability], [true, true, "EXTERNAL_CLIENT"]);
});

test("module switch, security sharing, soft delete and keys", async () => {
  const large = PROJECT_IDS.large;
  assert.equal((await call("GET", `${base(large)}/bugs`, { token: as(U.admin), org })).status, 403);
  assert.equal((await call("PATCH", `${base(large)}/settings`, { token: as(U.admin), org, body: { enabled: true } })).json.enabled, true);
  const created = await call("POST", `${base(large)}/bugs`, { token: as(U.admin), org, body: { title: "Cutover stalls" } });
  assert.equal(created.json.bugKey, "ATLAS-1");
  const sec = await byTitle(PROJECT_IDS.apollo, "Session token visible in logs");
  const share = (body: object) => call("PATCH", `${base(PROJECT_IDS.apollo)}/bugs/${sec.id}`, { token: as(U.admin), org, body });
  assert.equal((await share({ visibility: "client_visible" })).status, 400);
  assert.equal((await share({ visibility: "client_visible", confirmSecurityShare: true })).json.visibility, "client_visible");
  assert.equal((await call("DELETE", `${base(PROJECT_IDS.apollo)}/bugs/${sec.id}`, { token: as(U.member), org })).status, 403);
  assert.equal((await call("DELETE", `${base(PROJECT_IDS.apollo)}/bugs/${sec.id}`, { token: as(U.admin), org })).status, 204);
  assert.equal(
    (await bugs(U.admin, PROJECT_IDS.apollo)).some((b) => b.id === sec.id),
    false,
  );
});

test("bulk answers per bug; duplicates by word overlap; changes reach the project's room", async () => {
  const inRoom = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: as(U.admin) }, reconnection: false });
  open.push(inRoom);
  await once(inRoom, "connect");
  inRoom.emit("join-project", PROJECT_IDS.beacon);
  await new Promise((r) => setTimeout(r, 50));
  const [a, b] = await bugs(U.admin, PROJECT_IDS.beacon);
  await call("POST", "/__control/qa/fail-bulk", { body: { bugIds: [b!.id] } });
  const got = once<{ projectId: string; bugId: string }>(inRoom, "qa.bug.updated");
  const res = await call("POST", `${base(PROJECT_IDS.beacon)}/bulk`, {
    token: as(U.admin),
    org,
    body: { bugIds: [a!.id, b!.id], action: "priority", value: "urgent" },
  });
  assert.deepEqual(
    res.json.results.map((r: { ok: boolean }) => r.ok),
    [true, false],
  );
  assert.deepEqual(await got, { projectId: PROJECT_IDS.beacon, bugId: a!.id });
  const dup = await call("POST", `${base(PROJECT_IDS.apollo)}/bugs/duplicates`, { token: as(U.admin), org, body: { title: "Login button unresponsive" } });
  assert.equal(dup.json.items[0].bugKey, "CORE-1");
  assert.ok(dup.json.items[0].score > 0 && dup.json.items[0].score <= 1);
});
