import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { SOCIAL_ORG, SOCIAL_USERS } from "../src/social/seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const org = SOCIAL_ORG;
const DAY = 86_400_000;
const as = async (who: keyof typeof SOCIAL_USERS) => {
  const token = await accessToken(d, call, SOCIAL_USERS[who].email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};
const control = (body: unknown) => call("POST", "/__control/social-engage", { body });

test("the calendar returns the posts whose time lies in [from, to) and applies its filters", async () => {
  const sofia = await as("manager");
  const made = await sofia("POST", "/social/posts", { title: "Edge", caption: "x", scheduledAt: "2031-03-09T00:00:00.000Z" });
  assert.equal(made.status, 201);
  const ask = async (query: string) => (await sofia("GET", `/social/calendar?${query}`)).json.map((p: any) => p.title);
  const cases: Array<[string, string, boolean]> = [
    ["from its own instant", "from=2031-03-09T00:00:00.000Z&to=2031-03-10T00:00:00.000Z", true],
    ["to its own instant (exclusive)", "from=2031-03-08T00:00:00.000Z&to=2031-03-09T00:00:00.000Z", false],
    ["another status", "from=2031-03-01T00:00:00.000Z&to=2031-04-01T00:00:00.000Z&status=scheduled", false],
    ["its status", "from=2031-03-01T00:00:00.000Z&to=2031-04-01T00:00:00.000Z&status=draft", true],
  ];
  for (const [name, query, found] of cases) assert.equal((await ask(query)).includes("Edge"), found, name);
  assert.equal((await sofia("GET", "/social/calendar?from=soon&to=later")).status, 400);
});

test("450 generated posts page through three cursors of 200, every status present, published ones with windows", async () => {
  const sofia = await as("manager");
  const before = (await sofia("GET", "/social/posts?take=200")).json.length;
  const out = (await control({ generatePosts: 450 })).json;
  assert.equal(out.posts, before + 450);
  const pages: number[] = [];
  const seen = new Set<string>();
  let cursor = "";
  for (;;) {
    const page = (await sofia("GET", `/social/posts?take=200${cursor ? `&cursor=${cursor}` : ""}`)).json;
    pages.push(page.length);
    for (const p of page) seen.add(p.id);
    if (page.length < 200) break;
    cursor = page[page.length - 1].id;
  }
  assert.deepEqual(pages, [200, 200, before + 50]);
  assert.equal(seen.size, before + 450);
  const published = (await sofia("GET", "/social/posts?take=200&status=published")).json.find((p: any) => p.id.startsWith("gen-"));
  const target = published.targets.find((t: any) => t.status === "published");
  const series = (await sofia("GET", `/social/analytics/series?targetId=${target.id}&metric=likes`)).json;
  assert.ok(series.length > 0 && series.every((w: any) => w.targetId === target.id && w.metric === "likes"));
});

test("analytics totals are the sums of the stored windows since from", async () => {
  const sofia = await as("manager");
  const from = new Date(Date.now() - 14 * DAY).toISOString();
  const series = (await sofia("GET", `/social/analytics/series?from=${from}`)).json;
  assert.ok(series.every((w: any) => Date.parse(w.windowEnd) >= Date.parse(from)));
  const summary = (await sofia("GET", `/social/analytics/summary?from=${from}`)).json;
  for (const metric of ["reach", "followers"]) {
    const byHand = new Map<string, number>();
    for (const w of series) if (w.metric === metric) byHand.set(w.provider, (byHand.get(w.provider) ?? 0) + w.value);
    const told = new Map(summary.metrics.filter((x: any) => x.metric === metric).map((x: any) => [x.provider, x._sum.value]));
    assert.deepEqual(told, byHand, metric);
  }
  // Followers reach back 120 days.
  const followers = (await sofia("GET", "/social/analytics/series?metric=followers")).json;
  assert.ok(Date.parse(followers[0].windowEnd) <= Date.now() - 119 * DAY);
  const edda = await as("editor");
  assert.equal((await edda("GET", "/social/analytics/summary")).status, 403);
  assert.equal((await sofia("GET", "/social/analytics/series?from=yesterday")).status, 400);
});

test("the inbox: a reply adds an outbound message, assignment moves open ↔ assigned, status takes only known values", async () => {
  const sofia = await as("manager");
  const list = (await sofia("GET", "/social/inbox/conversations")).json;
  const pricing = list.find((c: any) => c.subject === "Question about pricing");
  const full = (await sofia("GET", `/social/inbox/conversations/${pricing.id}`)).json;
  assert.match(full.messages[0].body, /<b>nonprofits<\/b>/, "the network's text is kept as it came");

  const replied = await sofia("POST", `/social/inbox/conversations/${pricing.id}/reply`, { body: "  Yes, 30% off.  " });
  assert.equal(replied.status, 200);
  const last = replied.json.messages.at(-1);
  assert.deepEqual([last.direction, last.authorName, last.body], ["outbound", "Sofia Reyes", "Yes, 30% off."]);
  assert.equal(replied.json.lastMessageAt, last.sentAt);
  for (const [bodyText, want] of [
    ["   ", 400],
    ["x".repeat(2001), 400],
    ["x".repeat(2000), 200],
  ] as const)
    assert.equal((await sofia("POST", `/social/inbox/conversations/${pricing.id}/reply`, { body: bodyText })).status, want, `${bodyText.length} characters`);

  const steps: Array<[string, unknown, number, string | undefined]> = [
    ["assign", { assigneeId: SOCIAL_USERS.editor.id }, 200, "assigned"],
    ["assign", { assigneeId: null }, 200, "open"],
    ["assign", { assigneeId: "someone-else" }, 400, undefined],
    ["status", { status: "resolved" }, 200, "resolved"],
    ["status", { status: "closed" }, 400, undefined],
    // Assigning a resolved conversation keeps it resolved.
    ["assign", { assigneeId: SOCIAL_USERS.manager.id }, 200, "resolved"],
  ];
  for (const [path, b, code, status] of steps) {
    const r = await sofia("POST", `/social/inbox/conversations/${pricing.id}/${path}`, b);
    assert.equal(r.status, code, `${path} ${JSON.stringify(b)}`);
    if (status) assert.equal(r.json.status, status, `${path} ${JSON.stringify(b)}`);
  }
  const edda = await as("editor");
  assert.equal((await edda("POST", `/social/inbox/conversations/${pricing.id}/reply`, { body: "hi" })).status, 403);
});

test("brand watches: sync finds three X mentions once, paused watches do not sync, delete takes their mentions", async () => {
  const sofia = await as("manager");
  const made = await sofia("POST", "/social/brand/watches", { query: "Corvanta" });
  assert.equal(made.status, 201);
  const id = made.json.id;
  assert.equal((await sofia("POST", "/social/brand/watches", { query: "corvanta" })).status, 409);
  const sync = async () => (await sofia("POST", `/social/brand/watches/${id}/sync`)).json.newMentions;
  assert.equal(await sync(), 3);
  assert.equal(await sync(), 0);
  const mine = (await sofia("GET", `/social/brand/mentions?watchId=${id}`)).json;
  assert.deepEqual([...new Set(mine.map((x: any) => [x.provider, x.watch.query].join()))], ["x,Corvanta"]);
  assert.equal((await sofia("GET", `/social/brand/mentions?provider=facebook`)).json.length, 0);
  assert.equal((await sofia("GET", "/social/brand/watches")).json.find((w: any) => w.id === id)._count.mentions, 3);

  assert.equal((await sofia("PATCH", `/social/brand/watches/${id}`, { status: "paused" })).json.status, "paused");
  assert.equal((await sofia("POST", `/social/brand/watches/${id}/sync`)).status, 409);
  assert.deepEqual(
    (({ watches, activeWatches, totalMentions }) => [watches, activeWatches, totalMentions])((await sofia("GET", "/social/brand/summary")).json),
    [2, 1, 6],
  );
  assert.equal((await sofia("DELETE", `/social/brand/watches/${id}`)).status, 204);
  assert.equal((await sofia("GET", "/social/brand/summary")).json.totalMentions, 3);

  await control({ noMentionSearch: true });
  assert.deepEqual((await sofia("GET", "/social/brand/summary")).json.supportedProviders, []);
  const other = (await sofia("POST", "/social/brand/watches", { query: "Planner" })).json.id;
  assert.equal((await sofia("POST", `/social/brand/watches/${other}/sync`)).json.newMentions, 0);
  const edda = await as("editor");
  assert.equal((await edda("GET", "/social/brand/watches")).status, 403);
});
