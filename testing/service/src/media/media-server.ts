// The media server of the double: a selective forwarding unit on werift. Each client has one peer
// connection; the server offers it one recvonly audio and one recvonly simulcast video section, then
// one sendonly section per forwarded track, and forwards RTP, switching each subscriber's video
// layer at the next key frame. Faults for tests are switched on through the control routes.
import type { WebSocket } from "ws";
import {
  MediaStream,
  MediaStreamTrack,
  RTCPeerConnection,
  RTCRtpCodecParameters,
  useAudioLevelIndication,
  useNACK,
  usePLI,
  useREMB,
  useRepairedRtpStreamId,
  useSdesMid,
  useSdesRTPStreamId,
  type RTCRtpTransceiver,
  type RtpPacket,
} from "werift";
import { checkMediaToken, type MediaToken } from "./token.ts";
import { mediaSections, unbundleRejected } from "./sdp-sections.ts";
import { canSend, LayerSwitch, remb, routeLossToSenders } from "./forwarding.ts";

export type Source = "camera" | "microphone" | "screen" | "screen_audio";
type Kind = "audio" | "video";

/** Media arriving from one publisher for one source; simulcast layers keyed by rid ("" without). */
interface Incoming {
  owner: Client;
  source: Source;
  kind: Kind;
  transceiver: RTCRtpTransceiver;
  layers: Map<string, { ssrc: number; packets: number; last: number }>;
  listeners: Set<(layer: string, rtp: RtpPacket) => void>;
}

interface Forward {
  /** "<participant>::<source>" as the subscriber sees it. */
  trackId: string;
  streamId: string;
  kind: Kind;
  from: Incoming;
  transceiver: RTCRtpTransceiver;
  want: string;
  sw: LayerSwitch;
  unlisten: () => void;
  lastPli: number;
}

interface Client {
  id: string;
  ws: WebSocket;
  roomId: string;
  token: MediaToken;
  pc: RTCPeerConnection | null;
  /** Client track id → source, from "publish". */
  published: Map<string, Source>;
  incoming: Incoming[];
  forwards: Map<string, Forward>;
  chain: Promise<void>;
  renegotiate: boolean;
  pendingIce: Array<{ candidate: string; sdpMid?: string; sdpMLineIndex?: number }>;
  rembTimer?: NodeJS.Timeout;
  /** The server's own recvonly sections (their tracks default to microphone and camera). */
  serverRecv: RTCRtpTransceiver[];
}

/** A participant without a browser: it re-forwards a real publisher's tracks. */
interface Synthetic {
  id: string;
  name: string;
  userId: string;
  of: string;
}

interface Room {
  id: string;
  clients: Map<string, Client>;
  synthetic: Map<string, Synthetic>;
  messages: Array<{ from: string; type: string; [k: string]: unknown }>;
}

export interface MediaFaults {
  refuseJoin: boolean;
  withholdAnswers: boolean;
  /** One-shot: the next client offer is met by a server offer instead of an answer. */
  offerDuringClientOffer: boolean;
}

const VP8 = () => new RTCRtpCodecParameters({ mimeType: "video/VP8", clockRate: 90000, rtcpFeedback: [useNACK(), usePLI(), useREMB()] });
const OPUS = () => new RTCRtpCodecParameters({ mimeType: "audio/opus", clockRate: 48000, channels: 2 });

let seq = 0;
/** Stands in for a forward's mid while a client's offer is applied (no section can be named so). */
const NOT_OFFERED = " not offered";

export class MediaServer {
  rooms = new Map<string, Room>();
  faults: MediaFaults = { refuseJoin: false, withholdAnswers: false, offerDuringClientOffer: false };
  /** Tokens issued before this time are refused ("expire now"). */
  revokedBefore = 0;
  /** Participant id → the camera layer it gets whatever it asks for (to compare against its choice). */
  pinned = new Map<string, string>();
  /** Joins turned away, in order: the room and why. */
  refusals: Array<{ room: string; reason: string }> = [];

