// GET /search over every store that holds searchable records: what each user finds, and the
// type, author and workspace filters.
import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { PROJECT_IDS } from "../src/projects-seed.ts";
import { MESSAGE_HITS } from "../src/routes/messages.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const search = async (email: string, query: string) => {
  const token = await accessToken(d, call, email);
  const res = await call("GET", "/search?" + query, { token, org: d.seed.ids.orgMain });
  assert.equal(res.status, 200, res.text);
  return res.json.results as Array<{ id: string; resourceType: string; title?: string; content?: string; createdAt?: string; metadata?: any }>;
};
const pairs = (rs: Array<{ resourceType: string; title?: string }>) => rs.map((r) => `${r.resourceType}:${r.title ?? ""}`);

test("each kind of record is found by its own words, for the users who may see it", async () => {
  const cases: Array<[who: string, query: string, present: string[], absent: string[]]> = [
    ["ada@corvanta.test", "q=apollo", ["project:Apollo Launch"], []],
    ["ada@corvanta.test", "q=onboarding%20flow", ["project:Apollo Launch"], []],
    ["ada@corvanta.test", "q=atlas", ["project:Atlas Migration"], []],
    // Milo is no member of Atlas Migration.
    ["milo@corvanta.test", "q=atlas", [], ["project:Atlas Migration"]],
    ["ada@corvanta.test", "q=standup", ["meeting:Team standup"], []],
    ["ada@corvanta.test", "q=welcome", ["file:welcome.txt"], []],
    // By its text, and shared with Ada by Milo.
    ["ada@corvanta.test", "q=milo%20shared", ["file:milo-notes.txt"], []],
    // Ada's own file is not shared with Hana.
    ["hana@corvanta.test", "q=welcome", [], ["file:welcome.txt"]],
    ["eli@corvanta.test", "q=apollo", [], ["project:Apollo Launch"]],
    ["eli@corvanta.test", "q=portal", ["project:Client Portal"], []],
  ];
  for (const [who, query, present, absent] of cases) {
    const got = pairs(await search(who, query));
    for (const p of present) assert.ok(got.includes(p), `${who} ${query}: ${p} in ${got.join(", ")}`);
    for (const p of absent) assert.ok(!got.includes(p), `${who} ${query}: ${p} not in ${got.join(", ")}`);
  }
});

test("a task names its project, so the app can open it there", async () => {
  const tasks = (await search("ada@corvanta.test", "q=&type=task")).filter((r) => r.metadata?.projectId === PROJECT_IDS.apollo);
  assert.ok(tasks.length > 0);
  const one = tasks[0]!;
  const found = await search("ada@corvanta.test", "q=" + encodeURIComponent(one.title!) + "&type=task");
  assert.ok(found.some((r) => r.id === one.id && r.metadata.projectId === PROJECT_IDS.apollo && r.metadata.projectName === "Apollo Launch"));
});

test("messages: the newest hits with their channel, the author and type filters", async () => {
  const all = await search("ada@corvanta.test", "q=stand-up");
  const messages = all.filter((r) => r.resourceType === "message");
  assert.equal(messages.length, MESSAGE_HITS > 38 ? 38 : MESSAGE_HITS, "every eighth of the 300 seeded lines");
  for (const m of messages) {
    assert.match(m.content!, /stand-up/);
    assert.equal(m.title, undefined, "named by its text");
    assert.equal(m.metadata.channelId, d.seed.ids.channelGeneral);
  }
  const times = messages.map((m) => m.createdAt!);
  assert.deepEqual(times, [...times].sort().reverse(), "newest first");

  const typed = await search("ada@corvanta.test", "q=stand-up&type=message");
  assert.deepEqual(new Set(typed.map((r) => r.resourceType)), new Set(["message"]));
  // Every stand-up line was Ada's; the release notes were Milo's.
  const milo = d.seed.ids.users.member;
  assert.deepEqual(await search("ada@corvanta.test", `q=stand-up&authorId=${milo}`), []);
  const byMilo = await search("ada@corvanta.test", `q=release%20notes&type=message&authorId=${milo}`);
  assert.ok(byMilo.length > 0);
  assert.ok(byMilo.every((m) => m.metadata.authorId === milo));
  // Another workspace holds none of them.
  assert.deepEqual(await search("ada@corvanta.test", `q=stand-up&type=message&workspaceId=${d.seed.ids.workspaceSecond}`), []);
});

test("a deleted message is not found", async () => {
  const ada = await accessToken(d, call, "ada@corvanta.test");
  const org = d.seed.ids.orgMain;
  const sent = await call("POST", "/messages", { token: ada, org, body: { channelId: d.seed.ids.channelGeneral, content: "zebra crossing plan" } });
  assert.equal(sent.status, 201, sent.text);
  assert.equal((await search("ada@corvanta.test", "q=zebra")).length, 1);
  assert.equal((await call("DELETE", `/messages/${sent.json.id}`, { token: ada, org })).status < 300, true);
  assert.deepEqual(await search("ada@corvanta.test", "q=zebra"), []);
});
