// The engine against a misbehaving media server: a dropped socket, an expired token, answers that
// never come, a media transport closed under a live socket, the server ending the call, a room
// event whose data claims another sender.
import { test } from "node:test";
import assert from "node:assert/strict";
import { join as joinPath } from "node:path";
import { control, double, useServiceDouble } from "../../lib/double.js";
import { useSignedInApp } from "../../lib/shared.js";
import { until } from "../../lib/until.js";
import { appReport, appUntil, join, leave, makeMeeting, newEngine, roomState, ROOM } from "./helpers.js";
import { sqliteRead } from "../../lib/sqlite.js";
import { explained } from "../calls/helpers.js";

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

async function connectedApp() {
  await makeMeeting();
  const adaId = (await double.user("ada@corvanta.test")).id;
  const app = await signedIn();
  await newEngine(app.page);
  await join(app.page, adaId);
  const r = await appUntil(app.page, "connected", (x) => x.state.connected && x.state.localTracks.length === 2, 90_000);
  return { app, r };
}

test("a dropped socket reconnects with attempt 1 of 10 and the same local tracks; the rejoin mints a fresh token", async () => {
  const { app, r } = await connectedApp();
  try {
    const before = r.state.myParticipantId;
    // The token the first join got is worthless from now on: only a fresh one gets back in.
    await control("POST", "/__control/media/expire-tokens");
    await control("POST", "/__control/media/drop", { room: ROOM });
    const back = await appUntil(app.page, "rejoined", (x) => x.state.connected && !!x.state.myParticipantId && x.state.myParticipantId !== before);
    assert.ok(back.errors.includes("Connection lost. Reconnecting... (attempt 1/10)"), JSON.stringify(back.errors));
    assert.deepEqual(back.state.localTracks.sort(), r.state.localTracks.sort());
    assert.equal(back.state.error, null);
    const published = (await roomState()).participants.find((p: any) => p.id === back.state.myParticipantId).published;
    assert.deepEqual(Object.keys(published).sort(), r.state.localTracks.sort());
    const mints = await double.requests(`/meetings/${ROOM}/sfu-token`);
    assert.equal(mints.filter((m) => m.status === 200).length, 2);
  } finally {
    await leave(app.page);
  }
});

test("answers that never come: three watchdog rollbacks, then a reconnect, in the real trace table", async () => {
  await control("POST", "/__control/media/faults", { withholdAnswers: true });
  const { app } = await connectedApp();
  const db = joinPath(app.home.env.XDG_CONFIG_HOME!, "com.vorlumex.corvanta", "corvanta.db");
  const rows = () => sqliteRead(db, "SELECT event FROM sfu_debug ORDER BY id").trim().split("\n");
  try {
    const events = await until(
      "the watchdog's reconnect row",
      () => {
        const list = rows().map((e) => e.replace(/^\d{4} /, ""));
        return list.includes("offer-watchdog-reconnect") ? list : undefined;
      },
      60_000,
    );
    const upTo = events.slice(0, events.indexOf("offer-watchdog-reconnect") + 1);
    assert.equal(upTo.filter((e) => e === "offer-watchdog-rollback").length, 3, upTo.join(","));
    assert.ok(rows().every((e) => /^\d{4} [\w-]+$/.test(e)));
    await until("the reconnect scheduled", () => rows().some((e) => e.endsWith("scheduleReconnect")), 10_000);
  } finally {
    await leave(app.page);
  }
});