  reset(): void {
    for (const room of this.rooms.values()) for (const c of room.clients.values()) this.drop(c);
    this.rooms.clear();
    this.faults = { refuseJoin: false, withholdAnswers: false, offerDuringClientOffer: false };
    this.revokedBefore = 0;
    this.refusals = [];
    this.pinned.clear();
  }

  accept(ws: WebSocket): void {
    let client: Client | null = null;
    ws.on("message", (raw) => {
      let msg: any;
      try {
        msg = JSON.parse(String(raw));
      } catch {
        return send(ws, { type: "error", message: "Invalid message" });
      }
      if (!msg || typeof msg.type !== "string") return;
      if (!client) {
        if (msg.type === "join") client = this.join(ws, msg);
        return;
      }
      this.log(client, msg);
      this.handle(client, msg);
    });
    ws.on("close", () => {
      if (client) this.leave(client);
    });
    ws.on("error", () => {});
  }

  private log(c: Client, msg: any): void {
    const room = this.rooms.get(c.roomId);
    if (!room) return;
    const { sdp: _sdp, ...rest } = msg;
    room.messages.push({ from: c.id, ...rest });
    if (room.messages.length > 500) room.messages.shift();
  }

  private join(ws: WebSocket, msg: any): Client | null {
    const roomId = String(msg.room_id ?? "");
    const check = checkMediaToken(msg.token, roomId);
    if (!check.ok || check.token.iat <= this.revokedBefore) {
      const reason = check.ok ? "expired" : check.reason;
      this.refusals.push({ room: roomId, reason });
      send(ws, { type: "error", message: reason === "expired" ? "Your call token has expired" : "Invalid call token" });
      ws.close(4001, "token");
      return null;
    }
    if (this.faults.refuseJoin) {
      this.refusals.push({ room: roomId, reason: "refused" });
      send(ws, { type: "error", message: "Joining this call was refused" });
      ws.close(4003, "refused");
      return null;
    }
    let room = this.rooms.get(roomId);
    if (!room) this.rooms.set(roomId, (room = { id: roomId, clients: new Map(), synthetic: new Map(), messages: [] }));
    const c: Client = {
      id: `p-${++seq}-${Math.random().toString(36).slice(2, 8)}`,
      ws,
      roomId,
      token: check.token,
      pc: null,
      published: new Map(),
      incoming: [],
      forwards: new Map(),
      chain: Promise.resolve(),
      renegotiate: false,
      pendingIce: [],
      serverRecv: [],
    };
    this.log(c, { type: "join", room_id: roomId });
    send(ws, { type: "connected", participant_id: c.id });
    for (const other of room.clients.values()) send(other.ws, { type: "participant_joined", ...this.entry(c) });
    room.clients.set(c.id, c);
    send(ws, { type: "room_state", participants: this.participants(room) });
    this.startPeer(c, room);
    return c;
  }

  private entry(c: Client) {
    // The identity comes from the token, never from what the client said in "join".
    return { participant_id: c.id, display_name: c.token.name, user_id: c.token.user };
  }

  private participants(room: Room) {
    return [
      ...[...room.clients.values()].map((c) => ({ id: c.id, display_name: c.token.name, user_id: c.token.user })),
      ...[...room.synthetic.values()].map((s) => ({ id: s.id, display_name: s.name, user_id: s.userId })),
    ];
  }

