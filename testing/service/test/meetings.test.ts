import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { accessToken, withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { io, once } from "./realtime-client.ts";

let d: Double;
let call: Call;
const open: Array<{ close(): void }> = [];
const U = IDS.users;
const settle = () => new Promise((r) => setTimeout(r, 80));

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

async function socketOf(userId: string) {
  const s = io(d.url + "/realtime", { transports: ["websocket"], auth: { token: d.ctx.auth.issue(userId).accessToken }, reconnection: false });
  open.push(s);
  await once(s, "connect");
  s.emit("join-user");
  await settle();
  return s;
}

describe("meetings API", () => {
  it("creates, lists, finds by code and id, and keeps calls private to their people", async () => {
    const ada = await as("ada@corvanta.test");
    const milo = await as("milo@corvanta.test");
    const m = (
      await ada("POST", "/meetings", {
        title: " Plan ",
        scheduledAt: "2030-01-01T10:00:00Z",
        durationMinutes: 45,
        recurrence: "weekly",
        inviteeIds: [U.member],
      })
    ).json;
    assert.equal(m.title, "Plan");
    assert.match(m.joinCode, /^[A-Z2-9]{8}$/);
    assert.deepEqual([m.type, m.status, m.durationMinutes, m.recurrence, m.createdBy], ["meeting", "scheduled", 45, "weekly", U.admin]);
    assert.deepEqual(m.participantIds.sort(), [U.admin, U.member].sort());
    assert.equal((await milo("GET", `/meetings/code/${m.joinCode.toLowerCase()}`)).json.id, m.id);
    assert.equal((await milo("GET", `/meetings/${m.id}`)).status, 200);
    const c = (await ada("POST", "/meetings", { title: "Call", call: true, inviteeIds: [U.member] })).json;
    assert.equal(c.type, "call");
    const eli = await as("eli@corvanta.test");
    assert.equal((await eli("GET", `/meetings/${c.id}`)).status, 404);
    assert.ok(!((await eli("GET", "/meetings")).json as Array<{ id: string }>).some((x) => x.id === c.id));
    const voice = (await ada("POST", "/meetings/voice-rooms", { title: "Lounge" })).json;
    assert.equal(voice.type, "voice_room");
  });

  it("checks rights: create, end someone else's meeting, delete ended, other organisations", async () => {
    const eli = await as("eli@corvanta.test");
    assert.equal((await eli("POST", "/meetings", { title: "x" })).status, 403);
    assert.equal((await eli("DELETE", "/meetings/ended")).status, 403);
    assert.equal((await eli("POST", "/meetings/m-standup/end")).status, 403);
    const milo = await as("milo@corvanta.test");
    assert.equal((await milo("POST", "/meetings", { title: "x", inviteeIds: [U.outsider] })).status, 400);
    const otto = await as("otto@corvanta.test", IDS.orgOther);
    assert.equal((await otto("GET", "/meetings/m-standup")).status, 404);
    const ada = await as("ada@corvanta.test");
    assert.deepEqual((await ada("DELETE", "/meetings/ended")).json, { deleted: 1 });
    assert.ok(d.ctx.store.ext.get("home") && (await ada("GET", "/meetings")).json.every((m: { status: string }) => m.status !== "ended"));
  });

  it("start, join, leave and end move the status and the participants", async () => {
    const ada = await as("ada@corvanta.test");
    const milo = await as("milo@corvanta.test");
    const eli = await as("eli@corvanta.test");
    assert.equal((await eli("POST", "/meetings/m-standup/start")).status, 403);
    assert.equal((await ada("POST", "/meetings/m-standup/start")).json.status, "started");
    const joined = (await milo("POST", "/meetings/m-standup/join")).json;
    assert.deepEqual(
      joined.participants.map((p: { userId: string; leftAt: string | null }) => [p.userId, p.leftAt]),
      [[U.member, null]],
    );
    assert.ok((await milo("POST", "/meetings/m-standup/leave")).json.participants[0].leftAt);
    assert.equal((await ada("POST", "/meetings/m-standup/end")).json.status, "ended");
    assert.equal((await milo("POST", "/meetings/m-standup/join")).status, 400);
  });

  it("guest links carry a signed token that expires; a changed token is refused; invitations are recorded", async () => {
    const ada = await as("ada@corvanta.test");
    const link = (await ada("POST", "/meetings/m-standup/share-link")).json;
    const token = link.url.slice("corvanta://join/".length);
    assert.match(token, /^[A-Za-z0-9_-]+\.\d+\.[a-f0-9]{64}$/);
    assert.ok(Date.parse(link.expiresAt) > Date.now());
    assert.equal((await call("GET", `/meetings/public/join/${token}`)).json.title, "Team standup");
    const [id, exp, mac] = token.split(".");
    const forged = [Buffer.from("m-old").toString("base64url"), exp, mac].join(".");
    const later = [id, String(Number(exp) + 1), mac].join(".");
    for (const t of [forged, later]) assert.equal((await call("GET", `/meetings/public/join/${t}`)).status, 404);
    assert.deepEqual((await ada("POST", "/meetings/m-standup/guest-invites", { emails: ["A@x.io", "a@x.io", "b@y.io"] })).json, { sent: 2 });
    assert.equal((await ada("POST", "/meetings/m-standup/guest-invites", { emails: ["nope"] })).status, 400);
    assert.deepEqual(
      (await call("GET", "/__control/meetings/guest-invites")).json.map((g: { emails: string[] }) => g.emails),
      [["a@x.io", "b@y.io"]],
    );
  });

  it("calendar events name the meeting they stand for once; availability lists busy people", async () => {
    const milo = await as("milo@corvanta.test");
    const extra = (await milo("POST", "/meetings", { title: "Later", scheduledAt: new Date(Date.now() + 86_400_000).toISOString() })).json;
    const events = (await milo("GET", "/meetings/calendar/events")).json as Array<{ sourceId: string | null }>;
    assert.equal(events.filter((e) => e.sourceId === "m-standup").length, 1);
    assert.equal(events.filter((e) => e.sourceId === extra.id).length, 1);
    const from = new Date(Date.now() + 3_600_000).toISOString();
    const to = new Date(Date.now() + 3 * 3_600_000).toISOString();
    const q = `userIds=${U.hr}&userIds=${U.member}&userIds=${U.recruiter}&from=${from}&to=${to}`;
    const busy = (await milo("GET", `/meetings/calendar/availability?${q}`)).json.intervals.flatMap((i: { userIds: string[] }) => i.userIds);
    assert.deepEqual([...new Set(busy)].sort(), [U.hr, U.member].sort());
  });

  it("lists the organisation's meeting files and summarizes deterministically", async () => {
    await call("POST", "/__control/meetings/m-old/recordings", { body: { name: "rec.webm", contentBase64: Buffer.from("abc").toString("base64") } });
    const milo = await as("milo@corvanta.test");
    const files = (await milo("GET", "/files?resourceType=meeting")).json as Array<{ resourceId: string; originalName: string }>;
    assert.deepEqual(
      files.map((f) => [f.resourceId, f.originalName]),
      [["m-old", "rec.webm"]],
    );
    assert.equal((await milo("GET", "/meetings/m-old/transcript")).json.items.length, 2);
    const a = (await milo("POST", "/ai/summarize", { prompt: "p", sourceText: "Meeting: X\n\nTranscript:\nA: hi" })).json.result;
    assert.equal(a, (await milo("POST", "/ai/summarize", { prompt: "p", sourceText: "Meeting: X\n\nTranscript:\nA: hi" })).json.result);
  });
});

describe("call signalling", () => {
  it("rings members of the meeting's organisation only and reports those offline as unavailable", async () => {
    const ada = await socketOf(U.admin);
    const milo = await socketOf(U.member);
    const otto = await socketOf(U.outsider);
    let ottoRung = false;
    otto.on("call.incoming", () => (ottoRung = true));
    const incoming = once<any>(milo, "call.incoming");
    const unavailable = once<any>(ada, "call.unavailable");
    ada.emit("call.ring", { meetingId: "m-standup", kind: "video", title: "T", callerName: "Ada", userIds: [U.member, U.outsider, U.hr] });
    assert.equal((await incoming).callerId, U.admin);
    assert.deepEqual((await unavailable).userIds, [U.hr]);
    await settle();
    assert.equal(ottoRung, false);
  });

  it("delivers a response only from someone rung and only to the meeting's caller", async () => {
    const ada = await socketOf(U.admin);
    const milo = await socketOf(U.member);
    const hana = await socketOf(U.hr);
    const got: Array<[string, { userId: string; response: string }]> = [];
    ada.on("call.response", (p) => got.push(["ada", p]));
    hana.on("call.response", (p) => got.push(["hana", p]));
    // Not rung yet: nothing is relayed, whatever caller the payload names.
    milo.emit("call.response", { meetingId: "m-standup", callerId: U.hr, response: "declined" });
    await settle();
    assert.equal(got.length, 0);
    ada.emit("call.ring", { meetingId: "m-standup", kind: "video", userIds: [U.member] });
    await once(milo, "call.incoming");
    milo.emit("call.response", { meetingId: "m-standup", callerId: U.hr, response: "accepted", userName: "Milo" });
    await settle();
    assert.deepEqual(
      got.map(([who, p]) => [who, p.userId, p.response]),
      [["ada", U.member, "accepted"]],
    );
  });

  it("joins a meeting room only as a member of the meeting's organisation", async () => {
    const otto = await socketOf(U.outsider);
    const milo = await socketOf(U.member);
    otto.emit("join-meeting", "m-standup");
    milo.emit("join-meeting", "m-standup");
    await settle();
    const clients = (await call("GET", "/__control/realtime/clients")).json as Array<{ userId: string; rooms: string[] }>;
    assert.deepEqual(
      clients.filter((c) => c.rooms.includes("meeting:m-standup")).map((c) => c.userId),
      [U.member],
    );
  });
});
