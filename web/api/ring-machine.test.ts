import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { RingMachine, unavailableText, type RingDeps, type RingStoreState } from "./ring-machine";

function setup(names: Record<string, string> = {}, store: Partial<RingStoreState> = {}) {
  const events: Array<[string, any]> = [];
  const st: RingStoreState = {
    activeMeetingId: null,
    autoJoinMeetingId: null,
    setAutoJoinMeeting: vi.fn((id) => (st.autoJoinMeetingId = id)),
    clearActiveCall: vi.fn(() => (st.activeMeetingId = null)),
    setActiveView: vi.fn(),
    ...store,
  };
  const stops: Array<ReturnType<typeof vi.fn>> = [];
  const d = {
    emit: vi.fn((e: string, p: unknown) => events.push([e, p])),
    emitLocal: vi.fn((e: string, p: unknown) => events.push(["local:" + e, p])),
    loopSound: vi.fn(() => {
      const stop = vi.fn();
      stops.push(stop);
      return stop;
    }),
    playSoundFor: vi.fn(),
    sendCallMessage: vi.fn(() => Promise.resolve()),
    endMeeting: vi.fn(() => Promise.resolve()),
    leaveMeeting: vi.fn(() => Promise.resolve()),
    refreshMeetings: vi.fn(),
    toast: vi.fn(),
    notify: vi.fn(),
    memberName: vi.fn(async (id: string) => names[id]),
    myName: () => "Milo Fischer",
    store: () => st,
    changed: vi.fn(),
  } satisfies RingDeps;
  return { m: new RingMachine(d), d, st, events, stops };
}

