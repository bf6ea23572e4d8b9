import { after, before, beforeEach, test } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { BOARD_IDS } from "../src/whiteboard-seed.ts";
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
const U = IDS.users;
const tok = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const as = (userId: string) => (method: string, path: string, body?: unknown) => call(method, path, { token: tok(userId), org, body });
const ada = as(U.admin);
const B = BOARD_IDS.launch;

async function socketIn(userId: string, canvasId = B) {
  const s = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: tok(userId) }, reconnection: false });
  open.push(s);
  await once(s, "connect");
  s.emit("join-canvas", canvasId);
  // The join is answered by nothing: wait until the double lists the room.
  for (let i = 0; i < 50; i++) {
    const clients = (await call("GET", "/__control/realtime/clients")).json as Array<{ id: string; rooms: string[] }>;
    if (clients.find((c) => c.id === s.id)?.rooms.includes("canvas:" + canvasId)) return s;
    await new Promise((r) => setTimeout(r, 20));
  }
  return s;
}

test("board roles decide who may send batches; a batch merges field by field and answers the next seq", async () => {
  const cases: Array<[string, string, number]> = [
    ["owner", U.admin, 200],
    ["editor collaborator", U.member, 200],
    ["viewer collaborator", U.mfa, 403],
    ["no canvas permission", U.hr, 403],
  ];
  for (const [what, uid, status] of cases) assert.equal((await as(uid)("POST", `/canvases/${B}/objects/batch`, { create: [] })).status, status, what);
  const before = (await ada("GET", `/canvases/${B}`)).json;
  const sticky = before.objects[0];
  const answer = await ada("POST", `/canvases/${B}/objects/batch`, {
    create: [{ id: "n1", type: "SHAPE", x: 1, y: 2, width: 60, height: 48, style: { fill: "#fff" }, metadata: {}, version: 99, createdBy: "someone" }],
    update: [
      { id: sticky.id, x: 500, style: { stickyColor: "pink" } },
      { id: "missing", x: 1 },
    ],
    delete: [],
  });
  assert.equal(answer.json.seq, before.objectVersion + 1);
  const now = (await ada("GET", `/canvases/${B}`)).json;
  const s = now.objects.find((o: { id: string }) => o.id === sticky.id);
  assert.deepEqual([s.x, s.y, s.style, s.metadata.text, s.version], [500, sticky.y, { stickyColor: "pink" }, "Pick launch date", 2]);
  const n = now.objects.find((o: { id: string }) => o.id === "n1");
  assert.deepEqual([n.version, n.createdBy, n.canvasId], [1, U.admin, B]);
  assert.equal(
    now.objects.some((o: { id: string }) => o.id === "missing"),
    false,
  );
});

test("private boards are hidden from others; list scopes and search", async () => {
  assert.equal((await ada("GET", `/canvases/${BOARD_IDS.milo}`)).status, 404);
  const names = async (q: string) => ((await ada("GET", "/canvases" + q)).json as Array<{ name: string }>).map((b) => b.name).sort();
  assert.deepEqual(await names("?scope=recent"), ["Product Launch Plan"]);
  assert.deepEqual(await names("?scope=archived"), ["Old roadmap"]);
  assert.deepEqual(await names("?scope=recent&search=zzz"), []);
  const shared = ((await as(U.member)("GET", "/canvases?scope=shared")).json as Array<{ name: string; role: string }>).map((b) => [b.name, b.role]);
  assert.deepEqual(shared, [["Product Launch Plan", "editor"]]);
  const made = (await ada("POST", "/canvases/from-template/flowchart", { name: "Flow" })).json;
  const line = made.objects.find((o: { type: string }) => o.type === "CONNECTOR");
  const ids = made.objects.map((o: { id: string }) => o.id);
  assert.ok(ids.includes(line.metadata.startObjectId) && ids.includes(line.metadata.endObjectId), "template lines follow the new ids");
});

test("sharing: editors set visibility and add collaborators, viewers may not; a collaborator sees a private board", async () => {
  const cases: Array<[string, string, unknown, number]> = [
    ["viewer adds", U.mfa, { userId: U.hr, role: "viewer" }, 403],
    ["unknown person", U.admin, { userId: "nobody", role: "viewer" }, 400],
    ["bad role", U.admin, { userId: U.hr, role: "owner" }, 400],
    ["editor adds", U.member, { userId: U.hr, role: "commenter" }, 201],
  ];
  for (const [what, uid, body, status] of cases) assert.equal((await as(uid)("POST", `/canvases/${B}/collaborators`, body)).status, status, what);
  assert.equal((await as(U.mfa)("PATCH", `/canvases/${B}`, { visibility: "private" })).status, 403);
  const again = await ada("POST", `/canvases/${B}/collaborators`, { userId: U.hr, role: "viewer" });
  assert.deepEqual(
    again.json.filter((c: { userId: string }) => c.userId === U.hr).map((c: { role: string }) => c.role),
    ["viewer"],
    "a second add changes the role",
  );
  assert.equal(
    (await ada("POST", `/canvases/${BOARD_IDS.milo}/collaborators`, { userId: U.admin, role: "editor" })).status,
    404,
    "no sharing a board one cannot see",
  );
  assert.equal((await as(U.member)("POST", `/canvases/${BOARD_IDS.milo}/collaborators`, { userId: U.admin, role: "viewer" })).status, 201);
  assert.equal((await ada("GET", `/canvases/${BOARD_IDS.milo}`)).json.role, "viewer");
});

