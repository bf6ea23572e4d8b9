// @vitest-environment jsdom
// The engine's negotiation with the media server, against a fake peer connection and socket: the
// server always opens with an offer of its own recvonly sections, and what the app asks to send
// before that offer is answered must still go out.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CallEngine } from "./engine";

class FakeTrack extends EventTarget {
  readyState = "live";
  enabled = true;
  contentHint = "";
  readonly id: string;
  constructor(readonly kind: "audio" | "video") {
    super();
    this.id = `${kind}-${Math.random().toString(36).slice(2, 8)}`;
  }
  stop() {
    this.readyState = "ended";
  }
  applyConstraints() {
    return Promise.resolve();
  }
}

class FakeStream {
  readonly id = `s-${Math.random().toString(36).slice(2, 8)}`;
  private tracks: FakeTrack[];
  constructor(tracks: FakeTrack[] = []) {
    this.tracks = [...tracks];
  }
  getTracks = () => [...this.tracks];
  getAudioTracks = () => this.tracks.filter((t) => t.kind === "audio");
  getVideoTracks = () => this.tracks.filter((t) => t.kind === "video");
  addTrack = (t: FakeTrack) => void this.tracks.push(t);
  removeTrack = (t: FakeTrack) => void (this.tracks = this.tracks.filter((x) => x !== t));
}

class FakeTransceiver {
  mid: string | null = null;
  currentDirection: string | null = null;
  sender: { track: FakeTrack | null; replaceTrack(t: FakeTrack | null): Promise<void>; getParameters(): object; setParameters(): Promise<void> };
  receiver: { track: { kind: string } };
  constructor(
    kind: "audio" | "video",
    public direction: string,
    track: FakeTrack | null,
  ) {
    const sender = {
      track,
      replaceTrack: async (t: FakeTrack | null) => void (sender.track = t),
      getParameters: () => ({ encodings: [] }),
      setParameters: async () => {},
    };
    this.sender = sender;
    this.receiver = { track: { kind } };
  }
  stop() {
    this.currentDirection = "stopped";
  }
  setCodecPreferences() {}
}

const section = (kind: string, mid: string, direction: string) => `m=${kind} 9 UDP/TLS/RTP/SAVPF 96\r\na=mid:${mid}\r\na=${direction}\r\n`;
const serverOffer = () => "v=0\r\n" + section("audio", "0", "recvonly") + section("video", "1", "recvonly");

/**
 * A peer connection that keeps the signalling states and the transceivers' mids. Like Chromium it
 * refuses to offer again sections whose offer, made before any remote description, was rolled back
 * (a BUNDLE header extension collision once the server's sections are in the bundle).
 */
class FakePeer {
  static last: FakePeer;
  signalingState = "stable";
  connectionState = "new";
  iceConnectionState = "new";
  transceivers: FakeTransceiver[] = [];
  remoteDescription: object | null = null;
  localDescription: { type: string; sdp: string } | null = null;
  onnegotiationneeded: (() => void) | null = null;
  private nextMid = 0;
  private rolledBack = new Set<FakeTransceiver>();
  private pendingLocal: FakeTransceiver[] = [];
  private offeredFirst = false;
  constructor() {
    FakePeer.last = this;
  }
  getTransceivers = () => this.transceivers;
  getSenders = () => this.transceivers.map((t) => t.sender);
  addTransceiver(track: FakeTrack, init: { direction: string }) {
    const t = new FakeTransceiver(track.kind, init.direction, track);
    this.transceivers.push(t);
    this.negotiationNeeded();
    return t;
  }
  private negotiationNeeded() {
    queueMicrotask(() => {
      if (this.signalingState === "stable" && this.transceivers.some((t) => t.mid === null)) this.onnegotiationneeded?.();
    });
  }
  async createOffer() {
    return { type: "offer", sdp: this.describe("offer") };
  }
  async createAnswer() {
    return { type: "answer", sdp: this.describe("answer") };
  }
  private describe(type: string) {
    const out = ["v=0\r\n"];
    for (const t of this.transceivers) {
      if (t.mid === null && type === "answer") continue;
      out.push(section(t.receiver.track.kind, t.mid ?? `new-${this.transceivers.indexOf(t)}`, t.sender.track ? "sendonly" : "inactive"));
    }
    return out.join("");
  }
  async setLocalDescription(d: { type: string; sdp?: string }) {
    if (d.type === "rollback") {
      for (const t of this.pendingLocal) {
        t.mid = null;
        if (this.offeredFirst) this.rolledBack.add(t);
      }
      this.pendingLocal = [];
      this.signalingState = "stable";
      this.localDescription = null;
      return;
    }
    if (d.type === "offer") {
      const fresh = this.transceivers.filter((t) => t.mid === null);
      if (this.remoteDescription && fresh.some((t) => this.rolledBack.has(t)))
        throw new Error("Failed to set local offer sdp: A BUNDLE group contains a codec collision for header extension id=2");
      for (const t of fresh) t.mid = String(this.nextMid++);
      this.pendingLocal = fresh;
      this.offeredFirst = !this.remoteDescription;
      this.signalingState = "have-local-offer";
      this.localDescription = { type: "offer", sdp: this.describe("offer") };
      return;
    } else {
      for (const t of this.transceivers) if (t.mid !== null) t.currentDirection = t.sender.track ? "sendonly" : "inactive";
      this.signalingState = "stable";
      this.negotiationNeeded();
    }
    this.localDescription = { type: d.type, sdp: d.sdp ?? "" };
  }
  async setRemoteDescription(d: { type: string; sdp: string }) {
    this.remoteDescription = d;
    if (d.type === "answer") {
      this.pendingLocal = [];
      this.signalingState = "stable";
      this.negotiationNeeded();
      return;
    }
    for (const s of d.sdp.split(/\r\nm=/).slice(1)) {
      const kind = s.startsWith("audio") ? "audio" : "video";
      const mid = /a=mid:(\S+)/.exec(s)![1]!;
      if (!this.transceivers.some((t) => t.mid === mid)) {
        const t = new FakeTransceiver(kind, "recvonly", null);
        t.mid = mid;
        this.transceivers.push(t);
        this.nextMid = Math.max(this.nextMid, Number(mid) + 1);
      }
    }
    this.signalingState = "have-remote-offer";
  }
  async addIceCandidate() {}
  restartIce() {}
  close() {
    this.signalingState = "closed";
  }
}