test("the server's disconnect ends the call for good: its text, the local media stopped, no rejoin", async () => {
  const { app } = await connectedApp();
  try {
    const minted = async () => (await double.requests(`/meetings/${ROOM}/sfu-token`)).filter((m) => m.status === 200).length;
    const before = await minted();
    await control("POST", "/__control/media/disconnect", { room: ROOM });
    const ended = await appUntil(app.page, "the end of the call", (x) => x.state.error === "The meeting has ended or you no longer have access.");
    assert.equal(ended.state.connected, false);
    assert.deepEqual(ended.state.localTracks, []);
    // A reconnect would have asked for a token and joined again by now (its first delay is 1 s).
    await new Promise((r) => setTimeout(r, 3000));
    assert.equal(await minted(), before);
    assert.deepEqual((await roomState()).participants, []);
    assert.equal((await appReport(app.page)).state.error, "The meeting has ended or you no longer have access.");
  } finally {
    await leave(app.page);
  }
});

test("a media transport closed under a live socket: the engine says it is reconnecting and rejoins with the same tracks", async () => {
  const { app, r } = await connectedApp();
  try {
    const before = r.state.myParticipantId;
    await control("POST", "/__control/media/kill-transport", { room: ROOM });
    const back = await appUntil(app.page, "rejoined", (x) => x.state.connected && !!x.state.myParticipantId && x.state.myParticipantId !== before, 90_000);
    assert.ok(back.errors.includes("Connection lost. Reconnecting... (attempt 1/10)"), JSON.stringify(back.errors));
    assert.deepEqual(back.state.localTracks.sort(), r.state.localTracks.sort());
    assert.equal(back.state.error, null);
  } finally {
    await leave(app.page);
  }
});

test("room events: identity from the envelope; a track_removed for someone else's stream is ignored", async () => {
  const { app, r } = await connectedApp();
  try {
    const me = r.state.myParticipantId!;
    await control("POST", "/__control/media/room-event", {
      room: ROOM,
      from: "p-other",
      display_name: "",
      user_id: "u-other",
      data: { kind: "raise_hand", from: me, userId: "spoofed", displayName: "Spoofed" },
    });
    const got = await appUntil(app.page, "the room event", (x) => x.events.length > 0);
    assert.deepEqual(
      { from: got.events[0]!.from, displayName: got.events[0]!.displayName, userId: got.events[0]!.userId, kind: got.events[0]!.data.kind },
      { from: "p-other", displayName: "Participant", userId: "u-other", kind: "raise_hand" },
    );
    await control("POST", "/__control/media/room-event", {
      room: ROOM,
      from: "p-other",
      display_name: "X",
      user_id: "u",
      data: { kind: "track_removed", streamId: me },
    });
    await control("POST", "/__control/media/room-event", { room: ROOM, from: "p-other", display_name: "X", user_id: "u", data: { kind: "ping" } });
    const after = await appUntil(app.page, "the second event", (x) => x.events.length === 2);
    assert.equal(after.events[1]!.data.kind, "ping", "track_removed never reaches listeners");
    assert.ok((await appReport(app.page)).state.localTracks.length === 2);
  } finally {
    await leave(app.page);
  }
});

test("a server offer crossing the engine's own: the engine rolls its offer back, answers, then offers again", async () => {
  await control("POST", "/__control/media/faults", { offerDuringClientOffer: true });
  const { app, r } = await connectedApp();
  try {
    const me = r.state.myParticipantId!;
    const mine = async () =>
      ((await roomState()).messages as Array<{ from: string; type: string }>)
        .filter((m) => m.from === me && (m.type === "offer" || m.type === "answer"))
        .map((m) => m.type);
    // Its first offer went unanswered (the server's own crossed it); the answer to the server's
    // offer comes before the second offer, which the server answers: both sides end up stable.
    const seen = await explained(
      ROOM,
      until(
        "the offer sent again and answered",
        async () => {
          const types = await mine();
          const second = types.indexOf("offer", types.indexOf("offer") + 1);
          if (second < 0 || !types.slice(types.indexOf("offer"), second).includes("answer")) return undefined;
          const server = (await roomState()).participants.find((p: any) => p.id === me);
          const local = await app.page.evaluate("window.__call.engine.pc && window.__call.engine.pc.signalingState");
          return server?.signaling === "stable" && local === "stable" ? types : undefined;
        },
        30_000,
      ),
    );
    assert.equal(seen[0], "answer", "the first negotiation is the server's");
    assert.equal((await control("POST", "/__control/media/faults", {})).offerDuringClientOffer, false, "the crossing happened");
    const now = await appReport(app.page);
    assert.equal(now.state.myParticipantId, me, "no reconnect");
    assert.ok(!now.errors.some((e) => e?.startsWith("Connection lost")), JSON.stringify(now.errors));
    await explained(
      ROOM,
      until(
        "the camera's three layers",
        async () => {
          const cam = (await roomState()).participants.find((p: any) => p.id === me)?.sources.find((s: any) => s.source === "camera");
          return cam?.rids.join() === "f,h,q";
        },
        30_000,
      ),
    );
  } finally {
    await leave(app.page);
  }
});