test("the board room: changes reach every socket of the room, cursors carry the socket's user, viewers are told of joins", async () => {
  const milo = await socketIn(U.member);
  const mira = await socketIn(U.mfa);
  const joined = once<{ userId: string }>(milo, "canvas.user.joined");
  const adaSock = await socketIn(U.admin);
  assert.equal((await joined).userId, U.admin);
  const cursor = once<{ userId: string; payload: { x: number } }>(mira, "canvas.op");
  adaSock.emit("canvas.op", { canvasId: B, kind: "cursor", userId: U.mfa, payload: { x: 5, y: 6, name: "Ada", color: "#e11d48" } });
  const got = await cursor;
  assert.deepEqual([got.userId, got.payload.x], [U.admin, 5]);
  const own = once<{ actorId: string; seq: number; created: unknown[] }>(adaSock, "canvas.objects.changed");
  const other = once<{ actorId: string }>(mira, "canvas.objects.changed");
  const ans = await ada("POST", `/canvases/${B}/objects/batch`, { create: [{ id: "z", type: "TEXT" }] });
  const ev = await own;
  assert.deepEqual([ev.actorId, ev.seq, ev.created.length], [U.admin, ans.json.seq, 1]);
  assert.equal((await other).actorId, U.admin);
  // An outsider's join is refused: no events reach it.
  const otto = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: tok(U.outsider) }, reconnection: false });
  open.push(otto);
  await once(otto, "connect");
  otto.emit("join-canvas", B);
  await new Promise((r) => setTimeout(r, 50));
  const clients = (await call("GET", "/__control/realtime/clients")).json as Array<{ userId: string; rooms: string[] }>;
  assert.equal(clients.find((c) => c.userId === U.outsider)?.rooms.includes("canvas:" + B), false);
});

test("versions: a manual snapshot restores the board and tells the room", async () => {
  const v = (await ada("POST", `/canvases/${B}/versions`, { label: "Manual snapshot" })).json;
  await ada("POST", `/canvases/${B}/objects/batch`, { create: [{ id: "later", type: "TEXT" }] });
  const milo = await socketIn(U.member);
  const told = once<{ actorId: string; objects: Array<{ id: string }> }>(milo, "canvas.version.restored");
  const back = await ada("POST", `/canvases/${B}/versions/${v.version}/restore`);
  assert.equal(
    back.json.objects.some((o: { id: string }) => o.id === "later"),
    false,
  );
  const ev = await told;
  assert.deepEqual([ev.actorId, ev.objects.length], [U.admin, back.json.objects.length]);
  assert.equal((await as(U.mfa)("POST", `/canvases/${B}/versions/${v.version}/restore`)).status, 403);
});

test("AI: generate makes shapes joined by elbow connectors under the configured actor; risks name risky objects", async () => {
  const milo = await socketIn(U.member);
  for (const [actor, expected] of [
    ["user", U.admin],
    ["system", "system"],
  ] as const) {
    await call("POST", "/__control/canvases/ai-actor", { body: { actor } });
    const ev = once<{ actorId: string; created: Array<{ type: string; style: { routing?: string } }> }>(milo, "canvas.objects.changed");
    const gen = await ada("POST", `/canvases/${B}/ai/generate`, { prompt: "flow: client, gateway, db", kind: "flowchart" });
    assert.equal(gen.json.created.length, 5);
    const got = await ev;
    assert.equal(got.actorId, expected);
    assert.deepEqual(
      got.created.filter((o) => o.type === "CONNECTOR").map((o) => o.style.routing),
      ["elbow", "elbow"],
    );
  }
  await ada("POST", `/canvases/${B}/objects/batch`, { create: [{ id: "r", type: "STICKY", metadata: { text: "Vendor is a blocker" } }] });
  const risks = (await ada("POST", `/canvases/${B}/ai/risks`)).json;
  assert.deepEqual(
    risks.risks.map((x: { objectId: string }) => x.objectId),
    ["r"],
  );
});