const ring = (userIds: string[], extra = {}) => ({
  meetingId: "m1",
  kind: "video" as const,
  title: "Sync",
  channelId: "c1",
  callerName: "Ada",
  userIds,
  ...extra,
});
const records = (d: ReturnType<typeof setup>["d"]) => d.sendCallMessage.mock.calls.map((c: unknown[]) => [c[1], (c[2] as { status: string }).status]);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("outgoing ring", () => {
  it("one declines and one never answers: missed at 30 s, not before", async () => {
    const { m, d, events } = setup();
    m.ring(ring(["a", "b"]));
    expect(m.outgoingCall).toEqual({ meetingId: "m1", kind: "video", title: "Sync", channelId: "c1", userIds: ["a", "b"] });
    await m.response({ meetingId: "m1", userId: "a", response: "declined" });
    await vi.advanceTimersByTimeAsync(29_999);
    expect(d.sendCallMessage).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(records(d)).toEqual([["Missed video call", "missed"]]);
    expect(events.filter(([e]) => e === "local:call.ring.expired").map(([, p]) => p)).toEqual([{ meetingId: "m1", userIds: ["b"] }]);
    expect(d.playSoundFor).toHaveBeenCalledWith("/sounds/hang-up-sound.mp3", 1750);
    expect(d.endMeeting).toHaveBeenCalledTimes(1);
    expect(m.outgoingCall).toBeNull();
  });

  it.each([
    ["all decline: declined at once", ["declined", "declined"], [], "Call declined", "declined"],
    ["all unavailable", [], ["a", "b"], "Video call unavailable", "unavailable"],
    ["one declines, one unavailable: missed", ["declined"], ["b"], "Missed video call", "missed"],
  ])("%s", async (_n, responses, unavailable, text, status) => {
    const { m, d } = setup();
    m.ring(ring(["a", "b"]));
    for (const [i, r] of responses.entries()) await m.response({ meetingId: "m1", userId: ["a", "b"][i], response: r });
    if (unavailable.length) await m.unavailable({ meetingId: "m1", userIds: unavailable });
    expect(records(d)).toEqual([[text, status]]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(d.sendCallMessage).toHaveBeenCalledTimes(1);
  });

  it("a voice call's record says voice", async () => {
    const { m, d } = setup();
    m.ring(ring(["a"], { kind: "audio" }));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(records(d)).toEqual([["Missed voice call", "missed"]]);
  });

  it("merging a second ring keeps earlier declines and restarts the call timer and ring-back", async () => {
    const { m, d, stops } = setup();
    m.ring(ring(["a", "b"]));
    await vi.advanceTimersByTimeAsync(10_000);
    await m.response({ meetingId: "m1", userId: "a", response: "declined" });
    m.ring(ring(["c"]));
    expect(stops[0]).toHaveBeenCalled();
    expect(stops[1]).not.toHaveBeenCalled();
    expect(m.outgoingCall?.userIds).toEqual(["a", "b", "c"]);
    await m.response({ meetingId: "m1", userId: "b", response: "declined" });
    await m.response({ meetingId: "m1", userId: "c", response: "declined" });
    expect(records(d)).toEqual([["Call declined", "declined"]]);
  });

  it("acceptance stops ringing and sets the auto-join, unless the meeting is already the active call", async () => {
    const { m, st, stops } = setup();
    m.ring(ring(["a"]));
    await m.response({ meetingId: "m1", userId: "a", response: "accepted" });
    expect(st.autoJoinMeetingId).toBe("m1");
    expect(stops[0]).toHaveBeenCalled();
    expect(m.outgoingCall).toBeNull();
    const active = setup({}, { activeMeetingId: "m1" });
    active.m.ring(ring(["a"]));
    await active.m.response({ meetingId: "m1", userId: "a", response: "accepted" });
    expect(active.st.setAutoJoinMeeting).not.toHaveBeenCalled();
  });

  it("a response from someone not rung changes nothing and raises no notification; a decline names the member", async () => {
    const { m, d } = setup({ a: "Milo Fischer" });
    m.ring(ring(["a"]));
    await m.response({ meetingId: "m1", userId: "intruder", response: "declined", userName: "Ada" });
    await m.response({ meetingId: "other", userId: "a", response: "accepted" });
    expect(d.notify).not.toHaveBeenCalled();
    expect(m.outgoingCall).not.toBeNull();
    await m.response({ meetingId: "m1", userId: "a", response: "declined", userName: "Someone Else" });
    expect(d.notify).toHaveBeenCalledWith("Call declined", "Milo Fischer declined the call");
    const unknown = setup();
    unknown.m.ring(ring(["z"]));
    await unknown.m.response({ meetingId: "m1", userId: "z", response: "declined", userName: "Zed" });
    await unknown.m.response({ meetingId: "m1", userId: "z", response: "declined" });
    expect(unknown.d.notify.mock.calls.map((c: unknown[]) => c[1])).toEqual(["Zed declined the call", "The participant declined the call"]);
  });

  it("a participant joining stops ring-back; the call goes on and no record is written at timeout", async () => {
    const { m, d, stops } = setup();
    m.ring(ring(["a"]));
    m.participantJoined({ meetingId: "m1", userId: "a" });
    expect(stops[0]).toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(d.sendCallMessage).not.toHaveBeenCalled();
    expect(d.endMeeting).not.toHaveBeenCalled();
  });

  it("cancel before anyone joined ends the meeting and writes missed; after a join writes nothing", async () => {
    const { m, d, st, events } = setup({}, { activeMeetingId: "m1", autoJoinMeetingId: "m1" });
    m.ring(ring(["a", "b"]));
    m.cancel("m1");
    expect(events.filter(([e]) => e === "call.cancel").map(([, p]) => p)).toEqual([{ meetingId: "m1", userIds: ["a", "b"], channelId: "c1" }]);
    expect(st.clearActiveCall).toHaveBeenCalled();
    expect(st.setAutoJoinMeeting).toHaveBeenCalledWith(null);
    expect(d.endMeeting).toHaveBeenCalledWith("m1");
    expect(records(d)).toEqual([["Missed video call", "missed"]]);
    const joined = setup();
    joined.m.ring(ring(["a", "b"]));
    await joined.m.response({ meetingId: "m1", userId: "a", response: "accepted" });
    joined.m.cancel("m1");
    expect(joined.events.filter(([e]) => e === "call.cancel").map(([, p]) => p.userIds)).toEqual([["b"]]);
    expect(joined.d.sendCallMessage).not.toHaveBeenCalled();
    expect(joined.d.endMeeting).not.toHaveBeenCalled();
    const idle = setup();
    idle.m.cancel("nothing");
    expect(idle.events).toEqual([]);
  });

  it("ringing more people from inside a call emits the ring without an outgoing screen", async () => {
    const { m, events, d } = setup();
    m.ring(ring(["a"]), { trackOutgoing: false });
    expect(m.outgoingCall).toBeNull();
    expect(d.loopSound).not.toHaveBeenCalled();
    expect(events.map(([e]) => e)).toEqual(["call.ring"]);
    await vi.advanceTimersByTimeAsync(30_000);
    expect(events.map(([e]) => e)).toEqual(["call.ring", "call.cancel", "local:call.ring.expired"]);
    expect(d.endMeeting).not.toHaveBeenCalled();
  });

  it("the meeting ending stops the ringing and its timers", async () => {
    const { m, d } = setup();
    m.ring(ring(["a"]));
    m.ended("m1");
    expect(m.outgoingCall).toBeNull();
    await vi.advanceTimersByTimeAsync(30_000);
    expect(d.emit.mock.calls.map((c: unknown[]) => c[0])).toEqual(["call.ring"]);
  });

  it("a failing end falls back to leaving; failures are ignored", async () => {
    const { m, d } = setup();
    d.endMeeting.mockImplementation(() => Promise.reject(new Error("x")));
    d.sendCallMessage.mockImplementation(() => Promise.reject(new Error("y")));
    m.ring(ring(["a"]));
    await vi.advanceTimersByTimeAsync(30_000);
    expect(d.leaveMeeting).toHaveBeenCalledWith("m1");
    expect(d.refreshMeetings).toHaveBeenCalled();
  });

  it("the unavailable toast names people, counts them, or says that person", async () => {
    const { m, d } = setup({ a: "Milo Fischer" });
    m.ring(ring(["a", "b", "c"]));
    await m.unavailable({ meetingId: "m1", userIds: ["a"] });
    await m.unavailable({ meetingId: "m1", userIds: ["b", "c"] });
    expect(d.toast.mock.calls.map((c: unknown[]) => c[0])).toEqual([
      "Milo Fischer is offline — the call couldn't be connected.",
      "2 people are offline — the call couldn't be connected.",
    ]);
    expect([unavailableText([], 1), unavailableText(["A", "B"], 2)]).toEqual([
      "That person is offline — the call couldn't be connected.",
      "A, B are offline — the call couldn't be connected.",
    ]);
  });
});

describe("incoming ring", () => {
  it.each([
    [{ kind: "video", callerName: "Ada", title: "Sync" }, "Incoming video call", "Ada is calling · Sync"],
    [{ kind: "audio" }, "Incoming audio call", "Someone is calling"],
    // A conversation's call titled after the callee, as the caller sees them, names the caller to the callee.
    [{ kind: "video", callerName: "Ada", title: "Milo Fischer video call" }, "Incoming video call", "Ada is calling · Ada video call"],
  ])("notifies %j", (p, title, body) => {
    const { m, d } = setup();
    m.incoming({ meetingId: "m1", callerId: "c", ...(p as object) });
    expect(d.notify).toHaveBeenCalledWith(title, body);
  });

  it("closes after 30 s without sending a response, or when the caller's call ends", async () => {
    const { m, d } = setup();
    m.incoming({ meetingId: "m1", callerId: "c", kind: "video" });
    await vi.advanceTimersByTimeAsync(29_999);
    expect(m.incomingCall?.meetingId).toBe("m1");
    await vi.advanceTimersByTimeAsync(1);
    expect(m.incomingCall).toBeNull();
    expect(d.emit).not.toHaveBeenCalled();
    m.incoming({ meetingId: "m2", callerId: "c", kind: "video" });
    m.ended("other");
    expect(m.incomingCall?.meetingId).toBe("m2");
    m.ended("m2");
    expect(m.incomingCall).toBeNull();
  });
});
