import { after, before, beforeEach, describe, it } from "node:test";
import assert from "node:assert/strict";
import { withDouble, type Call } from "./helpers.ts";
import type { Double } from "../src/server.ts";
import { IDS } from "../src/seed.ts";
import { mediaClient, type MediaClient } from "./media-client.ts";
import { MediaStreamTrack, PictureLossIndication, RtcpPayloadSpecificFeedback } from "werift";

let d: Double;
let call: Call;
const open: MediaClient[] = [];
const ROOM = "m-call";

before(async () => ({ d, call } = await withDouble()));
// Clients left open keep werift's timers running and the process alive.
after(async () => {
  while (open.length) open.pop()!.close();
  await d.close();
});
beforeEach(async () => {
  while (open.length) open.pop()!.close();
  d.ctx.reset();
  await call("POST", "/__control/media/meetings", { body: { id: ROOM, organisationId: IDS.orgMain } });
});

const tokenOf = (userId: string) => d.ctx.auth.issue(userId).accessToken;
async function peerToken(userId: string, name: string, extra: Record<string, unknown> = {}): Promise<string> {
  return (await call("POST", "/__control/media/token", { body: { room: ROOM, userId, displayName: name, ...extra } })).json.token;
}
function join(token: string, extra: Record<string, unknown> = {}, opts: { publish?: boolean } = {}): MediaClient {
  const c = mediaClient(d.url, { room_id: ROOM, display_name: "Said by client", user_id: "said-by-client", token, ...extra }, opts);
  open.push(c);
  return c;
}
async function until<T>(what: string, fn: () => T | Promise<T | undefined> | undefined, ms = 45_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const v = await fn();
    if (v) return v;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

describe("media-server tokens", () => {
  it("gives tokens only to members of the meeting's organisation", async () => {
    const cases: Array<[string, string | undefined, string, number]> = [
      ["no session", undefined, ROOM, 401],
      ["unknown meeting", IDS.users.admin, "m-none", 404],
      ["outsider", IDS.users.outsider, ROOM, 403],
      ["member", IDS.users.member, ROOM, 200],
    ];
    for (const [name, user, meeting, status] of cases) {
      const r = await call("POST", `/meetings/${meeting}/sfu-token`, { token: user ? tokenOf(user) : undefined });
      assert.equal(r.status, status, name);
      if (status === 200) assert.match(r.json.token, /^[\w-]+\.[\w-]+$/);
    }
  });

  it("refuses forged, expired, other-room and revoked tokens", async () => {
    const good = await peerToken("u1", "One");
    const [body, sig] = good.split(".");
    const forged =
      Buffer.from(JSON.stringify({ ...JSON.parse(Buffer.from(body!, "base64url").toString()), user: "someone-else" })).toString("base64url") + "." + sig;
    const cases: Array<[string, () => Promise<string>, RegExp]> = [
      ["garbage", async () => "not-a-token", /Invalid call token/],
      ["forged identity", async () => forged, /Invalid call token/],
      ["expired", () => peerToken("u1", "One", { ttlMs: -1 }), /expired/],
      [
        "other room",
        async () => (await call("POST", "/__control/media/token", { body: { room: "elsewhere", userId: "u1" } })).json.token,
        /Invalid call token/,
      ],
      [
        "expired now",
        async () => {
          const t = await peerToken("u1", "One");
          await new Promise((r) => setTimeout(r, 5));
          await call("POST", "/__control/media/expire-tokens");
          return t;
        },
        /expired/,
      ],
    ];
    for (const [name, token, message] of cases) {
      const c = join(await token());
      const err = await c.next("error");
      assert.match(err.message, message, name);
      assert.ok(!c.messages.some((m) => m.type === "connected"), name);
    }
    const refusals = (await call("GET", "/__control/media/refusals")).json;
    assert.deepEqual(
      refusals.map((r: any) => r.reason),
      ["invalid", "invalid", "expired", "wrong-room", "expired"],
    );
  });

  it("refuses a join on the refuse-join fault", async () => {
    await call("POST", "/__control/media/faults", { body: { refuseJoin: true } });
    const c = join(await peerToken("u1", "One"));
    assert.match((await c.next("error")).message, /refused/);
  });
});

describe("media-server rooms", () => {
  it("stamps identity from the token, never from the join message or the event data", async () => {
    const a = join(await peerToken("user-a", "Ada"), {}, { publish: false });
    const aId = await a.participantId;
    const b = join(await peerToken("user-b", "Bea"), {}, { publish: false });
    await b.participantId;
    const state = await b.next("room_state");
    assert.deepEqual(
      state.participants.find((p: any) => p.id === aId),
      { id: aId, display_name: "Ada", user_id: "user-a" },
    );
    a.send({ type: "room_event", data: { kind: "raise_hand", from: "spoof", userId: "spoof", displayName: "Spoof" } });
    const ev = await b.next("room_event");
    assert.deepEqual({ from: ev.from, display_name: ev.display_name, user_id: ev.user_id }, { from: aId, display_name: "Ada", user_id: "user-a" });
    assert.equal(ev.data.kind, "raise_hand");
    assert.ok(!a.messages.some((m) => m.type === "room_event"), "the sender does not get its own event");

    await call("POST", "/__control/media/room-event", { body: { room: ROOM, from: "p-x", display_name: "Chosen", user_id: "u-x", data: { kind: "k" } } });
    const chosen = await a.next("room_event", (m) => m.from === "p-x");
    assert.equal(chosen.display_name, "Chosen");
  });

  it("forwards a publisher's media to a subscriber and switches its layer on request", async () => {
    const a = join(await peerToken("user-a", "Ada"));
    const aId = await a.participantId;
    await until("a connected", () => a.pc.connectionState === "connected");
    const b = join(await peerToken("user-b", "Bea"), {}, { publish: false });
    await until("b connected", () => b.pc.connectionState === "connected");
    const fed = setInterval(() => a.sendMedia(5), 40);
    try {
      await until("forwarded video and audio", () => (b.received.get(`${aId}::camera`) ?? 0) > 3 && (b.received.get(`${aId}::microphone`) ?? 0) > 3);
      const st = (await call("GET", `/__control/media/rooms/${ROOM}`)).json;
      const sub = st.participants.find((p: any) => p.userId === "user-b").subscriptions;
      assert.deepEqual(sub.map((s: any) => [s.trackId, s.streamId, s.kind, s.layer]).sort(), [
        [`${aId}::camera`, aId, "video", "h"],
        [`${aId}::microphone`, aId, "audio", "f"],
      ]);
      b.send({ type: "layer", track_id: `${aId}::camera`, rid: "q" });
      await until("layer noted", async () => {
        const s = (await call("GET", `/__control/media/rooms/${ROOM}`)).json;
        return s.participants.find((p: any) => p.userId === "user-b").subscriptions.find((x: any) => x.kind === "video").layer === "q";
      });
      // A pinned subscriber gets the pinned layer whatever it asks for.
      const bId = await b.participantId;
      assert.equal((await call("POST", "/__control/media/pin-layer", { body: { room: ROOM, participant: bId, rid: "f" } })).json.pinned, 1);
      b.send({ type: "layer", track_id: `${aId}::camera`, rid: "q" });
      b.send({ type: "ping" });
      await until("the ping logged", async () => (await call("GET", `/__control/media/rooms/${ROOM}`)).json.messages.some((m: any) => m.type === "ping"));
      const pinned = (await call("GET", `/__control/media/rooms/${ROOM}`)).json.participants.find((p: any) => p.userId === "user-b");
      assert.equal(pinned.subscriptions.find((x: any) => x.kind === "video").layer, "f");
    } finally {
      clearInterval(fed);
    }
  });

  it("starts a subscriber's video at a key frame and takes its picture-loss requests from any SSRC to the publisher", async () => {
    const a = join(await peerToken("user-a", "Ada"));
    const aId = await a.participantId;
    await until("a connected", () => a.pc.connectionState === "connected");
    // Delta frames flow while the subscriber negotiates: none may reach it before a key frame.
    const fedA = setInterval(() => a.sendMedia(2), 40);
    const b = join(await peerToken("user-b", "Bea"));
    const fedB = setInterval(() => b.sendMedia(1), 40);
    try {
      const cam = await until("forwarded video", () => ((b.received.get(`${aId}::camera`) ?? 0) > 3 ? b.video.get(`${aId}::camera`) : undefined));
      assert.equal(cam.firstKey, true);
      // A browser sends its feedback from the SSRC of the stream it publishes.
      const own = b.pc.getTransceivers().find((t) => t.kind === "video" && t.sender.track)!.sender;
      const before = a.pli;
      await own.dtlsTransport.sendRtcp([
        new RtcpPayloadSpecificFeedback({ feedback: new PictureLossIndication({ senderSsrc: own.ssrc, mediaSsrc: cam.ssrc }) }),
      ]);
      await until("the request at the publisher", () => a.pli > before, 5000);
    } finally {
      clearInterval(fedA);
      clearInterval(fedB);
    }
  });

  it("announces leaving, synthetic participants and the disconnect and drop faults", async () => {
    const a = join(await peerToken("user-a", "Ada"));
    const aId = await a.participantId;
    await until("a connected", () => a.pc.connectionState === "connected");
    const b = join(await peerToken("user-b", "Bea"), {}, { publish: false });
    await b.participantId;
    const fed = setInterval(() => a.sendMedia(2), 40);
    try {
      await until("a's camera known", async () => {
        const s = (await call("GET", `/__control/media/rooms/${ROOM}`)).json;
        return s.participants.find((p: any) => p.id === aId).sources.length === 2;
      });
      const made = (await call("POST", "/__control/media/synthetic", { body: { room: ROOM, of: aId, count: 2 } })).json;
      assert.equal(made.length, 2);
      const joined = await b.next("participant_joined", (m) => m.participant_id === made[1].id);
      assert.equal(joined.display_name, made[1].name);
      await until("synthetic copies subscribed", async () => {
        const s = (await call("GET", `/__control/media/rooms/${ROOM}`)).json;
        const subs = s.participants.find((p: any) => p.userId === "user-b").subscriptions;
        return made.every((m: any) => subs.some((x: any) => x.trackId === `${m.id}::camera`));
      });
      await until("a synthetic copy received", () => [...b.received.keys()].some((k) => k.startsWith(made[1].id + "::")));
    } finally {
      clearInterval(fed);
    }
    await call("POST", "/__control/media/drop", { body: { room: ROOM, participant: aId } });
    await b.next("participant_left", (m) => m.participant_id === aId);
    await call("POST", "/__control/media/disconnect", { body: { room: ROOM } });
    await b.next("disconnect");
  });

  it("answers a client's new section itself while a forward waits for the server's next offer", async () => {
    const b = join(await peerToken("user-b", "Bea"));
    const bId = await b.participantId;
    const fed = setInterval(() => b.sendMedia(2), 40);
    try {
      const a = join(await peerToken("user-a", "Ada"), {}, { publish: false });
      await until("a receiving b", () => (a.received.get(`${bId}::camera`) ?? 0) > 0);
      // A copy of b for a, whose offer a holds; a second copy's forwards then wait for the next one.
      a.holdOffers = true;
      const synthetic = async () => (await call("POST", "/__control/media/synthetic", { body: { room: ROOM, of: bId, count: 1 } })).json[0].id as string;
      const first = await synthetic();
      const held = await a.next("offer", (m) => m.sdp.includes(`${first}::camera`));
      const second = await synthetic();
      await until("the second copy waiting", async () => {
        const st = (await call("GET", `/__control/media/rooms/${ROOM}`)).json;
        return st.participants.find((p: any) => p.userId === "user-a").subscriptions.some((x: any) => x.trackId === `${second}::camera`);
      });
      // a answers and, in the same breath, offers a screen of its own (as a browser sharing does).
      await a.pc.setRemoteDescription({ type: "offer", sdp: held.sdp });
      await a.pc.setLocalDescription(await a.pc.createAnswer());
      const answer = a.pc.localDescription!.sdp;
      const screen = a.pc.addTransceiver(new MediaStreamTrack({ kind: "video" }), { direction: "sendonly" });
      await a.pc.setLocalDescription(await a.pc.createOffer());
      a.send({ type: "answer", target: "sfu", sdp: answer });
      a.send({ type: "offer", target: "sfu", sdp: a.pc.localDescription!.sdp });
      const reply = await a.next("answer");
      const section = String(reply.sdp)
        .split(/\r?\nm=/)
        .find((sec) => sec.includes(`a=mid:${screen.mid}\r`));
      assert.ok(section, `a section for the screen (mid ${screen.mid})`);
      assert.match(section, /^video [1-9]/, "the screen's section is not rejected");
      assert.match(section, /a=recvonly/);
      // The waiting forward still gets its own section.
      a.holdOffers = false;
      const next = await a.next("offer", (m) => m.sdp.includes(`${second}::camera`));
      const again = String(next.sdp)
        .split(/\r?\nm=/)
        .find((sec) => sec.includes(`a=mid:${screen.mid}\r`));
      assert.match(again ?? "", /a=recvonly/, "the screen's section stays the client's");
    } finally {
      clearInterval(fed);
    }
  });

  it("withholds answers to client offers on the fault", async () => {
    const a = join(await peerToken("user-a", "Ada"), {}, { publish: false });
    await a.participantId;
    await until("a connected", () => a.pc.connectionState === "connected");
    await call("POST", "/__control/media/faults", { body: { withholdAnswers: true } });
    a.pc.addTransceiver("video", { direction: "sendonly" });
    const offer = await a.pc.createOffer();
    await a.pc.setLocalDescription(offer);
    a.send({ type: "offer", target: "sfu", sdp: a.pc.localDescription!.sdp });
    await until("offer logged", async () => (await call("GET", `/__control/media/rooms/${ROOM}`)).json.messages.some((m: any) => m.type === "offer"));
    await new Promise((r) => setTimeout(r, 300));
    assert.ok(!a.messages.some((m) => m.type === "answer"));
  });
});