class FakeSocket {
  static OPEN = 1;
  static last: FakeSocket;
  readyState = 1;
  sent: Array<Record<string, unknown>> = [];
  onopen: (() => void) | null = null;
  onmessage: ((ev: { data: string }) => void) | null = null;
  onerror: (() => void) | null = null;
  onclose: (() => void) | null = null;
  constructor() {
    FakeSocket.last = this;
  }
  send(text: string) {
    this.sent.push(JSON.parse(text));
  }
  close() {
    this.readyState = 3;
  }
  deliver(msg: object) {
    this.onmessage?.({ data: JSON.stringify(msg) });
  }
}

/** Lets the engine's queued signalling steps and the fake's events run. */
const settle = async () => {
  for (let i = 0; i < 50; i++) await new Promise((r) => setTimeout(r, 0));
};

beforeEach(() => {
  vi.stubGlobal("RTCPeerConnection", FakePeer);
  vi.stubGlobal("WebSocket", FakeSocket);
  vi.stubGlobal("MediaStream", FakeStream);
  vi.stubGlobal("navigator", {
    userAgent: "Linux",
    mediaDevices: { getDisplayMedia: async () => new FakeStream([new FakeTrack("video")]) },
  });
});
afterEach(() => vi.unstubAllGlobals());

describe("negotiation with the media server", () => {
  it("a screen shared before the server's first offer: the microphone and camera go on its sections, then the screen is offered", async () => {
    const mic = new FakeTrack("audio");
    const cam = new FakeTrack("video");
    const engine = new CallEngine(false);
    const media = { audioEnabled: true, videoEnabled: true, stream: new FakeStream([mic, cam]) as unknown as MediaStream };
    await engine.join("room", "Ada", media, "u1", "token");
    const ws = FakeSocket.last;
    const pc = FakePeer.last;
    ws.onopen!();
    ws.deliver({ type: "connected", participant_id: "p1" });

    expect(await engine.toggleScreenShare()).toBe(true);
    await settle();
    ws.deliver({ type: "offer", sdp: serverOffer() });
    await settle();

    const byMid = (mid: string) => pc.transceivers.find((t) => t.mid === mid)?.sender.track;
    expect([byMid("0"), byMid("1")]).toEqual([mic, cam]);
    const states = ws.sent.filter((m) => m.type === "room_event").map((m) => m.data);
    expect(states.at(-1)).toMatchObject({ kind: "media_state", audioEnabled: true, videoEnabled: true, screenSharing: true });
    // The screen's section goes out in an offer after the answer.
    const screen = engine.getSnapshot().screenStream!.getVideoTracks()[0];
    const screenSection = pc.transceivers.find((t) => t.sender.track === screen)!;
    expect(screenSection.mid).not.toBeNull();
    expect(pc.signalingState).toBe("have-local-offer");
    const offer = ws.sent.filter((m) => m.type === "offer").at(-1);
    expect(ws.sent.indexOf(offer!)).toBeGreaterThan(ws.sent.findIndex((m) => m.type === "answer"));
    expect(String(offer!.sdp)).toContain(`a=mid:${screenSection.mid}\r\na=sendonly`);
    // Nothing was offered before: the server opens the negotiation.
    expect(ws.sent.filter((m) => m.type === "offer" || m.type === "answer").map((m) => m.type)).toEqual(["answer", "offer"]);
    engine.dispose();
  });

  it("a server offer crossing the app's own after the first negotiation: the app rolls back, answers, and offers again", async () => {
    const engine = new CallEngine(false);
    const media = { audioEnabled: true, videoEnabled: false, stream: new FakeStream([new FakeTrack("audio")]) as unknown as MediaStream };
    await engine.join("room", "Ada", media, "u1", "token");
    const ws = FakeSocket.last;
    const pc = FakePeer.last;
    ws.onopen!();
    ws.deliver({ type: "offer", sdp: serverOffer() });
    await settle();
    expect(pc.signalingState).toBe("stable");

    expect(await engine.toggleScreenShare()).toBe(true);
    await settle();
    expect(pc.signalingState).toBe("have-local-offer");
    const offers = () => ws.sent.filter((m) => m.type === "offer").length;
    expect(offers()).toBe(1);
    // The server's next offer crosses it (the server keeps its own, as the double does).
    const answers = ws.sent.filter((m) => m.type === "answer").length;
    ws.deliver({ type: "offer", sdp: serverOffer() });
    await settle();
    expect(ws.sent.filter((m) => m.type === "answer")).toHaveLength(answers + 1);
    expect(offers()).toBe(2);
    expect(pc.signalingState).toBe("have-local-offer");
    engine.dispose();
  });
});
