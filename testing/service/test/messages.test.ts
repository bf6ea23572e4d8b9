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
      assert.deepEqual(list.json.items.map((m: any) => m.content), ["ship it"]);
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
