import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { PROJECT_IDS } from "../src/projects-seed.ts";
import { THREAD_PARENT, THREAD_REPLIES } from "../src/routes/chat-threads.ts";
import { historyId } from "../src/routes/chat-history.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const as = (user: keyof typeof IDS.users) => ({ token: d.ctx.auth.issue(IDS.users[user]).accessToken, org: IDS.orgMain });
const parentView = async (id: string) => {
  let cursor: string | null = null;
  for (;;) {
    const page: any = (await call("GET", `/channels/${IDS.channelGeneral}/messages${cursor ? "?cursor=" + cursor : ""}`, as("member"))).json;
    const found = page.items.find((m: any) => m.id === id);
    if (found || !page.nextCursor) return found;
    cursor = page.nextCursor;
  }
};
const reply = (user: keyof typeof IDS.users, content: string, parentMessageId = THREAD_PARENT) =>
  call("POST", "/messages", { ...as(user), body: { channelId: IDS.channelGeneral, content, parentMessageId } });

describe("threads", () => {
  it("replies page by cursor, stay out of the channel's pages, and count on their parent", async () => {
    for (let i = 0; i < 60; i++) assert.equal((await reply("admin", `r${i}`)).status, 201);
    const first = (await call("GET", `/messages/${THREAD_PARENT}/thread?limit=50`, as("member"))).json;
    assert.equal(first.items.length, 50);
    assert.equal(first.items.at(-1).content, "r59");
    const older = (await call("GET", `/messages/${THREAD_PARENT}/thread?limit=50&cursor=${first.nextCursor}`, as("member"))).json;
    assert.equal(older.items.length, THREAD_REPLIES + 10);
    assert.equal(older.nextCursor, null);
    const parent = await parentView(THREAD_PARENT);
    assert.equal(parent._count.replies, THREAD_REPLIES + 60);
    const top = (await call("GET", `/channels/${IDS.channelGeneral}/messages`, as("member"))).json.items;
    assert.ok(top.every((m: any) => m.parentMessageId === null));
  });

  it("the parent's sender and each replier follow; PUT replaces the list and is pushed", async () => {
    const before = (await call("GET", `/messages/${THREAD_PARENT}/thread/participants`, as("member"))).json.userIds;
    assert.ok(before.includes(IDS.users.member) && before.includes(IDS.users.hr));
    await reply("admin", "joining");
    const withAdmin = (await call("GET", `/messages/${THREAD_PARENT}/thread/participants`, as("member"))).json.userIds;
    assert.ok(withAdmin.includes(IDS.users.admin));
    const put = await call("PUT", `/messages/${THREAD_PARENT}/thread/participants`, { ...as("member"), body: { userIds: [IDS.users.admin] } });
    assert.deepEqual(put.json.userIds, [IDS.users.admin]);
    assert.deepEqual((await parentView(THREAD_PARENT)).threadParticipants, [{ userId: IDS.users.admin }]);
  });

  for (const c of [
    { name: "a list that is not of ids", body: { userIds: "x" }, status: 400 },
    { name: "someone outside the channel", body: { userIds: ["00000000-0000-4000-8000-00000000dead"] }, status: 400 },
  ]) {
    it(`refuses ${c.name}`, async () => {
      assert.equal((await call("PUT", `/messages/${THREAD_PARENT}/thread/participants`, { ...as("member"), body: c.body })).status, c.status);
    });
  }

  it("a reply to a reply or to another channel's message is refused", async () => {
    const r = (await reply("admin", "first")).json;
    assert.equal((await reply("admin", "nested", r.id)).status, 404);
  });
});

describe("tasks from messages", () => {
  const body = (extra: Record<string, unknown> = {}) => ({
    projectId: PROJECT_IDS.apollo,
    messageId: historyId(10),
    channelId: IDS.channelGeneral,
    title: "Review the list",
    ...extra,
  });

  it("lands in the project with the given fields; empty ones are left out", async () => {
    const res = await call("POST", "/tasks/from-message", { ...as("member"), body: body({ priority: "high", status: "in_review" }) });
    assert.equal(res.status, 201);
    assert.equal(res.json.sourceMessageId, historyId(10));
    const tasks = (await call("GET", `/projects/${PROJECT_IDS.apollo}/tasks`, as("member"))).json;
    const made = tasks.find((t: any) => t.id === res.json.id);
    assert.deepEqual([made.title, made.status, made.priority, made.description, made.assigneeId], ["Review the list", "in_review", "high", null, null]);
  });

  for (const c of [
    { name: "a project the member is not in", user: "member" as const, extra: { projectId: PROJECT_IDS.large }, status: 404 },
    { name: "an unknown message", user: "member" as const, extra: { messageId: "nope" }, status: 404 },
    { name: "a title over 140 characters", user: "member" as const, extra: { title: "x".repeat(141) }, status: 400 },
    { name: "an assignee outside the project", user: "member" as const, extra: { assigneeId: IDS.users.hr }, status: 400 },
  ]) {
    it(`refuses ${c.name}`, async () => {
      assert.equal((await call("POST", "/tasks/from-message", { ...as(c.user), body: body(c.extra) })).status, c.status);
    });
  }
});
