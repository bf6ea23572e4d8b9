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

const tokenOf = (userId: string) => d.ctx.auth.issue(userId).accessToken;
const as = (user: keyof typeof IDS.users) => ({ token: tokenOf(IDS.users[user]) });

async function posted(content: string): Promise<string> {
  const res = await call("POST", "/messages", { ...as("admin"), body: { channelId: IDS.channelGeneral, content } });
  return res.json.id;
}
const pinnedIds = async () => (await call("GET", `/channels/${IDS.channelGeneral}/pinned`, as("member"))).json.map((m: any) => m.id);

describe("pins", () => {
  it("a timed pin ends when the chat clock passes its end; a pin without duration stays", async () => {
    const day = await posted("for a day");
    const ever = await posted("for ever");
    assert.equal((await call("POST", `/messages/${day}/pin`, { ...as("member"), body: { durationMinutes: 1440, notify: true } })).status, 200);
    assert.equal((await call("POST", `/messages/${ever}/pin`, { ...as("member"), body: { notify: false } })).status, 200);
    assert.deepEqual(new Set(await pinnedIds()), new Set([day, ever]));
    await call("POST", "/__control/chat/clock", { body: { advanceMinutes: 1439 } });
    assert.deepEqual(new Set(await pinnedIds()), new Set([day, ever]));
    await call("POST", "/__control/chat/clock", { body: { advanceMinutes: 2 } });
    assert.deepEqual(await pinnedIds(), [ever]);
    const page = (await call("GET", `/channels/${IDS.channelGeneral}/messages`, as("member"))).json.items;
    assert.equal(page.find((m: any) => m.id === day).pinnedAt, null);
    assert.equal((await call("DELETE", `/messages/${ever}/pin`, as("member"))).status, 200);
    assert.deepEqual(await pinnedIds(), []);
  });

  for (const c of [
    { name: "a member without the edit permission", user: "guest" as const, body: {}, status: 403 },
    { name: "a duration that is not a positive whole number", user: "member" as const, body: { durationMinutes: -5 }, status: 400 },
  ]) {
    it(`refuses ${c.name}`, async () => {
      const id = await posted("pin me");
      assert.equal((await call("POST", `/messages/${id}/pin`, { ...as(c.user), body: c.body })).status, c.status);
      assert.deepEqual(await pinnedIds(), []);
    });
  }
});