test("a member's token outlives nothing but the join: the call stays up past its expiry and a rejoin mints a new one", async () => {
  await control("POST", "/__control/media/faults", { tokenLifetimeMs: 8_000 });
  const { app, r } = await connectedApp();
  try {
    const me = r.state.myParticipantId!;
    await until("the first token expired", async () => (await roomState()).participants.find((p: any) => p.id === me)?.tokenExpired, 30_000);
    assert.equal((await appReport(app.page)).state.connected, true);
    await control("POST", "/__control/media/faults", { tokenLifetimeMs: 3_600_000 });
    await control("POST", "/__control/media/drop", { room: ROOM });
    const back = await appUntil(app.page, "rejoined", (x) => x.state.connected && !!x.state.myParticipantId && x.state.myParticipantId !== me, 60_000);
    assert.equal(back.state.error, null);
    assert.deepEqual(await control("GET", "/__control/media/refusals"), [], "the expired token was never offered again");
    const mints = (await double.requests(`/meetings/${ROOM}/sfu-token`)).filter((m) => m.status === 200);
    assert.equal(mints.length, 2);
  } finally {
    await leave(app.page);
  }
});

test("a caller's token is kept: once expired, ten refused attempts end the call with its text", async () => {
  await makeMeeting();
  const adaId = (await double.user("ada@corvanta.test")).id;
  const token = (await control("POST", "/__control/media/token", { room: ROOM, userId: adaId, displayName: "Ada Lindqvist" })).token;
  const app = await signedIn();
  await newEngine(app.page);
  await join(app.page, adaId, { token });
  try {
    await appUntil(app.page, "connected", (x) => x.state.connected && x.state.localTracks.length === 2);
    await control("POST", "/__control/media/expire-tokens");
    await control("POST", "/__control/media/drop", { room: ROOM });
    // Each pending attempt runs at once when the browser reports being online again.
    const ended = await appUntil(
      app.page,
      "the end after ten attempts",
      (x) => {
        if (x.state.error?.startsWith("Connection lost. Reconnecting")) void app.page.evaluate("window.dispatchEvent(new Event('online'))");
        return x.state.error === "Connection lost. Please check your internet and try again.";
      },
      90_000,
    );
    const attempts = ended.errors.filter((e): e is string => !!e?.startsWith("Connection lost. Reconnecting")).filter((e, i, all) => e !== all[i - 1]);
    assert.deepEqual(
      attempts,
      Array.from({ length: 10 }, (_, i) => `Connection lost. Reconnecting... (attempt ${i + 1}/10)`),
    );
    const refusals = await control("GET", "/__control/media/refusals");
    assert.deepEqual(
      refusals,
      Array.from({ length: 10 }, () => ({ room: ROOM, reason: "expired" })),
    );
    assert.equal((await double.requests(`/meetings/${ROOM}/sfu-token`)).length, 0, "the caller's token is never replaced");
    assert.equal(ended.state.connected, false);
    assert.deepEqual(ended.state.localTracks, []);
  } finally {
    await leave(app.page);
  }
});
