import { afterEach, describe, expect, it, vi } from "vitest";
import { IceBatcher, type IceMessage } from "./ice-batch";
import { addParticipant, participantOfTrack, participantsFromServer, streamBelongsTo } from "./participants";
import { chooseLayer, layerChanges, type Rid } from "./layers";
import { reconnectDelayMs, TEXT } from "./constants";
import { watchdogTick } from "./watchdog";
import { traceRow, trace, resetTraceForTests, TRACE_CREATE, TRACE_INSERT } from "./trace";
import { recvonlyMids, h264First } from "./sdp";
import { cameraEncodings } from "./encodings";

afterEach(() => vi.useRealTimers());

describe("ICE batching", () => {
  it("sends candidates of 25 ms as one message per media section, a list when more than one", () => {
    vi.useFakeTimers();
    const sent: IceMessage[] = [];
    const b = new IceBatcher((m) => sent.push(m));
    b.add({ candidate: "a", sdpMid: "0", sdpMLineIndex: 0 });
    b.add({ candidate: "b", sdpMid: "0", sdpMLineIndex: 0 });
    vi.advanceTimersByTime(10);
    b.add({ candidate: "c", sdpMid: "0", sdpMLineIndex: 0 });
    b.add({ candidate: "d", sdpMid: "1", sdpMLineIndex: 1 });
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(15);
    expect(sent).toEqual([
      { type: "ice", target: "sfu", candidate: ["a", "b", "c"], sdp_mid: "0", sdp_m_line_index: 0 },
      { type: "ice", target: "sfu", candidate: "d", sdp_mid: "1", sdp_m_line_index: 1 },
    ]);
    // A later candidate starts a new batch; the end of gathering flushes at once.
    b.add({ candidate: "e", sdpMid: "0", sdpMLineIndex: 0 });
    b.flush();
    expect(sent[2]).toMatchObject({ candidate: "e" });
    vi.advanceTimersByTime(100);
    expect(sent).toHaveLength(3);
  });
});

describe("track → participant", () => {
  const known = ["p1", "p2"];
  it.each([
    ["screen stream", "x", "screen-p9", "screen-p9"],
    ["known stream id", "t", "p2", "p2"],
    ["track id prefix", "p1::camera", "unknown", "p1"],
    ["track id suffix", "video-p2", undefined, "p2"],
    ["unknown: the stream id", "t1", "s7", "s7"],
    ["unknown, no stream: the track id", "t1", undefined, "t1"],
  ])("%s", (_n, track, stream, owner) => expect(participantOfTrack(track, stream, known)).toBe(owner));

  it("leaves out the user's own participant and user ids, one entry per user", () => {
    const list = participantsFromServer(
      [
        { id: "me", display_name: "Me", user_id: "u-me" },
        { id: "other-device", display_name: "Me too", user_id: "u-me" },
        { id: "p1", display_name: "One", user_id: "u1" },
        { id: "p1b", display_name: "One again", user_id: "u1" },
        { id: "g", display_name: "Guest", user_id: null },
      ],
      "me",
      "u-me",
    );
    expect(list).toEqual([
      { id: "p1b", displayName: "One again", userId: "u1" },
      { id: "g", displayName: "Guest", userId: null },
    ]);
    expect(addParticipant(list, { id: "me", displayName: "", userId: null }, "me", "u-me")).toBe(list);
  });

  it.each([
    ["own id", "p1", "p1", true],
    ["own screen", "screen-p1", "p1", true],
    ["own track", "p1::camera", "p1", true],
    ["someone else's", "p2", "p1", false],
    ["someone else's screen", "screen-p2", "p1", false],
    ["a prefix that is not a boundary", "p10", "p1", false],
    ["no sender", "p1", "", false],
  ])("track_removed ownership: %s", (_n, stream, from, owned) => expect(streamBelongsTo(stream, from)).toBe(owned));
});

describe("layer choice", () => {
  it.each<[string, boolean, boolean, number, Rid]>([
    ["camera, 6 remote", false, false, 6, "h"],
    ["camera, 7 remote", false, false, 7, "q"],
    ["screen, 7 remote", true, false, 7, "f"],
    ["active speaker, 7 remote", false, true, 7, "f"],
    ["active speaker, 1 remote", false, true, 1, "f"],
  ])("%s", (_n, screen, speaker, remote, rid) => expect(chooseLayer(screen, speaker, remote)).toBe(rid));

  it("sends a layer only when it changed", () => {
    const last = new Map<string, Rid>();
    const tracks = [
      { trackId: "a::camera", owner: "a", isScreen: false },
      { trackId: "b::screen", owner: "b", isScreen: true },
    ];
    expect(layerChanges(tracks, null, 2, last)).toEqual([
      { track_id: "a::camera", rid: "h" },
      { track_id: "b::screen", rid: "f" },
    ]);
    expect(layerChanges(tracks, null, 2, last)).toEqual([]);
    expect(layerChanges(tracks, "a", 2, last)).toEqual([{ track_id: "a::camera", rid: "f" }]);
  });

  it("gives the full layer to what is shown large, in a crowded room too, and takes it back when it shrinks", () => {
    const last = new Map<string, Rid>();
    const tracks = [
      { trackId: "a::camera", owner: "a", isScreen: false, entry: "a" },
      { trackId: "c::camera", owner: "c", isScreen: false, entry: "c" },
    ];
    expect(layerChanges(tracks, null, 7, last, new Set(["a"]))).toEqual([
      { track_id: "a::camera", rid: "f" },
      { track_id: "c::camera", rid: "q" },
    ]);
    expect(layerChanges(tracks, null, 2, last, new Set(["c"]))).toEqual([
      { track_id: "a::camera", rid: "h" },
      { track_id: "c::camera", rid: "f" },
    ]);
  });
});