  private startPeer(c: Client, room: Room): void {
    // One mid extension object for both kinds: werift numbers the lists in turn, and a bundle needs
    // the same id for the same extension in every section.
    const mid = useSdesMid();
    const pc = new RTCPeerConnection({
      codecs: { audio: [OPUS()], video: [VP8()] },
      headerExtensions: {
        audio: [mid, useAudioLevelIndication()],
        video: [mid, useSdesRTPStreamId(), useRepairedRtpStreamId()],
      },
      // Machines whose only interface is loopback still get a candidate.
      iceAdditionalHostAddresses: ["127.0.0.1"],
      iceUseIpv6: false,
      bundlePolicy: "max-bundle",
    });
    c.pc = pc;
    routeLossToSenders(pc);
    pc.onIceCandidate.subscribe((cand) => {
      if (!cand || c.pc !== pc) return;
      send(c.ws, { type: "ice", candidate: cand.candidate, sdp_m_line_index: cand.sdpMLineIndex ?? 0, sdp_mid: cand.sdpMid ?? "0" });
    });
    pc.onTransceiverAdded.subscribe((t) => {
      // werift would hand an inactive section (one the client answered inactive, or stopped) to
      // the next new transceiver under its old mid, whatever its kind, and a browser refuses the
      // offer ("The order of m-lines ..."): every new transceiver gets a section of its own.
      (t as { usedForSender: boolean }).usedForSender = true;
      this.watchReceiver(c, t);
    });
    const audio = pc.addTransceiver("audio", { direction: "recvonly" });
    const video = pc.addTransceiver("video", {
      direction: "recvonly",
      simulcast: ["f", "h", "q"].map((rid) => ({ rid, direction: "recv" as const })),
    });
    c.serverRecv = [audio, video];
    this.watchReceiver(c, audio);
    this.watchReceiver(c, video);
    for (const inc of this.sources(room)) if (inc.subscriberId !== c.id) this.addForward(c, inc.id, inc.from);
    this.negotiate(c);
    // Without bandwidth feedback Chromium never sends its top layer.
    c.rembTimer = setInterval(() => {
      const ssrcs = c.incoming.filter((i) => i.kind === "video").flatMap((i) => [...i.layers.values()].map((l) => l.ssrc));
      const t = c.incoming.find((i) => i.kind === "video")?.transceiver;
      if (!t || ssrcs.length === 0 || c.pc !== pc) return;
      t.receiver.dtlsTransport.sendRtcp([remb(t.receiver.rtcpSsrc, ssrcs, 10_000_000)]).catch(() => {});
    }, 500);
  }

  private watchedTransceivers = new WeakSet<RTCRtpTransceiver>();
  /** Receiving sections whose source ended: unpublished, stopped or given to another section. */
  private retired = new WeakSet<RTCRtpTransceiver>();

  /** Ends what the client's source on `t` fed: the forwards of it are taken back from everyone. */
  private retire(c: Client, t: RTCRtpTransceiver): void {
    this.retired.add(t);
    const inc = c.incoming.find((i) => i.transceiver === t);
    if (!inc) return;
    c.incoming = c.incoming.filter((i) => i !== inc);
    const room = this.rooms.get(c.roomId);
    for (const other of room?.clients.values() ?? []) {
      for (const [id, f] of other.forwards) if (f.from === inc) this.removeForward(other, id);
    }
  }

  /**
   * Before a client's offer is applied: a section it stopped (port 0) stays in its place as an
   * inactive one, and a section it reuses for a new one under a new mid drops the transceiver that
   * had it, which werift would otherwise keep at the same place and give the new mid.
   */
  private followClientSections(c: Client, pc: RTCPeerConnection, sdp: string): void {
    const list = pc.getTransceivers();
    for (const s of mediaSections(sdp)) {
      for (const t of [...list]) {
        if (s.rejected && t.mid === s.mid) {
          if (t.direction !== "inactive") t.setDirection("inactive");
          this.retire(c, t);
        } else if (t.mLineIndex === s.index && t.mid !== null && t.mid !== s.mid) {
          this.retire(c, t);
          list.splice(list.indexOf(t), 1);
          // Out of werift's list its close would miss it, and its timers would keep running.
          t.forceStop();
        }
      }
    }
  }

  /**
   * werift gives a new section of the client's offer to any transceiver of its kind that has no mid
   * yet, and a forward added since the last server offer has none: it would take, say, the
   * client's new screen section, answer it inactive, and the screen would never arrive. Such
   * forwards sit the offer out under a placeholder mid and get sections of their own in the next
   * server offer (already queued behind this one, or due once the connection is stable).
   */
  private async applyClientOffer(pc: RTCPeerConnection, sdp: string): Promise<void> {
    const waiting = pc.getTransceivers().filter((t) => t.mid === null);
    for (const t of waiting) t.mid = NOT_OFFERED;
    try {
      await pc.setRemoteDescription({ type: "offer", sdp });
    } finally {
      for (const t of waiting) if (t.mid === NOT_OFFERED) t.mid = null;
    }
  }

