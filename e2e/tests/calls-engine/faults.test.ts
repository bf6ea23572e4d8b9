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

useServiceDouble();
const signedIn = useSignedInApp("ada@corvanta.test");

async function connectedApp() {
  await makeMeeting();
  const adaId = (await double.user("ada@corvanta.test")).id;
  const app = await signedIn();
  await newEngine(app.page);
  await join(app.page, adaId);
  const r = await appUntil(app.page, "connected", (x) => x.state.connected && x.state.localTracks.length === 2);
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
    await control("POST", "/__control/media/room-event", { room: ROOM, from: "p-other", display_name: "X", user_id: "u", data: { kind: "track_removed", streamId: me } });
    await control("POST", "/__control/media/room-event", { room: ROOM, from: "p-other", display_name: "X", user_id: "u", data: { kind: "ping" } });
    const after = await appUntil(app.page, "the second event", (x) => x.events.length === 2);
    assert.equal(after.events[1]!.data.kind, "ping", "track_removed never reaches listeners");
    assert.ok((await appReport(app.page)).state.localTracks.length === 2);
  } finally {
    await leave(app.page);
  }
});
