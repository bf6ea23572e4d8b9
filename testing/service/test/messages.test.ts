import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const tokenOf = (userId: string) => d.ctx.auth.issue(userId).accessToken;

describe("messages", () => {
  it("stores a sent message, lists it and pushes it to members of a private channel only", async () => {
    const member = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: tokenOf(IDS.users.member) }, reconnection: false });
    const outsider = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: tokenOf(IDS.users.hr) }, reconnection: false });
    try {
      await Promise.all([once(member, "connect"), once(outsider, "connect")]);
      member.emit("join-user");
      outsider.emit("join-user");
      outsider.emit("join-organisation", IDS.orgMain);
      await new Promise((r) => setTimeout(r, 50));
      let leaked = false;
      outsider.on("message.created", () => (leaked = true));
      const pushed = once<any>(member, "message.created");
      const sent = await call("POST", "/messages", {
        token: tokenOf(IDS.users.admin),
        body: { channelId: IDS.channelEngineering, content: "ship it", attachmentIds: [], parentMessageId: null, replyToMessageId: null },
      });
      assert.equal(sent.status, 201);
      assert.equal((await pushed).id, sent.json.id);
      const list = await call("GET", `/channels/${IDS.channelEngineering}/messages`, { token: tokenOf(IDS.users.member) });
      assert.deepEqual(
        list.json.items.map((m: any) => m.content),
        ["ship it"],
      );
      await new Promise((r) => setTimeout(r, 50));
      assert.equal(leaked, false);
    } finally {
      member.close();
      outsider.close();
    }
  });

  const cases = [
    { name: "a non-member of a private channel", user: "hr", channel: IDS.channelEngineering, content: "x", status: 403 },
    { name: "an unknown channel", user: "admin", channel: "nope", content: "x", status: 404 },
    { name: "empty content", user: "admin", channel: IDS.channelGeneral, content: "  ", status: 400 },
  ] as const;
  for (const c of cases) {
    it(`refuses ${c.name} with ${c.status}`, async () => {
      const res = await call("POST", "/messages", { token: tokenOf(IDS.users[c.user]), body: { channelId: c.channel, content: c.content } });
      assert.equal(res.status, c.status);
      assert.equal(typeof res.json.message === "string" || Array.isArray(res.json.message), true);
    });
  }
});