  private watchReceiver(c: Client, t: RTCRtpTransceiver): void {
    if (this.watchedTransceivers.has(t)) return;
    this.watchedTransceivers.add(t);
    t.onTrack.subscribe((track) => {
      const kind = track.kind as Kind;
      const layer = track.rid ?? "";
      const entry = { ssrc: track.ssrc ?? 0, packets: 0, last: 0 };
      // A source exists from its first packet: sections the client does not send on stay silent.
      track.onReceiveRtp.subscribe((rtp) => {
        let inc = c.incoming.find((i) => i.transceiver === t);
        if (!inc) {
          // Packets still on their way after an unpublish or a stop start nothing new.
          if (this.retired.has(t)) return;
          const serverMade = c.serverRecv.includes(t);
          const clientTrack = t.receiver.remoteTrackId ?? "";
          const source: Source =
            c.published.get(clientTrack) ?? (serverMade ? (kind === "audio" ? "microphone" : "camera") : kind === "audio" ? "screen_audio" : "screen");
          inc = { owner: c, source, kind, transceiver: t, layers: new Map(), listeners: new Set() };
          c.incoming.push(inc);
          inc.layers.set(layer, entry);
          this.announce(c, inc);
        }
        if (!inc.layers.has(layer)) inc.layers.set(layer, entry);
        entry.ssrc = rtp.header.ssrc;
        // Padding (bandwidth probes) carries no media: a stopped sender may still send it.
        if (rtp.payload.length > 0) entry.packets++;
        entry.last = Date.now();
        for (const l of inc.listeners) l(layer, rtp);
      });
    });
  }

  /** Every forwardable source of the room, under the participant id subscribers see it as. */
  private sources(room: Room): Array<{ id: string; from: Incoming; subscriberId: string }> {
    const out: Array<{ id: string; from: Incoming; subscriberId: string }> = [];
    for (const c of room.clients.values()) {
      for (const inc of c.incoming) {
        out.push({ id: c.id, from: inc, subscriberId: c.id });
        for (const s of room.synthetic.values()) if (s.of === c.id) out.push({ id: s.id, from: inc, subscriberId: "" });
      }
    }
    return out;
  }

  /** A new incoming source is offered to everyone else in the room (and through synthetic copies). */
  private announce(c: Client, inc: Incoming): void {
    const room = this.rooms.get(c.roomId);
    if (!room) return;
    for (const other of room.clients.values()) {
      if (other.id !== c.id) {
        this.addForward(other, c.id, inc);
        this.negotiate(other);
      }
      for (const s of room.synthetic.values())
        if (s.of === c.id) {
          this.addForward(other, s.id, inc);
          this.negotiate(other);
        }
    }
  }

  private addForward(sub: Client, ownerId: string, inc: Incoming): void {
    const pc = sub.pc;
    if (!pc) return;
    const screen = inc.source === "screen" || inc.source === "screen_audio";
    const trackId = `${ownerId}::${inc.source}`;
    if (sub.forwards.has(trackId)) return;
    const streamId = screen ? `screen-${ownerId}` : ownerId;
    const track = new MediaStreamTrack({ kind: inc.kind, id: trackId });
    const transceiver = pc.addTransceiver(track, { direction: "sendonly", streams: [new MediaStream({ id: streamId })] });
    // The msid line names the forwarded track "<participant>::<source>" in the participant's stream.
    (transceiver.sender as { trackId: string }).trackId = trackId;
    transceiver.sender.streamIds = [streamId];
    const fwd: Forward = {
      trackId,
      streamId,
      kind: inc.kind,
      from: inc,
      transceiver,
      want: inc.kind === "video" && !screen ? (this.pinned.get(sub.id) ?? "h") : "f",
      sw: new LayerSwitch(),
      unlisten: () => {},
      lastPli: 0,
    };
    const listener = (layer: string, rtp: RtpPacket) => {
      // A key frame taken before the section can send would be dropped, and the switch would go on
      // with frames that need it.
      if (!canSend(transceiver)) return;
      const wanted = this.effectiveLayer(fwd);
      const out = fwd.sw.take(layer, rtp, wanted, fwd.kind === "video");
      if (!out) {
        if (fwd.kind === "video" && layer === wanted) this.requestKeyframe(fwd);
        return;
      }
      out.header.extensions = this.carriedExtensions(inc.transceiver, transceiver, out.header.extensions);
      transceiver.sender.sendRtp(out).catch(() => {});
    };
    inc.listeners.add(listener);
    fwd.unlisten = () => inc.listeners.delete(listener);
    // A subscriber asking for a picture (it lost one, or just started) gets it from the publisher.
    transceiver.sender.onPictureLossIndication.subscribe(() => this.requestKeyframe(fwd, true));
    sub.forwards.set(trackId, fwd);
  }

