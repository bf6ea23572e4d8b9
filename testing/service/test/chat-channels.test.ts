import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";

let d: Double;
let call: Call;
before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const as = (user: keyof typeof IDS.users) => ({ token: d.ctx.auth.issue(IDS.users[user]).accessToken });
const G = IDS.channelGeneral;

describe("channel management rights", () => {
  it("moderators edit but neither delete nor appoint; members and holders without the permission do nothing", async () => {
    const steps: Array<[string, keyof typeof IDS.users, string, string, unknown, number]> = [
      ["a member renames", "member", "PATCH", `/channels/${G}`, { name: "x" }, 403],
      ["a member appoints", "member", "POST", `/channels/${G}/moderators`, { userId: IDS.users.hr }, 403],
      ["the owner appoints Milo", "admin", "POST", `/channels/${G}/moderators`, { userId: IDS.users.member }, 200],
      ["the owner appoints Hana", "admin", "POST", `/channels/${G}/moderators`, { userId: IDS.users.hr }, 200],
      ["the owner cannot be a moderator", "admin", "POST", `/channels/${G}/moderators`, { userId: IDS.users.admin }, 400],
      ["a moderator renames", "member", "PATCH", `/channels/${G}`, { name: " town-square ", type: "private" }, 200],
      ["a moderator without the manage permission renames", "hr", "PATCH", `/channels/${G}`, { name: "y" }, 403],
      ["a moderator appoints", "member", "POST", `/channels/${G}/moderators`, { userId: IDS.users.recruiter }, 403],
      ["a moderator deletes", "member", "DELETE", `/channels/${G}`, undefined, 403],
      ["the owner demotes Milo", "admin", "DELETE", `/channels/${G}/moderators/${IDS.users.member}`, undefined, 200],
      ["Milo renames again", "member", "PATCH", `/channels/${G}`, { name: "z" }, 403],
    ];
    for (const [what, user, method, path, body, status] of steps) {
      const res = await call(method, path, { ...as(user), body });
      assert.equal(res.status, status, what);
    }
    const ch = d.ctx.store.channels.get(G)!;
    assert.equal(ch.name, "town-square");
    assert.equal(ch.type, "private");
  });

  it("the member list is replaced with the creator kept; the owner deletes", async () => {
    const put = await call("PUT", `/channels/${G}/members`, { ...as("admin"), body: { memberIds: [IDS.users.member] } });
    assert.equal(put.status, 200);
    assert.deepEqual(d.ctx.store.channels.get(G)!.memberIds, [IDS.users.admin, IDS.users.member]);
    assert.equal((await call("PUT", `/channels/${G}/members`, { ...as("admin"), body: { memberIds: ["nobody"] } })).status, 400);
    assert.equal((await call("POST", `/channels/${G}/members`, { ...as("member"), body: { memberIds: [IDS.users.hr] } })).status, 200);
    assert.equal((await call("DELETE", `/channels/${G}`, as("admin"))).status, 200);
    assert.equal(d.ctx.store.channels.has(G), false);
  });
});