describe("message changes", () => {
  const post = (user: keyof typeof IDS.users, channelId: string, content = "hello") =>
    call("POST", "/messages", { token: tokenOf(IDS.users[user]), body: { channelId, content } });

  // Engineering: Ada created it (owner), Milo and Mira are members. The conversation is Ada's and Milo's.
  const rights = [
    { name: "the sender edits their own message", author: "member", actor: "member", channel: IDS.channelEngineering, method: "PATCH", status: 200 },
    { name: "a plain member cannot edit another's message", author: "admin", actor: "member", channel: IDS.channelEngineering, method: "PATCH", status: 403 },
    { name: "the channel owner edits another's message", author: "member", actor: "admin", channel: IDS.channelEngineering, method: "PATCH", status: 200 },
    { name: "the channel owner deletes another's message", author: "mfa", actor: "admin", channel: IDS.channelEngineering, method: "DELETE", status: 200 },
    { name: "a plain member cannot delete another's message", author: "admin", actor: "mfa", channel: IDS.channelEngineering, method: "DELETE", status: 403 },
    { name: "in a conversation nobody deletes the other's message", author: "member", actor: "admin", channel: IDS.channelDm, method: "DELETE", status: 403 },
    { name: "in a conversation the sender deletes their own", author: "member", actor: "member", channel: IDS.channelDm, method: "DELETE", status: 200 },
    {
      name: "a role without the edit permission cannot edit its own message",
      author: "guest",
      actor: "guest",
      channel: IDS.channelGeneral,
      method: "PATCH",
      status: 403,
    },
  ] as const;
  for (const c of rights) {
    it(c.name, async () => {
      const sent = await post(c.author, c.channel);
      // The guest role may not send either: put its message in directly.
      const id =
        sent.status === 201
          ? sent.json.id
          : (await call("POST", "/__control/messages", { body: { userId: IDS.users.guest, channelId: c.channel, content: "hi" } })).json.id;
      const res = await call(c.method, `/messages/${id}`, {
        token: tokenOf(IDS.users[c.actor]),
        body: c.method === "PATCH" ? { content: "changed" } : undefined,
      });
      assert.equal(res.status, c.status);
      const stored = (await call("GET", "/__control/messages?channelId=" + c.channel)).json.find((m: any) => m.id === id);
      if (c.status !== 200) assert.ok(stored.content !== "changed" && stored.content !== "" && !stored.deletedAt);
      else if (c.method === "PATCH") assert.ok(stored.content === "changed" && stored.editedAt);
      else assert.ok(stored.content === "" && stored.deletedAt);
    });
  }

  it("toggles a reaction and pushes the new list to the channel room", async () => {
    const watcher = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: tokenOf(IDS.users.member) }, reconnection: false });
    try {
      await once(watcher, "connect");
      watcher.emit("join", IDS.channelEngineering);
      await new Promise((r) => setTimeout(r, 50));
      const id = (await post("admin", IDS.channelEngineering)).json.id;
      const react = (user: keyof typeof IDS.users) => call("POST", `/messages/${id}/reactions`, { token: tokenOf(IDS.users[user]), body: { emoji: "👍" } });
      const pushed = once<any>(watcher, "message.reaction.updated");
      assert.deepEqual((await react("member")).json.reactions, [{ emoji: "👍", userId: IDS.users.member }]);
      assert.deepEqual((await pushed).reactions, [{ emoji: "👍", userId: IDS.users.member }]);
      assert.equal((await react("admin")).json.reactions.length, 2);
      assert.deepEqual((await react("member")).json.reactions, [{ emoji: "👍", userId: IDS.users.admin }]);
    } finally {
      watcher.close();
    }
  });

  it("pages the seeded history newest first by cursor and filters by query", async () => {
    const token = tokenOf(IDS.users.member);
    const seen: string[] = [];
    let cursor: string | null = null;
    let pages = 0;
    do {
      const res: any = await call("GET", `/channels/${IDS.channelGeneral}/messages?limit=50${cursor ? "&cursor=" + cursor : ""}`, { token });
      assert.equal(res.status, 200);
      const ts = res.json.items.map((m: any) => m.createdAt);
      assert.deepEqual(ts, [...ts].sort());
      if (seen.length) assert.ok(ts[ts.length - 1] < seen[0]!);
      seen.unshift(...ts);
      cursor = res.json.nextCursor;
      pages++;
    } while (cursor && pages < 20);
    assert.equal(pages, 6);
    assert.equal(seen.length, 300);
    const found = await call("GET", `/channels/${IDS.channelGeneral}/messages?query=TIMEOUTMS`, { token });
    assert.equal(found.json.items.length, 1);
    assert.match(found.json.items[0].content, /```json\|settings/);
  });

  it("creates a channel for its creator as owner and tells the members", async () => {
    const watcher = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: tokenOf(IDS.users.member) }, reconnection: false });
    try {
      await once(watcher, "connect");
      watcher.emit("join-user");
      await new Promise((r) => setTimeout(r, 50));
      const told = once<any>(watcher, "channel.created");
      const res = await call("POST", "/channels", {
        token: tokenOf(IDS.users.admin),
        org: IDS.orgMain,
        body: { name: " design ", type: "private", memberIds: [IDS.users.member] },
      });
      assert.equal(res.status, 201);
      assert.equal(res.json.name, "design");
      assert.deepEqual(
        res.json.members.map((m: any) => [m.userId, m.role]),
        [
          [IDS.users.admin, "owner"],
          [IDS.users.member, "member"],
        ],
      );
      assert.equal((await told).id, res.json.id);
      const refused = await call("POST", "/channels", { token: tokenOf(IDS.users.guest), org: IDS.orgMain, body: { name: "x" } });
      assert.equal(refused.status, 403);
    } finally {
      watcher.close();
    }
  });
});
