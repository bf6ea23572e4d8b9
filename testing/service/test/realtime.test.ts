import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { PROJECT_IDS } from "../src/projects-seed.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
const open: Array<{ close(): void }> = [];

function client(token: string | undefined, opts: Record<string, unknown> = {}) {
  const s = io(d.url + "/realtime", { transports: ["websocket"], auth: token ? { token } : {}, reconnection: false, ...opts });
  open.push(s);
  return s;
}
const tokenOf = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const settle = () => new Promise((r) => setTimeout(r, 50));

before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => {
  while (open.length) open.pop()!.close();
  d.ctx.reset();
});

describe("realtime namespace", () => {
  it("refuses a handshake without a valid token", async () => {
    for (const token of [undefined, "forged.token.value"]) {
      const err = await once<Error>(client(token), "connect_error");
      assert.match(err.message, /unauthorized/);
    }
  });

  it("joins only organisations and channels the user belongs to", async () => {
    const s = client(tokenOf(IDS.users.outsider));
    await once(s, "connect");
    s.emit("join-organisation", IDS.orgMain);
    s.emit("join", IDS.channelGeneral);
    s.emit("join-user");
    await settle();
    const { json } = await call("GET", "/__control/realtime/clients");
    assert.deepEqual(json[0].rooms, ["user:" + IDS.users.outsider]);
  });

  it("joins a project's room only as its owner or member", async () => {
    const cases: Array<[string, string, boolean]> = [
      ["owner", IDS.users.admin, true],
      ["member", IDS.users.member, true],
      ["member of the organisation, not of the project", IDS.users.member, false],
      ["outsider", IDS.users.outsider, false],
    ];
    for (const [why, userId, joins] of cases) {
      const project = why.includes("not of the project") ? PROJECT_IDS.large : PROJECT_IDS.apollo;
      const s = client(tokenOf(userId));
      await once(s, "connect");
      s.emit("join-project", project);
      await settle();
      const { json } = await call("GET", "/__control/realtime/clients");
      const rooms: string[] = json.find((c: { userId: string }) => c.userId === userId).rooms;
      assert.equal(rooms.includes("project:" + project), joins, why);
      s.close();
      await settle();
    }
  });

  it("delivers control emits to a room and relays typing to the other members only", async () => {
    const a = client(tokenOf(IDS.users.admin));
    const b = client(tokenOf(IDS.users.member));
    await Promise.all([once(a, "connect"), once(b, "connect")]);
    for (const s of [a, b]) {
      s.emit("join-organisation", IDS.orgMain);
      s.emit("join", IDS.channelGeneral);
    }
    await settle();
    const got = once<any>(b, "sync");
    await call("POST", "/__control/realtime/emit", { body: { event: "sync", payload: { tag: "file.updated" }, room: "organisation:" + IDS.orgMain } });
    assert.deepEqual(await got, { tag: "file.updated" });

    const typing = once<any>(b, "typing");
    let echoed = false;
    a.on("typing", () => (echoed = true));
    a.emit("typing", { room: "channel:" + IDS.channelGeneral, isTyping: true });
    assert.deepEqual(await typing, { room: "channel:" + IDS.channelGeneral, isTyping: true, userId: IDS.users.admin });
    assert.equal(echoed, false);
  });

  it("a forced disconnect reaches the client as a server disconnect", async () => {
    const s = client(tokenOf(IDS.users.admin));
    await once(s, "connect");
    const reason = once<string>(s, "disconnect");
    await call("POST", "/__control/realtime/disconnect", { body: { userId: IDS.users.admin } });
    assert.equal(await reason, "io server disconnect");
  });

  it("while refusing, looks like a network outage: clients are dropped and keep retrying until it ends", async () => {
    const s = client(tokenOf(IDS.users.admin));
    await once(s, "connect");
    const reason = once<string>(s, "disconnect");
    await call("POST", "/__control/realtime/refuse", { body: { on: true } });
    assert.equal(await reason, "transport close");
    const retrying = client(tokenOf(IDS.users.admin), { reconnection: true, reconnectionDelay: 50, reconnectionDelayMax: 50 });
    await once<Error>(retrying, "connect_error");
    // A refusal by the namespace would end the client's retries; an outage must not.
    assert.equal(retrying.active, true);
    await call("POST", "/__control/realtime/refuse", { body: { on: false } });
    await once(retrying, "connect");
  });
});