  /**
   * Only the audio level travels on (the active speaker needs it), under the id the subscriber's
   * section gave it: a publisher's own offer may number extensions differently, and a stray id
   * could overwrite the subscriber's mid.
   */
  private carriedExtensions(from: RTCRtpTransceiver, to: RTCRtpTransceiver, exts: Array<{ id: number; payload: Buffer }>) {
    const out: Array<{ id: number; payload: Buffer }> = [];
    for (const e of exts) {
      const uri = from.headerExtensions.find((h) => h.id === e.id)?.uri ?? "";
      if (!uri.includes("audio-level")) continue;
      const id = to.headerExtensions.find((h) => h.uri === uri)?.id;
      if (id) out.push({ id, payload: e.payload });
    }
    return out;
  }

  /** The wanted layer, or, while the publisher pauses it, the nearest one still flowing. */
  private effectiveLayer(f: Forward): string {
    const layers = f.from.layers;
    const now = Date.now();
    const flowing = (r: string) => (layers.get(r)?.last ?? 0) > now - 1000;
    if (flowing(f.want)) return f.want;
    if (layers.has("")) return "";
    for (const r of f.want === "f" ? ["f", "h", "q"] : f.want === "h" ? ["h", "q", "f"] : ["q", "h", "f"]) if (flowing(r)) return r;
    return f.want;
  }

  private requestKeyframe(f: Forward, force = false): void {
    const now = Date.now();
    if (!force && now - f.lastPli < 500) return;
    f.lastPli = now;
    const layer = f.from.layers.get(this.effectiveLayer(f)) ?? f.from.layers.get(f.sw.current ?? "");
    if (layer?.ssrc) f.from.transceiver.receiver.sendRtcpPLI(layer.ssrc).catch(() => {});
  }

  private removeForward(sub: Client, trackId: string): void {
    const f = sub.forwards.get(trackId);
    if (!f) return;
    f.unlisten();
    sub.forwards.delete(trackId);
    try {
      sub.pc?.removeTrack(f.transceiver.sender);
    } catch {
      /* already gone */
    }
    this.negotiate(sub);
  }

  private queue(c: Client, op: () => Promise<void>): void {
    c.chain = c.chain.then(op).catch(() => {});
  }

  /** Sends a server offer when the connection is stable, else remembers to. */
  private negotiate(c: Client): void {
    this.queue(c, async () => {
      const pc = c.pc;
      if (!pc || pc.signalingState === "closed") return;
      if (pc.signalingState !== "stable") {
        c.renegotiate = true;
        return;
      }
      c.renegotiate = false;
      const offer = await pc.createOffer();
      await pc.setLocalDescription(offer);
      send(c.ws, { type: "offer", sdp: unbundleRejected(pc.localDescription!.sdp) });
    });
  }

  private afterStable(c: Client): void {
    if (c.renegotiate) this.negotiate(c);
  }

