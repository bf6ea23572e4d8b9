import { test, before, after, beforeEach } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { SOCIAL_IDS, SOCIAL_ORG, SOCIAL_USERS } from "../src/social/seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(() => d.close());
beforeEach(() => d.ctx.reset());

const org = SOCIAL_ORG;
const A = SOCIAL_IDS.accounts;
const as = async (who: keyof typeof SOCIAL_USERS) => {
  const token = await accessToken(d, call, SOCIAL_USERS[who].email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};

test("a post walks the workflow; each step from a status that does not allow it is refused with 409", async () => {
  const sofia = await as("manager");
  const made = await sofia("POST", "/social/posts", { title: "Launch", caption: "Hello #launch #Launch #launch", accountIds: [A.fbMain, A.linkedin] });
  assert.equal(made.status, 201);
  const id = made.json.id;
  assert.deepEqual(made.json.versions[0].hashtags, ["launch", "Launch"]);
  assert.deepEqual(
    made.json.targets.map((t: any) => t.account.displayName),
    ["Northwind Labs", "Northwind Labs"],
  );
  const step = async (path: string, want: number, body?: unknown) => {
    const r = await sofia("POST", `/social/posts/${id}/${path}`, body);
    assert.equal(r.status, want, `${path}: ${r.text}`);
    return r.json;
  };
  await step("approve", 409);
  await step("publish", 409);
  const early = await sofia("POST", `/social/posts/${id}/schedule`, { scheduledAt: new Date(Date.now() + 86_400_000).toISOString(), timezone: "Asia/Kolkata" });
  assert.deepEqual([early.status, early.json.message], [409, "The post must be approved at its current version before it can be scheduled"]);
  assert.equal((await step("submit", 200)).status, "pending_approval");
  await step("submit", 409);
  assert.equal((await step("request-changes", 200, { note: "Shorter, please" })).status, "changes_requested");

  // An edit makes a new version and a draft again, which needs a fresh approval.
  const edited = await sofia("PATCH", `/social/posts/${id}`, { caption: "Shorter #launch" });
  assert.equal(edited.json.status, "draft");
  assert.equal(edited.json.currentVersion, 2);
  assert.equal(edited.json.versions[0].caption, "Shorter #launch");
  await step("submit", 200);
  const approved = await step("approve", 200);
  assert.equal(approved.status, "approved");
  assert.deepEqual(
    approved.approvals.map((a: any) => [a.status, a.version, a.comments.map((c: any) => c.body)]),
    [
      ["approved", 2, []],
      ["changes_requested", 1, ["Shorter, please"]],
    ],
  );
  await step("schedule", 400, { scheduledAt: "not a time" });
  const at = new Date(Date.now() + 3 * 86_400_000).toISOString();
  const scheduled = await step("schedule", 200, { scheduledAt: at, timezone: "Asia/Kolkata" });
  assert.deepEqual([scheduled.status, scheduled.scheduledAt, scheduled.timezone], ["scheduled", at, "Asia/Kolkata"]);
  assert.equal((await step("cancel", 200)).status, "cancelled");
  await step("cancel", 409);
  assert.equal((await sofia("PATCH", `/social/posts/${id}`, { caption: "again" })).status, 409, "a cancelled post stays as it was");
});

test("publishing goes target by target: the expired X account and a refused network fail alone", async () => {
  const sofia = await as("manager");
  const id = (await sofia("POST", "/social/posts", { caption: "Ship it #release", accountIds: [A.fbMain, A.fbCommunity, A.x] })).json.id;
  const checks = (await sofia("GET", `/social/posts/${id}/validate`)).json;
  assert.deepEqual(
    checks.map((c: any) => [c.provider, c.displayName, c.ok, c.errors]),
    [
      ["facebook", "Northwind Labs", true, []],
      ["facebook", "Northwind Community", true, []],
      ["x", "Northwind Labs", false, ["Access token expired — re-authenticate the account"]],
    ],
  );
  await sofia("POST", `/social/posts/${id}/submit`);
  await sofia("POST", `/social/posts/${id}/approve`);
  await call("POST", "/__control/social", { body: { publishFailures: [A.fbCommunity] } });
  const out = (await sofia("POST", `/social/posts/${id}/publish`)).json;
  assert.equal(out.status, "partially_failed");
  assert.deepEqual(
    out.targets.map((t: any) => [t.accountId, t.status, t.providerPostUrl?.startsWith("https://") ?? null]),
    [
      [A.fbMain, "published", true],
      [A.fbCommunity, "failed", null],
      [A.x, "failed", null],
    ],
  );
  // A retry publishes what failed and leaves the live target alone.
  await call("POST", "/__control/social", { body: { publishFailures: [] } });
  const again = (await sofia("POST", `/social/posts/${id}/publish`)).json;
  assert.equal(again.targets[0].providerPostUrl, out.targets[0].providerPostUrl);
  assert.deepEqual(
    again.targets.map((t: any) => t.status),
    ["published", "published", "failed"],
  );
});

test("a pending connection belongs to the member and organisation that started it and lapses after 15 minutes", async () => {
  const sofia = await as("manager");
  const ada = await accessToken(d, call, "ada@corvanta.test");
  const start = async () => {
    const r = await sofia("POST", "/social/accounts/facebook/connect", { client: "desktop" });
    assert.equal(r.status, 200, r.text);
    const consent = await fetch(r.json.url, { redirect: "manual" });
    const back = new URL(consent.headers.get("location")!);
    assert.equal(back.protocol + back.host + back.pathname, "corvanta:social/connect");
    assert.equal(back.searchParams.get("status"), "select");
    return back.searchParams.get("connect")!;
  };
  const token = await start();
  assert.deepEqual(
    (await sofia("GET", `/social/accounts/connect/${token}`)).json.accounts.map((a: any) => a.displayName),
    ["Northwind Events", "Northwind Careers"],
  );
  // The owner of the organisation is still someone else.
  assert.equal((await call("GET", `/social/accounts/connect/${token}`, { token: ada, org })).status, 404);
  assert.equal((await sofia("POST", `/social/accounts/connect/${token}/confirm`, { providerAccountIds: [] })).status, 400);
  assert.equal((await sofia("POST", `/social/accounts/connect/${token}/confirm`, { providerAccountIds: ["fb-page-9999"] })).status, 400);
  const linked = await sofia("POST", `/social/accounts/connect/${token}/confirm`, { providerAccountIds: ["fb-page-3002"] });
  assert.deepEqual(
    linked.json.map((a: any) => [a.displayName, a.status]),
    [["Northwind Careers", "active"]],
  );
  assert.equal((await sofia("GET", `/social/accounts/connect/${token}`)).status, 404, "a confirmed connection is used up");

  const late = await start();
  await call("POST", "/__control/social", { body: { agePending: { token: late, minutes: 16 } } });
  const expired = await sofia("GET", `/social/accounts/connect/${late}`);
  assert.deepEqual([expired.status, expired.json.code], [410, "invalid_state"]);
  const consent = await fetch(`${d.url}/social/oauth/consent?state=${late}`, { redirect: "manual" });
  assert.equal(consent.headers.get("location"), "corvanta://social/connect?status=error&reason=invalid_state");

  await call("POST", "/__control/social", { body: { connectError: "no_accounts" } });
  const refused = (await sofia("POST", "/social/accounts/linkedin/connect", {})).json.url;
  assert.equal((await fetch(refused, { redirect: "manual" })).headers.get("location"), "corvanta://social/connect?status=error&reason=no_accounts");
  assert.equal((await sofia("POST", "/social/accounts/youtube/connect", {})).status, 400, "a network without settings");
});

test("re-authenticating the expired X account renews it in place", async () => {
  const sofia = await as("manager");
  const url = (await sofia("POST", "/social/accounts/x/connect", { client: "desktop" })).json.url;
  const token = new URL((await fetch(url, { redirect: "manual" })).headers.get("location")!).searchParams.get("connect")!;
  await sofia("POST", `/social/accounts/connect/${token}/confirm`, { providerAccountIds: ["x-1001"] });
  const accounts = (await sofia("GET", "/social/accounts")).json;
  assert.equal(accounts.length, 5);
  assert.deepEqual(
    accounts.filter((a: any) => a.provider === "x").map((a: any) => [a.id, a.status]),
    [[A.x, "active"]],
  );
});

test("post lists page by cursor in the service's order", async () => {
  const sofia = await as("manager");
  for (let i = 0; i < 5; i++) await sofia("POST", "/social/posts", { title: `Extra ${i}`, caption: "x" });
  const all = (await sofia("GET", "/social/posts?take=200")).json.map((p: any) => p.id);
  assert.equal(all.length, 17);
  const seen: string[] = [];
  let cursor = "";
  for (;;) {
    const page = (await sofia("GET", `/social/posts?take=6${cursor ? `&cursor=${cursor}` : ""}`)).json;
    seen.push(...page.map((p: any) => p.id));
    if (page.length < 6) break;
    cursor = page[page.length - 1].id;
  }
  assert.deepEqual(seen, all);
  assert.equal((await sofia("GET", "/social/posts?cursor=nope")).status, 400);
  const drafts = (await sofia("GET", "/social/posts?status=draft")).json;
  assert.ok(drafts.length >= 6 && drafts.every((p: any) => p.status === "draft"));
});

test("each member's role decides what they may do", async () => {
  const post = SOCIAL_IDS.post(2); // pending approval
  const cases: Array<[keyof typeof SOCIAL_USERS, string, string, unknown, number]> = [
    ["poster", "GET", "/social/posts", undefined, 200],
    ["poster", "POST", `/social/posts/${post}/approve`, {}, 200],
    ["poster", "GET", "/social/overview", undefined, 403],
    ["poster", "GET", "/social/ideas", undefined, 403],
    ["editor", "POST", `/social/posts/${post}/approve`, {}, 403],
    ["editor", "POST", "/social/campaigns", { name: "Mine" }, 403],
    ["editor", "POST", "/social/accounts/facebook/connect", {}, 403],
    ["editor", "DELETE", `/social/media/${SOCIAL_IDS.media.team}`, undefined, 403],
    ["approver", "POST", `/social/posts/${post}/reject`, { note: "no" }, 200],
    ["approver", "POST", "/social/posts", { caption: "mine" }, 403],
    ["manager", "DELETE", `/social/media/${SOCIAL_IDS.media.team}`, undefined, 204],
  ];
  for (const [who, method, path, body, want] of cases) {
    d.ctx.reset({ keepSessions: true });
    const r = await (await as(who))(method, path, body);
    assert.equal(r.status, want, `${who} ${method} ${path}: ${r.text}`);
  }
  // Another organisation's member sees none of it.
  const milo = await accessToken(d, call, "milo@corvanta.test");
  assert.equal((await call("GET", `/social/posts/${post}`, { token: milo, org })).status, 403);
});

test("the library registers only the member's own finished uploads of images and videos", async () => {
  const sofia = await as("manager");
  const token = await accessToken(d, call, SOCIAL_USERS.manager.email);
  const upload = async (name: string, type: string) => {
    const form = new FormData();
    form.append("file", new Blob([Buffer.from("bytes of " + name)], { type }), name);
    form.append("resourceType", "social_media");
    form.append("resourceId", "library");
    const r = await fetch(`${d.url}/files/upload`, { method: "POST", headers: { authorization: `Bearer ${token}`, "x-organisation-id": org }, body: form });
    return (await r.json()).id as string;
  };
  const pic = await upload("new.png", "image/png");
  const doc = await upload("notes.txt", "text/plain");
  assert.equal((await sofia("POST", "/social/media", { fileId: pic, name: "new.png", mimeType: "image/png", size: 16 })).status, 201);
  assert.equal((await sofia("POST", "/social/media", { fileId: doc, name: "notes.txt", mimeType: "text/plain", size: 18 })).status, 400);
  const seeded = (await sofia("GET", "/social/media")).json.find((a: any) => a.id === SOCIAL_IDS.media.hero);
  assert.equal((await sofia("POST", "/social/media", { fileId: seeded.fileId, name: "again" })).status, 400, "someone else's file");
  const thumb = await call("GET", `/files/${seeded.fileId}/preview?type=thumbnail`, { token, org });
  assert.equal(thumb.headers.get("content-type"), "image/png");
  assert.deepEqual(
    (await sofia("GET", "/social/media?q=NEW")).json.map((a: any) => a.name),
    ["new.png"],
  );
});

test("the assistant answers deterministically, or says it is unavailable", async () => {
  const sofia = await as("manager");
  const caption = (await sofia("POST", "/social/posts/ai/assist", { kind: "caption", prompt: "Spring release", provider: "linkedin" })).json;
  assert.equal(caption.status, "ok");
  assert.match(caption.text, /^Spring release — .* on linkedin\./);
  const ideas = (await sofia("POST", "/social/posts/ai/assist", { kind: "ideas", prompt: "ideas" })).json.text.split("\n");
  assert.equal(ideas.filter((l: string) => /^\s*([-*]|\d+[.)])/.test(l)).length, 5);
  await call("POST", "/__control/social", { body: { aiUnavailable: true } });
  assert.equal((await sofia("POST", "/social/posts/ai/assist", { kind: "caption", prompt: "x" })).json.status, "unavailable");
});
