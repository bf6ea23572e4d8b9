import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { checkMediaToken } from "../src/media/token.ts";
import { signGuestToken } from "../src/meetings-store.ts";
import { IDS } from "../src/seed.ts";

let d: Double;
let call: Call;

before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => d.ctx.reset());

const P = (token: string) => `/meetings/public/join/${encodeURIComponent(token)}`;

async function setup() {
  const ada = await accessToken(d, call, "ada@corvanta.test");
  const member = (method: string, path: string, body?: unknown) => call(method, path, { token: ada, org: IDS.orgMain, body });
  const link = (await member("POST", "/meetings/m-standup/share-link")).json.token as string;
  const joined = await call("POST", P(link), { body: { name: "Gina Guest", email: "gina@x.io" } });
  assert.equal(joined.status, 200);
  const guest = (method: string, path: string, body?: unknown) => call(method, P(link) + path, { token: joined.json.token, body });
  return { member, link, answer: joined.json, guest };
}

function form(size: number): { body: Buffer; type: string } {
  const b = "----guest-test";
  const head = Buffer.from(
    `--${b}\r\nContent-Disposition: form-data; name="content"\r\n\r\nsee file\r\n--${b}\r\nContent-Disposition: form-data; name="file"; filename="f.bin"\r\nContent-Type: application/pdf\r\n\r\n`,
  );
  return { body: Buffer.concat([head, Buffer.alloc(size, 7), Buffer.from(`\r\n--${b}--\r\n`)]), type: `multipart/form-data; boundary=${b}` };
}

const upload = (link: string, bearer: string, size: number) => {
  const f = form(size);
  return fetch(d.url + P(link) + "/attachments", {
    method: "POST",
    headers: { authorization: "Bearer " + bearer, "content-type": f.type, connection: "close" },
    body: new Uint8Array(f.body),
  });
};

describe("guest links", () => {
  it("refuse expired and forged tokens with a message, on every endpoint", async () => {
    const expired = signGuestToken(d.ctx, "m-standup", -1000).token;
    const good = signGuestToken(d.ctx, "m-standup").token;
    const forged = good.slice(0, -1) + (good.endsWith("0") ? "1" : "0");
    for (const t of [expired, forged, "nonsense"]) {
      for (const [method, path, body] of [
        ["GET", "", undefined],
        ["POST", "", { name: "A", email: "a@x.io" }],
        ["GET", "/messages", undefined],
      ] as const) {
        const r = await call(method, P(t) + path, { body });
        assert.equal(r.status, 404, `${method} ${path}`);
        assert.equal(r.json.message, "This meeting link is invalid or has expired");
      }
    }
  });

  it("join hands out a media token for a guest user in the meeting's room and checks the name and e-mail", async () => {
    const { link, answer } = await setup();
    assert.match(answer.userId, /^guest:.+/);
    assert.deepEqual([answer.roomId, answer.displayName, answer.title], ["m-standup", "Gina Guest", (await call("GET", P(link))).json.title]);
    const check = checkMediaToken(answer.token, "m-standup");
    assert.ok(check.ok);
    assert.equal(check.ok && check.token.user, answer.userId);
    for (const body of [
      { name: "", email: "a@x.io" },
      { name: "x".repeat(101), email: "a@x.io" },
      { name: "A", email: "nope" },
    ]) {
      assert.equal((await call("POST", P(link), { body })).status, 400);
    }
  });

  it("guest chat shares the meeting's messages; writes need the guest's bearer; only own messages change", async () => {
    const { member, link, answer, guest } = await setup();
    const fromMember = (await member("POST", "/meetings/m-standup/messages", { content: "welcome" })).json;
    const mine = await guest("POST", "/messages", { content: " hi ", replyToId: fromMember.id });
    assert.equal(mine.status, 201);
    assert.deepEqual([mine.json.userId, mine.json.senderName, mine.json.content, mine.json.replyTo?.content], [answer.userId, "Gina Guest", "hi", "welcome"]);
    const memberView = (await member("GET", "/meetings/m-standup/messages")).json.items.map((m: { id: string }) => m.id);
    const guestView = (await call("GET", P(link) + "/messages")).json.items.map((m: { id: string }) => m.id);
    assert.deepEqual(guestView, memberView);
    assert.ok(guestView.includes(mine.json.id));

    assert.equal((await call("POST", P(link) + "/messages", { body: { content: "anon" } })).status, 401);
    assert.equal((await call("POST", P(link) + "/messages", { token: "made-up", body: { content: "anon" } })).status, 401);
    assert.deepEqual((await guest("POST", `/messages/${fromMember.id}/reactions`, { emoji: "👍" })).json.reactions, [{ emoji: "👍", userId: answer.userId }]);
    assert.equal((await guest("PATCH", `/messages/${fromMember.id}`, { content: "taken" })).status, 403);
    assert.equal((await guest("DELETE", `/messages/${fromMember.id}`)).status, 403);
    assert.equal((await guest("PATCH", `/messages/${mine.json.id}`, { content: "hello" })).status, 200);
    assert.equal((await member("GET", "/meetings/m-standup/messages")).json.items.find((m: { id: string }) => m.id === mine.json.id).content, "hello");
    assert.equal((await guest("DELETE", `/messages/${mine.json.id}`)).status, 200);
    assert.ok(!(await call("GET", P(link) + "/messages")).json.items.some((m: { id: string }) => m.id === mine.json.id));
  });

  it("a guest of one meeting cannot write into another", async () => {
    const { member, answer } = await setup();
    const other = await member("POST", "/meetings", { title: "Other" });
    const otherLink = (await member("POST", `/meetings/${other.json.id}/share-link`)).json.token;
    assert.equal((await call("POST", P(otherLink) + "/messages", { token: answer.token, body: { content: "x" } })).status, 401);
  });

  it("attachments: up to 26,214,400 bytes, 413 above, empty refused; shared files are served through the link", async () => {
    const { link, answer } = await setup();
    const ok = await upload(link, answer.token, 26_214_400);
    assert.equal(ok.status, 201);
    const msg = await ok.json();
    assert.deepEqual([msg.content, msg.attachments[0].name, msg.attachments[0].size], ["see file", "f.bin", 26_214_400]);
    assert.equal((await upload(link, answer.token, 26_214_401)).status, 413);
    assert.equal((await upload(link, answer.token, 0)).status, 400);
    assert.equal((await upload(link, "made-up", 10)).status, 401);

    const file = await fetch(d.url + P(link) + "/files/" + msg.attachments[0].fileId);
    assert.equal(file.status, 200);
    assert.equal((await file.arrayBuffer()).byteLength, 26_214_400);
    assert.equal((await fetch(d.url + P(link) + "/files/unknown")).status, 404);
    const expired = signGuestToken(d.ctx, "m-standup", -1000).token;
    assert.equal((await fetch(d.url + P(expired) + "/files/" + msg.attachments[0].fileId)).status, 404);
  });
});