describe("reconnect", () => {
  it("waits 1, 2, 4, 8, 15, then 30 s; the 10th uses the last", () => {
    expect([1, 2, 3, 4, 5, 6, 7, 8, 9, 10].map(reconnectDelayMs)).toEqual([1, 2, 4, 8, 15, 30, 30, 30, 30, 30].map((s) => s * 1000));
    expect(TEXT.reconnecting(1)).toBe("Connection lost. Reconnecting... (attempt 1/10)");
    expect(TEXT.gaveUp).toBe("Connection lost. Please check your internet and try again.");
  });
});

describe("offer watchdog", () => {
  it("rolls back three times, reconnects at the fourth expiry, and resets outside have-local-offer", () => {
    const s = { offerSentAt: 0, rollbacks: 0 };
    const actions: string[] = [];
    for (let t = 2000; t <= 30000; t += 2000) actions.push(watchdogTick(s, "have-local-offer", t));
    expect(actions.filter((a) => a !== "none")).toEqual(["rollback", "rollback", "rollback", "reconnect"]);
    // Ticks every 2 s: expiries at 6, 12 and 18 s, the reconnect at 24 s (at least 20 s after the offer).
    expect((actions.indexOf("reconnect") + 1) * 2000).toBe(24000);
    const r = { offerSentAt: 0, rollbacks: 2 };
    expect(watchdogTick(r, "stable", 9000)).toBe("none");
    expect(r).toEqual({ offerSentAt: null, rollbacks: 0 });
  });
});

describe("trace", () => {
  it("numbers events, keeps the detail to 4,000 characters and null without one", () => {
    const now = new Date("2026-01-02T03:04:05.000Z");
    expect(traceRow(7, "join", { roomId: "r" }, now)).toEqual(["2026-01-02T03:04:05.000Z", "0007 join", '{"roomId":"r"}']);
    expect(traceRow(12345, "ws-error", undefined, now)).toEqual(["2026-01-02T03:04:05.000Z", "12345 ws-error", null]);
    expect(traceRow(1, "x", { s: "y".repeat(5000) }, now)[2]).toHaveLength(4000);
  });

  it("creates the table before every insert and swallows failures", async () => {
    await resetTraceForTests();
    const calls: string[] = [];
    let fail = true;
    const open = async () => ({
      execute: async (q: string) => {
        calls.push(q);
        if (fail && q === TRACE_INSERT) throw new Error("disk full");
        return {};
      },
    });
    trace("join", {}, { native: true, open });
    trace("leave", {}, { native: true, open });
    trace("ignored", {}, { native: false, open });
    fail = false;
    await resetTraceForTests();
    expect(calls).toEqual([TRACE_CREATE, TRACE_INSERT, TRACE_CREATE, TRACE_INSERT]);
  });
});

describe("session descriptions and encodings", () => {
  it("finds the server's recvonly sections by mid", () => {
    const sdp = ["v=0", "m=audio 9 UDP", "a=mid:0", "a=recvonly", "m=video 9 UDP", "a=mid:1", "a=recvonly", "m=video 9 UDP", "a=mid:2", "a=sendonly", ""].join(
      "\r\n",
    );
    expect([...recvonlyMids(sdp)]).toEqual(["0", "1"]);
  });

  it("puts H.264 first, or changes nothing without it", () => {
    expect(h264First([{ mimeType: "video/VP8" }, { mimeType: "video/H264" }])?.map((c) => c.mimeType)).toEqual(["video/H264", "video/VP8"]);
    expect(h264First([{ mimeType: "video/VP8" }])).toBeNull();
  });

  it("gives the camera's rid encodings the table's rates, or the three layers", () => {
    expect(cameraEncodings([{ rid: "h" }, { rid: "f" }])).toEqual([
      { rid: "h", maxBitrate: 900_000, scaleResolutionDownBy: 2 },
      { rid: "f", maxBitrate: 2_500_000, scaleResolutionDownBy: 1 },
    ]);
    expect(cameraEncodings([{}]).map((e) => e.rid)).toEqual(["f", "h", "q"]);
  });
});