  private handle(c: Client, msg: any): void {
    const room = this.rooms.get(c.roomId);
    if (!room) return;
    switch (msg.type) {
      case "answer":
        return this.queue(c, async () => {
          const pc = c.pc;
          if (!pc || pc.signalingState !== "have-local-offer") return;
          await pc.setRemoteDescription({ type: "answer", sdp: String(msg.sdp) });
          await this.flushIce(c);
          this.afterStable(c);
        });
      case "offer":
        return this.queue(c, async () => {
          const pc = c.pc;
          if (!pc) return;
          if (this.faults.offerDuringClientOffer) {
            // The client's offer crosses one of ours: ours goes out, theirs stays unanswered.
            this.faults.offerDuringClientOffer = false;
            if (pc.signalingState === "stable") {
              const offer = await pc.createOffer();
              await pc.setLocalDescription(offer);
              send(c.ws, { type: "offer", sdp: unbundleRejected(pc.localDescription!.sdp) });
            }
            return;
          }
          // Crossing offers: ours stands. The client is the side that yields (it rolls its own back
          // when ours arrives and offers again once stable); yielding here too would leave each
          // side an answer to an offer the other already withdrew.
          if (pc.signalingState === "have-local-offer") return;
          this.followClientSections(c, pc, String(msg.sdp));
          await this.applyClientOffer(pc, String(msg.sdp));
          await this.flushIce(c);
          const answer = await pc.createAnswer();
          await pc.setLocalDescription(answer);
          if (!this.faults.withholdAnswers) send(c.ws, { type: "answer", sdp: unbundleRejected(pc.localDescription!.sdp) });
          this.afterStable(c);
        });
      case "ice": {
        const list = Array.isArray(msg.candidate) ? msg.candidate : [msg.candidate];
        for (const cand of list) {
          if (typeof cand !== "string" || !cand) continue;
          c.pendingIce.push({ candidate: cand, sdpMid: msg.sdp_mid ?? undefined, sdpMLineIndex: msg.sdp_m_line_index ?? undefined });
        }
        return this.queue(c, () => this.flushIce(c));
      }
      case "publish": {
        const source = String(msg.source) as Source;
        if (["camera", "microphone", "screen", "screen_audio"].includes(source)) c.published.set(String(msg.track_id), source);
        return;
      }
      case "unpublish": {
        const trackId = String(msg.track_id);
        const src = c.published.get(trackId);
        if (!src) return;
        c.published.delete(trackId);
        const inc = c.incoming.find((i) => i.transceiver.receiver.remoteTrackId === trackId) ?? c.incoming.find((i) => i.source === src);
        if (inc) this.retire(c, inc.transceiver);
        return;
      }
      case "layer": {
        const f = c.forwards.get(String(msg.track_id));
        if (!f || !["f", "h", "q"].includes(msg.rid) || this.pinned.has(c.id)) return;
        if (f.want !== msg.rid) {
          f.want = msg.rid;
          this.requestKeyframe(f, true);
        }
        return;
      }
      case "room_event":
        return this.broadcastEvent(room, c.id, { from: c.id, display_name: c.token.name, user_id: c.token.user }, msg.data);
    }
  }

  broadcastEvent(room: Room, exceptId: string, envelope: { from: string; display_name: string; user_id: string }, data: unknown): void {
    for (const other of room.clients.values()) if (other.id !== exceptId) send(other.ws, { type: "room_event", ...envelope, data });
  }

  private async flushIce(c: Client): Promise<void> {
    const pc = c.pc;
    if (!pc || !pc.remoteDescription) return;
    const list = c.pendingIce.splice(0);
    for (const cand of list) await pc.addIceCandidate(cand).catch(() => {});
  }

  private leave(c: Client): void {
    const room = this.rooms.get(c.roomId);
    this.drop(c);
    if (!room || room.clients.get(c.id) !== c) return;
    room.clients.delete(c.id);
    for (const s of [...room.synthetic.values()]) if (s.of === c.id) this.removeSynthetic(room, s.id);
    for (const other of room.clients.values()) {
      for (const [id, f] of other.forwards) if (f.from.owner === c) this.removeForward(other, id);
      send(other.ws, { type: "participant_left", participant_id: c.id });
    }
  }

  private drop(c: Client): void {
    clearInterval(c.rembTimer);
    for (const f of c.forwards.values()) f.unlisten();
    const pc = c.pc;
    c.pc = null;
    pc?.close().catch(() => {});
  }

  // ---- controls ----

  clients(roomId?: string, participantId?: string): Client[] {
    const rooms = roomId ? [this.rooms.get(roomId)].filter((r): r is Room => !!r) : [...this.rooms.values()];
    return rooms.flatMap((r) => [...r.clients.values()]).filter((c) => !participantId || c.id === participantId);
  }

