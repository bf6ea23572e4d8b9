import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { PROJECT_IDS } from "../src/projects-seed.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
const open: Array<{ close(): void }> = [];
const U = IDS.users;

before(async () => ({ d, call } = await withDouble()));
after(async () => await d.close());
beforeEach(() => {
  while (open.length) open.pop()!.close();
  d.ctx.reset();
});

const as = async (email: string, org = IDS.orgMain) => {
  const token = await accessToken(d, call, email);
  return (method: string, path: string, body?: unknown) => call(method, path, { token, org, body });
};

async function inMeetingRoom(userId: string, meetingId: string) {
  const s = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: d.ctx.auth.issue(userId).accessToken }, reconnection: false });
  open.push(s);
  await once(s, "connect");
  s.emit("join-meeting", meetingId);
  await new Promise((r) => setTimeout(r, 80));
  return s;
}

describe("inside a meeting", () => {
  it("chat: messages with quotes, reactions toggled per user, edits and deletions by their author, each sent to the room", async () => {
    const ada = await as("ada@corvanta.test");
    const hana = await as("hana@corvanta.test");
    const m = (await ada("POST", "/meetings", { title: "Chat", inviteeIds: [U.hr] })).json;
    const room = await inMeetingRoom(U.hr, m.id);
    const created = once<any>(room, "meeting.chat.created");
    const first = (await ada("POST", `/meetings/${m.id}/messages`, { content: "  hello  " })).json;
    assert.equal((await created).message.id, first.id);
    assert.deepEqual([first.content, first.senderName, first.userId], ["hello", "Ada Lindqvist", U.admin]);
    const reply = (await hana("POST", `/meetings/${m.id}/messages`, { content: "hi", replyToId: first.id })).json;
    assert.deepEqual(reply.replyTo, { userId: U.admin, content: "hello" });
    assert.equal(reply.senderName, "Hana Sato");
    assert.equal((await hana("POST", `/meetings/${m.id}/messages`, { content: " " })).status, 400);

    assert.deepEqual((await hana("POST", `/meetings/${m.id}/messages/${first.id}/reactions`, { emoji: "👍" })).json.reactions, [{ emoji: "👍", userId: U.hr }]);
    assert.deepEqual((await hana("POST", `/meetings/${m.id}/messages/${first.id}/reactions`, { emoji: "👍" })).json.reactions, []);

    assert.equal((await hana("PUT", `/meetings/${m.id}/messages/${first.id}`, { content: "mine now" })).status, 403);
    assert.equal((await ada("PUT", `/meetings/${m.id}/messages/${first.id}`, { content: "hello all" })).json.content, "hello all");
    assert.equal((await hana("DELETE", `/meetings/${m.id}/messages/${first.id}`)).status, 403);
    const deleted = once<any>(room, "meeting.chat.deleted");
    assert.equal((await ada("DELETE", `/meetings/${m.id}/messages/${first.id}`)).status, 200);
    assert.equal((await deleted).messageId, first.id);
    assert.deepEqual(
      ((await hana("GET", `/meetings/${m.id}/messages?limit=50`)).json.items as Array<{ id: string }>).map((x) => x.id),
      [reply.id],
    );
  });

  it("a task from a meeting chat message: for the people who can see the call, never with a channel", async () => {
    const ada = await as("ada@corvanta.test");
    const milo = await as("milo@corvanta.test");
    const m = (await ada("POST", "/meetings", { title: "Private call", call: true, inviteeIds: [U.hr] })).json;
    const msg = (await ada("POST", `/meetings/${m.id}/messages`, { content: "Ship the banner" })).json;
    const body = { projectId: PROJECT_IDS.beacon, messageId: msg.id, title: "Ship the banner" };
    // Milo is in the project but not in the call; a channel id makes it a channel message.
    assert.equal((await milo("POST", "/tasks/from-message", body)).status, 404);
    assert.equal((await ada("POST", "/tasks/from-message", { ...body, channelId: IDS.channelGeneral })).status, 404);
    const made = await ada("POST", "/tasks/from-message", body);
    assert.equal(made.status, 201);
    assert.deepEqual([made.json.projectId, made.json.sourceMessageId, made.json.title], [PROJECT_IDS.beacon, msg.id, "Ship the banner"]);
    await ada("DELETE", `/meetings/${m.id}/messages/${msg.id}`);
    assert.equal((await ada("POST", "/tasks/from-message", body)).status, 404);
  });

  it("reactions and raised hands count for the caller; recording is the host's; invitees must be members", async () => {
    const ada = await as("ada@corvanta.test");
    const hana = await as("hana@corvanta.test");
    const eli = await as("eli@corvanta.test");
    const m = (await ada("POST", "/meetings", { title: "Room", call: true, inviteeIds: [U.hr] })).json;
    const room = await inMeetingRoom(U.admin, m.id);
    const floated = once<any>(room, "meeting.reaction.created");
    const r = (await hana("POST", `/meetings/${m.id}/reactions`, { emoji: "🎉", userId: U.admin })).json;
    assert.deepEqual([r.emoji, r.userId], ["🎉", U.hr]);
    assert.equal((await floated).name, "Hana Sato");

    const hand = once<any>(room, "meeting.raise_hand.changed");
    await hana("POST", `/meetings/${m.id}/raise-hand`, { raised: true, userId: U.admin });
    assert.deepEqual([(await hand).userId, (await hand).raised], [U.hr, true]);
    assert.deepEqual((await ada("GET", `/meetings/${m.id}/raise-hands`)).json, [{ userId: U.hr, raised: true }]);

    assert.equal((await hana("POST", `/meetings/${m.id}/recording`, { recording: true })).status, 403);
    const rec = once<any>(room, "meeting.recording.changed");
    assert.equal((await ada("POST", `/meetings/${m.id}/recording`, { recording: true })).json.isRecording, true);
    assert.equal((await rec).isRecording, true);

    assert.equal((await ada("POST", `/meetings/${m.id}/invitees`, { userIds: [U.outsider] })).status, 400);
    const invited = (await ada("POST", `/meetings/${m.id}/invitees`, { userIds: [U.member] })).json;
    assert.ok(invited.participantIds.includes(U.member));
    assert.equal((await eli("GET", `/meetings/${m.id}/messages`)).status, 404);
  });
});