  /** Closes the signalling socket without a word. */
  dropSockets(roomId?: string, participantId?: string): number {
    const list = this.clients(roomId, participantId);
    for (const c of list) c.ws.terminate();
    return list.length;
  }

  /** Closes the client's media transport while the socket stays. */
  killTransport(roomId?: string, participantId?: string): number {
    const list = this.clients(roomId, participantId);
    for (const c of list) {
      const pc = c.pc;
      pc?.close().catch(() => {});
    }
    return list.length;
  }

  disconnect(roomId?: string, participantId?: string): number {
    const list = this.clients(roomId, participantId);
    for (const c of list) {
      send(c.ws, { type: "disconnect" });
      c.ws.close(1000, "disconnect");
    }
    return list.length;
  }

  /** Holds every camera `participantId` receives at `rid` from now on, whatever it asks for. */
  pinLayer(roomId: string, participantId: string, rid: "f" | "h" | "q"): number {
    this.pinned.set(participantId, rid);
    const [c] = this.clients(roomId, participantId);
    let n = 0;
    for (const f of c?.forwards.values() ?? []) {
      if (f.kind !== "video" || f.streamId.startsWith("screen-")) continue;
      f.want = rid;
      this.requestKeyframe(f, true);
      n++;
    }
    return n;
  }

  addSynthetic(roomId: string, of: string, count: number, namePrefix = "Guest"): Synthetic[] {
    const room = this.rooms.get(roomId);
    const owner = room?.clients.get(of);
    if (!room || !owner) return [];
    const made: Synthetic[] = [];
    for (let i = 0; i < count; i++) {
      const s: Synthetic = { id: `s-${++seq}`, name: `${namePrefix} ${room.synthetic.size + 1}`, userId: `synthetic-${seq}`, of };
      room.synthetic.set(s.id, s);
      made.push(s);
      for (const c of room.clients.values()) {
        send(c.ws, { type: "participant_joined", participant_id: s.id, display_name: s.name, user_id: s.userId });
        for (const inc of owner.incoming) this.addForward(c, s.id, inc);
        this.negotiate(c);
      }
    }
    return made;
  }

  private removeSynthetic(room: Room, id: string): void {
    room.synthetic.delete(id);
    for (const c of room.clients.values()) {
      for (const fid of [...c.forwards.keys()]) if (fid.startsWith(id + "::")) this.removeForward(c, fid);
      send(c.ws, { type: "participant_left", participant_id: id });
    }
  }

  roomEvent(roomId: string, envelope: { from: string; display_name: string; user_id: string }, data: unknown): number {
    const room = this.rooms.get(roomId);
    if (!room) return 0;
    this.broadcastEvent(room, "", envelope, data);
    return room.clients.size;
  }

  state(roomId: string) {
    const room = this.rooms.get(roomId);
    if (!room) return null;
    return {
      id: room.id,
      participants: [...room.clients.values()].map((c) => ({
        id: c.id,
        userId: c.token.user,
        displayName: c.token.name,
        connection: c.pc?.connectionState ?? "closed",
        signaling: c.pc?.signalingState ?? "closed",
        tokenExpired: c.token.exp <= Date.now(),
        published: Object.fromEntries(c.published),
        sources: c.incoming.map((i) => ({
          source: i.source,
          kind: i.kind,
          rids: [...i.layers.keys()].filter((r) => r !== "").sort(),
          packets: Object.fromEntries([...i.layers].map(([k, v]) => [k || "-", v.packets])),
        })),
        subscriptions: [...c.forwards.values()].map((f) => ({
          trackId: f.trackId,
          streamId: f.streamId,
          kind: f.kind,
          layer: f.want,
          current: f.sw.current,
          packets: f.sw.packets,
          mid: f.transceiver.mid,
          payloadType: f.transceiver.sender.codec?.payloadType ?? null,
        })),
      })),
      synthetic: [...room.synthetic.values()],
      messages: room.messages,
    };
  }
}

function send(ws: WebSocket, msg: unknown): void {
  if (ws.readyState === ws.OPEN) ws.send(JSON.stringify(msg));
}
