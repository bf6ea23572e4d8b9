// The call engine: one peer connection per call against the media server, with a JSON signalling
// socket beside it. It publishes the local microphone, camera (three simulcast layers) and screen,
// receives the others, picks each received layer, finds the active speaker, relays room events,
// watches negotiation for stalls and reconnects with back-off. One instance per mounted call; the
// screens read its state through subscribe/getSnapshot.
import { isNativeHost, invoke } from "../native/ipc";
import { cameraClient } from "@/desktop/camera";
import { microphoneClient } from "@/desktop/microphone";
import { privacySettingsName } from "../native/privacy";
import { serviceProfile } from "../native/test-settings";
import { toast } from "../store/toasts";
import {
  AUDIO_PROCESSING,
  CAMERA_CONSTRAINTS,
  COMPETING_OFFER_ATTEMPTS,
  COMPETING_OFFER_RETRY_MS,
  ICE_RESTART_DELAY_MS,
  MAX_RECONNECTS,
  SPEAKER_INTERVAL_MS,
  SPEAKER_LEVEL,
  TEXT,
  WATCHDOG_INTERVAL_MS,
  reconnectDelayMs,
} from "./constants";
import { applyAudioParameters, applyVideoParameters, simulcastEncodings } from "./encodings";
import { IceBatcher } from "./ice-batch";
import { layerChanges, type Rid } from "./layers";
import { getSfuToken } from "./media-api";
import {
  addParticipant,
  entryIsKnown,
  fromServer,
  participantOfTrack,
  participantsFromServer,
  streamBelongsTo,
  type Participant,
  type ServerParticipant,
} from "./participants";
import { startScreenPump, type ScreenPump } from "./screen-pump";
import { h264First, prefersH264, recvonlyMids } from "./sdp";
import { trace } from "./trace";
import { watchdogTick, type WatchdogState } from "./watchdog";

export interface MediaOptions {
  audioEnabled: boolean;
  videoEnabled: boolean;
  audioInputId?: string;
  audioInputLabel?: string;
  videoInputId?: string;
  videoInputLabel?: string;
  /** Tracks from the host's camera and microphone clients. */
  stream?: MediaStream | null;
  audioOutputId?: string;
}

export interface RemoteStream {
  participantId: string;
  stream: MediaStream;
}

export interface CallState {
  localStream: MediaStream | null;
  screenStream: MediaStream | null;
  remoteStreams: RemoteStream[];
  participants: Participant[];
  myParticipantId: string | null;
  connected: boolean;
  error: string | null;
  screenShareError: string | null;
  activeSpeakerId: string | null;
  localAudioEnabled: boolean;
  localVideoEnabled: boolean;
  screenShareEnabled: boolean;
}

/** A signalling message as parsed: an object of unchecked fields, or nothing usable. */
type SfuMessage = Record<string, unknown> | null;

export interface RoomEvent {
  from: string;
  displayName: string;
  userId: string | null;
  data: { kind?: string; [k: string]: unknown };
}

interface JoinParams {
  roomId: string;
  displayName: string;
  media: MediaOptions;
  userId: string | null;
  /** Given by the caller (guests, the interview panel); members mint a fresh one per join. */
  token?: string;
}

type Source = "camera" | "microphone" | "screen" | "screen_audio";

const INITIAL: CallState = {
  localStream: null,
  screenStream: null,
  remoteStreams: [],
  participants: [],
  myParticipantId: null,
  connected: false,
  error: null,
  screenShareError: null,
  activeSpeakerId: null,
  localAudioEnabled: false,
  localVideoEnabled: false,
  screenShareEnabled: false,
};

const live = (t: MediaStreamTrack | null | undefined): t is MediaStreamTrack => !!t && t.readyState === "live";
const hasBrowserCapture = () => typeof navigator !== "undefined" && !!navigator.mediaDevices?.getUserMedia;
const errorText = (e: unknown) => (e instanceof Error ? e.message : String(e));

export class CallEngine {
  private state: CallState = INITIAL;
  private listeners = new Set<() => void>();
  private roomListeners = new Set<(e: RoomEvent) => void>();
  private endListeners = new Set<() => void>();

  private ws: WebSocket | null = null;
  private pc: RTCPeerConnection | null = null;
  private cameraStream: MediaStream | null = null;
  private obtained = new Set<MediaStreamTrack>();
  private senders: Partial<Record<"audio" | "camera" | "screen" | "screenAudio", RTCRtpSender>> = {};
  private screenTransceivers: RTCRtpTransceiver[] = [];
  private screenPump: ScreenPump | null = null;
  private screenStarting = false;
  private trackOwner = new Map<string, string>();
  private received = new Map<string, { track: MediaStreamTrack; receiver: RTCRtpReceiver }>();
  private remote = new Map<string, MediaStream>();
  private layersSent = new Map<string, Rid>();
  private shownLarge: ReadonlySet<string> = new Set();
  private remoteIce: RTCIceCandidateInit[] = [];
  private ice: IceBatcher = new IceBatcher((m) => this.send(m));
  private chain: Promise<void> = Promise.resolve();
  private renegotiate = false;
  /**
   * The server's first offer is answered: the local tracks sit on its sections and the app may
   * offer. The server always opens the negotiation; an offer of the app's before that would cross
   * it, and once rolled back Chromium refuses the same sections offered again (a BUNDLE header
   * extension collision), so the share or track that asked for it would never go out.
   */
  private negotiated = false;
  private sendableMids = new Set<string>();
  private latestOffer: string | null = null;
  private watch: WatchdogState = { offerSentAt: null, rollbacks: 0 };
  private stopFlag = false;
  private userLeft = false;
  private held = false;
  private heldTracks = new Map<RTCRtpSender, MediaStreamTrack>();
  private attempts = 0;
  private reconnectTimer: ReturnType<typeof setTimeout> | null = null;
  private params: JoinParams | null = null;
  private timers: Array<ReturnType<typeof setInterval>> = [];
  private iceRestartTimer: ReturnType<typeof setTimeout> | null = null;
  private roomStateSeen = false;
  private onlineHandler = () => this.reconnectNow();

  constructor(private readonly native = isNativeHost()) {
    if (typeof window !== "undefined") window.addEventListener("online", this.onlineHandler);
  }

  // ---- state for the screens ----

  subscribe = (fn: () => void): (() => void) => {
    this.listeners.add(fn);
    return () => this.listeners.delete(fn);
  };

  getSnapshot = (): CallState => this.state;

  private set(patch: Partial<CallState>): void {
    this.state = { ...this.state, ...patch };
    for (const l of this.listeners) l();
  }

  onRoomEvent(fn: (e: RoomEvent) => void): () => void {
    this.roomListeners.add(fn);
    return () => this.roomListeners.delete(fn);
  }

  onTerminated(fn: () => void): () => void {
    this.endListeners.add(fn);
    return () => this.endListeners.delete(fn);
  }

  // ---- join ----

  async join(roomId: string, displayName: string, media: MediaOptions, userId: string | null, token?: string, reconnecting = false): Promise<void> {
    trace("join", { roomId, reconnecting, userId });
    const kept = reconnecting ? this.cameraStream : null;
    this.leave(!reconnecting, false);
    this.set({ error: null });
    this.stopFlag = false;
    this.userLeft = false;
    this.params = { roomId, displayName, media, userId, token };

    // A reconnect keeps the live local media as it is (same tracks, nothing captured again).
    const stream = kept && kept.getTracks().some(live) ? kept : await this.localMedia(kept ?? media.stream ?? null, media);
    this.cameraStream = stream;
    this.set({
      localStream: this.state.screenStream ? this.localView(stream.getVideoTracks().some((t) => t.enabled)) : stream,
      localAudioEnabled: stream.getAudioTracks().some((t) => t.enabled),
      localVideoEnabled: stream.getVideoTracks().some((t) => t.enabled),
    });

    let sfuToken = token;
    if (!sfuToken) {
      try {
        sfuToken = (await getSfuToken(roomId)).token;
      } catch (e) {
        this.leave(false, false);
        this.set({ error: (e instanceof Error && e.message) || TEXT.joinFailed });
        throw e;
      }
    }
    if (this.stopFlag) return;

    const profile = serviceProfile();
    let pc: RTCPeerConnection;
    const base: RTCConfiguration = { bundlePolicy: "max-bundle", rtcpMuxPolicy: "require", iceCandidatePoolSize: 2 };
    try {
      pc = new RTCPeerConnection({ ...base, iceServers: profile.stunServer ? [{ urls: profile.stunServer }] : [] });
    } catch (e) {
      console.warn("RTCPeerConnection with ice servers failed:", { secure: window.isSecureContext, origin: location.origin, host: this.native }, e);
      try {
        pc = new RTCPeerConnection(base);
      } catch {
        this.leave(false, false);
        this.set({ error: TEXT.connectFailed });
        throw new Error(TEXT.connectFailed);
      }
    }
    this.pc = pc;
    this.wirePeer(pc);

    let ws: WebSocket;
    try {
      ws = new WebSocket(profile.mediaWsOrigin.replace(/\/+$/, "") + "/");
    } catch (e) {
      console.warn("SFU socket failed to open:", e);
      this.leave(false, false);
      this.set({ error: TEXT.connectFailed });
      throw e;
    }
    this.ws = ws;
    ws.onopen = () => {
      if (this.ws !== ws) return;
      trace("ws-open", { roomId });
      this.send({ type: "join", room_id: roomId, display_name: displayName, user_id: userId, token: sfuToken });
    };
    ws.onmessage = (ev) => {
      if (this.ws !== ws) return;
      let msg: SfuMessage;
      try {
        msg = JSON.parse(String(ev.data));
      } catch {
        console.warn("Invalid SFU message");
        return;
      }
      this.onMessage(msg);
    };
    ws.onerror = () => {
      if (this.ws !== ws) return;
      trace("ws-error");
      this.set({ error: TEXT.wsLost, connected: false });
      this.closePeer();
      this.scheduleReconnect("ws-error");
    };
    ws.onclose = (ev) => {
      if (this.ws !== ws) return;
      trace("ws-close", { code: ev.code, reason: ev.reason, wasClean: ev.wasClean });
      this.set({ connected: false });
      this.closePeer();
      this.scheduleReconnect("ws-close");
    };
  }

  /** Join step 2: the local stream, from the browser's devices where it can capture them. */
  private async localMedia(given: MediaStream | null, media: MediaOptions): Promise<MediaStream> {
    let stream = given ?? new MediaStream();
    const secure = typeof window !== "undefined" && window.isSecureContext;
    const capture = hasBrowserCapture();
    const audioConstraints = (): MediaTrackConstraints => ({ ...AUDIO_PROCESSING, ...(media.audioInputId ? { deviceId: { exact: media.audioInputId } } : {}) });
    const take = (t: MediaStreamTrack) => {
      this.obtained.add(t);
      return t;
    };
    const replaceKind = (kind: "audio" | "video", tracks: MediaStreamTrack[]) => {
      for (const old of kind === "audio" ? stream.getAudioTracks() : stream.getVideoTracks()) stream.removeTrack(old);
      for (const t of tracks) stream.addTrack(take(t));
    };
    if (this.native && secure && capture) {
      if (stream.getAudioTracks().length || media.audioEnabled) {
        try {
          const s = await navigator.mediaDevices.getUserMedia({ audio: await this.audioByLabel(audioConstraints(), media) });
          replaceKind("audio", s.getAudioTracks());
          invoke("stop-microphone").catch(() => {});
        } catch {
          /* the host's microphone stays */
        }
      }
      if (media.videoEnabled && stream.getVideoTracks().length) {
        try {
          const s = await navigator.mediaDevices.getUserMedia({ video: await this.cameraByLabel(media.videoInputLabel) });
          replaceKind("video", s.getVideoTracks());
          cameraClient.stop();
        } catch {
          /* the host's camera stays */
        }
      }
    } else if (!this.native) {
      if (!given) {
        try {
          stream = await navigator.mediaDevices.getUserMedia({ audio: audioConstraints(), video: media.videoEnabled ? CAMERA_CONSTRAINTS : false });
        } catch {
          try {
            stream = await navigator.mediaDevices.getUserMedia({ audio: audioConstraints() });
          } catch (e) {
            this.set({ error: TEXT.noMedia });
            throw e;
          }
        }
        stream.getTracks().forEach(take);
      }
      if (media.videoEnabled && !stream.getVideoTracks().length) {
        try {
          const s = await navigator.mediaDevices.getUserMedia({ video: CAMERA_CONSTRAINTS });
          replaceKind("video", s.getVideoTracks());
        } catch {
          toast.error(TEXT.noCamera);
        }
      }
    }
    if (!stream.getTracks().length && (media.audioEnabled || media.videoEnabled)) {
      toast.error(this.native ? TEXT.joinedWithoutMediaHost(privacySettingsName()) : TEXT.joinedWithoutMediaBrowser);
    } else if (capture) {
      const needAudio = media.audioEnabled && !stream.getAudioTracks().some(live);
      const needVideo = media.videoEnabled && !stream.getVideoTracks().some(live);
      if (needAudio || needVideo) {
        try {
          const s = await navigator.mediaDevices.getUserMedia({ audio: needAudio ? audioConstraints() : false, video: needVideo ? CAMERA_CONSTRAINTS : false });
          if (needAudio) replaceKind("audio", s.getAudioTracks());
          if (needVideo) replaceKind("video", s.getVideoTracks());
        } catch {
          toast.error(needAudio && needVideo ? TEXT.noMedia : needAudio ? TEXT.noMicrophone : TEXT.noCamera);
        }
      }
    }
    stream.getAudioTracks().forEach((t) => (t.enabled = media.audioEnabled));
    stream.getVideoTracks().forEach((t) => (t.enabled = media.videoEnabled));
    return stream;
  }

  private async audioByLabel(c: MediaTrackConstraints, media: MediaOptions): Promise<MediaTrackConstraints> {
    if (media.audioInputId || !media.audioInputLabel) return c;
    const d = (await navigator.mediaDevices.enumerateDevices().catch(() => [])).find((x) => x.kind === "audioinput" && x.label === media.audioInputLabel);
    return d ? { ...c, deviceId: { exact: d.deviceId } } : c;
  }

  private async cameraByLabel(label: string | undefined): Promise<MediaTrackConstraints> {
    if (!label) return CAMERA_CONSTRAINTS;
    const d = (await navigator.mediaDevices.enumerateDevices().catch(() => [])).find((x) => x.kind === "videoinput" && x.label === label);
    return d ? { ...CAMERA_CONSTRAINTS, deviceId: { exact: d.deviceId } } : CAMERA_CONSTRAINTS;
  }

  // ---- peer connection ----

  private wirePeer(pc: RTCPeerConnection): void {
    pc.onconnectionstatechange = () => {
      if (this.pc !== pc) return;
      const state = pc.connectionState;
      trace("pc-connectionstate", { state, ice: pc.iceConnectionState, signaling: pc.signalingState });
      this.set({ connected: state === "connected" });
      if (state === "connected") {
        this.attempts = 0;
        this.set({ error: null });
      } else if (state === "failed") {
        trace("pc-failed");
        this.set({ error: TEXT.pcFailed });
        this.ws?.close();
      }
    };
    pc.oniceconnectionstatechange = () => {
      if (this.pc !== pc) return;
      if (this.iceRestartTimer) clearTimeout(this.iceRestartTimer);
      this.iceRestartTimer = null;
      if (pc.iceConnectionState !== "disconnected") return;
      this.iceRestartTimer = setTimeout(() => {
        if (this.pc !== pc || !["disconnected", "failed"].includes(pc.iceConnectionState)) return;
        try {
          pc.restartIce();
        } catch (e) {
          console.warn("ICE restart failed:", e);
        }
      }, ICE_RESTART_DELAY_MS);
    };
    pc.onnegotiationneeded = () => {
      if (this.pc !== pc) return;
      if (pc.signalingState === "stable" && this.negotiated) this.queue(() => this.sendOffer(pc));
      else this.renegotiate = true;
    };
    pc.onicecandidate = (ev) => {
      if (this.pc !== pc) return;
      if (ev.candidate) this.ice.add(ev.candidate.toJSON());
      else this.ice.flush();
    };
    pc.ontrack = (ev) => this.onRemoteTrack(pc, ev);
    const watchdog = setInterval(() => {
      if (this.pc !== pc) return;
      const action = watchdogTick(this.watch, pc.signalingState, Date.now());
      if (action === "rollback") {
        trace("offer-watchdog-rollback", { signalingState: pc.signalingState });
        this.queue(async () => {
          if (this.pc !== pc || pc.signalingState !== "have-local-offer") return;
          await pc.setLocalDescription({ type: "rollback" });
          if ((pc.signalingState as string) === "stable") await this.sendOffer(pc);
          else this.renegotiate = true;
        });
      } else if (action === "reconnect") {
        trace("offer-watchdog-reconnect");
        this.scheduleReconnect("offer-unanswered");
      }
    }, WATCHDOG_INTERVAL_MS);
    const speaker = setInterval(() => void this.evaluateSpeaker(pc), SPEAKER_INTERVAL_MS);
    this.timers.push(watchdog, speaker);
  }

  private onRemoteTrack(pc: RTCPeerConnection, ev: RTCTrackEvent): void {
    if (this.pc !== pc) return;
    const track = ev.track;
    if (this.held) track.enabled = false;
    const streamId = ev.streams[0]?.id;
    const owner = participantOfTrack(
      track.id,
      streamId,
      this.state.participants.map((p) => p.id),
    );
    this.trackOwner.set(track.id, owner);
    this.received.set(track.id, { track, receiver: ev.receiver });
    const entryId = streamId?.startsWith("screen-") ? streamId : owner;
    const existing = this.remote.get(entryId);
    if (existing) {
      for (const t of existing.getTracks()) if (t.id === track.id) existing.removeTrack(t);
      existing.addTrack(track);
    } else {
      this.remote.set(entryId, ev.streams[0] ?? new MediaStream([track]));
      const s = this.remote.get(entryId)!;
      if (!s.getTracks().includes(track)) s.addTrack(track);
    }
    const republish = () => this.publishRemote();
    track.addEventListener("mute", republish);
    track.addEventListener("unmute", republish);
    track.addEventListener("ended", republish);
    this.publishRemote();
  }

  private publishRemote(): void {
    this.set({ remoteStreams: [...this.remote].map(([participantId, stream]) => ({ participantId, stream })) });
  }

  private queue(op: () => Promise<void>): void {
    this.chain = this.chain.then(op).catch((e) => console.warn("SFU signaling op failed", e));
  }

  private send(msg: object): void {
    // Only while the socket is open; nothing is queued for later.
    if (this.ws?.readyState === WebSocket.OPEN) this.ws.send(JSON.stringify(msg));
  }

  private preferH264(pc: RTCPeerConnection): void {
    if (!prefersH264(this.native, navigator.userAgent)) return;
    const caps = RTCRtpReceiver.getCapabilities?.("video")?.codecs;
    const ordered = caps && h264First(caps);
    if (!ordered) return;
    for (const t of pc.getTransceivers()) {
      if (t.receiver.track?.kind !== "video" || t.currentDirection === "stopped") continue;
      if (t.direction !== "recvonly" && t.direction !== "sendrecv") continue;
      try {
        t.setCodecPreferences(ordered);
      } catch {
        /* keep the browser's order */
      }
    }
  }

  private async sendOffer(pc: RTCPeerConnection): Promise<void> {
    if (this.pc !== pc) return;
    if (pc.signalingState !== "stable" || !this.negotiated) {
      this.renegotiate = true;
      return;
    }
    this.preferH264(pc);
    const offer = await pc.createOffer();
    await pc.setLocalDescription(offer);
    this.send({ type: "offer", target: "sfu", sdp: pc.localDescription?.sdp ?? offer.sdp });
    this.watch.offerSentAt = Date.now();
  }

  private afterStable(pc: RTCPeerConnection): void {
    if (this.renegotiate && pc.signalingState === "stable") {
      this.renegotiate = false;
      this.queue(() => this.sendOffer(pc));
    }
  }

  private async addRemoteCandidates(pc: RTCPeerConnection): Promise<void> {
    for (const c of this.remoteIce.splice(0)) await pc.addIceCandidate(c).catch((e) => console.warn("Failed to add queued ICE candidate", e));
  }

  private receiveOffer(sdp: string): void {
    this.latestOffer = sdp;
    const pc = this.pc;
    let attempt = 0;
    const apply = async (): Promise<void> => {
      if (!pc || this.pc !== pc || this.latestOffer !== sdp) return;
      let stage = "receive offer";
      try {
        if (pc.signalingState === "have-local-offer") {
          stage = "rollback local offer";
          this.renegotiate = true;
          await pc.setLocalDescription({ type: "rollback" });
          if ((pc.signalingState as string) === "have-local-offer") {
            attempt++;
            if (attempt >= COMPETING_OFFER_ATTEMPTS) {
              this.scheduleReconnect("sfu-offer-stuck-have-local-offer");
              return;
            }
            setTimeout(() => this.queue(apply), COMPETING_OFFER_RETRY_MS);
            return;
          }
        }
        stage = "set remote offer";
        await pc.setRemoteDescription({ type: "offer", sdp });
        await this.addRemoteCandidates(pc);
        this.sendableMids = recvonlyMids(sdp);
        this.preferH264(pc);
        if (!this.negotiated) await this.attachFirst(pc, (k) => (stage = `replace ${k} track`));
        stage = "create answer";
        const answer = await pc.createAnswer();
        stage = "set local answer";
        await pc.setLocalDescription(answer);
        this.send({ type: "answer", target: "sfu", sdp: pc.localDescription?.sdp ?? answer.sdp });
        this.negotiated = true;
        if (this.latestOffer === sdp) this.latestOffer = null;
        await this.reattachScreen(pc);
        this.sendMediaState();
        this.afterStable(pc);
      } catch (e) {
        console.warn(`SFU ${stage} failed (${pc.signalingState}):`, errorText(e));
        trace("applyOffer-failed", { stage, message: errorText(e), signalingState: pc.signalingState });
        this.scheduleReconnect("apply-offer:" + stage);
      }
    };
    this.queue(apply);
  }

  private reusable(pc: RTCPeerConnection, kind: "audio" | "video"): RTCRtpTransceiver | undefined {
    return pc
      .getTransceivers()
      .find((t) => t.mid && this.sendableMids.has(t.mid) && t.currentDirection !== "stopped" && t.receiver.track?.kind === kind && !t.sender.track);
  }

  /** First negotiation: the local tracks go on the server's recvonly sections. */
  private async attachFirst(pc: RTCPeerConnection, stage: (kind: string) => void): Promise<void> {
    const stream = this.cameraStream;
    if (!stream) return;
    for (const track of stream.getTracks()) {
      const kind = track.kind as "audio" | "video";
      if (this.held || (kind === "video" && !track.enabled)) continue;
      // Turned on before this answer: it already has a sender of its own.
      if (pc.getSenders().some((s) => s.track === track)) continue;
      const t = this.reusable(pc, kind);
      if (!t) continue;
      stage(kind);
      t.direction = "sendonly";
      await t.sender.replaceTrack(track);
      if (kind === "audio") {
        await applyAudioParameters(t.sender);
        this.senders.audio = t.sender;
        this.publish(track, "microphone");
      } else {
        await applyVideoParameters(t.sender, "camera");
        this.senders.camera = t.sender;
        this.publish(track, "camera");
        this.renegotiate = true;
      }
    }
  }

  private publish(track: MediaStreamTrack, source: Source): void {
    this.send({ type: "publish", track_id: track.id, source });
  }

  private receiveAnswer(sdp: string): void {
    const pc = this.pc;
    this.queue(async () => {
      if (!pc || this.pc !== pc) return;
      try {
        await pc.setRemoteDescription({ type: "answer", sdp });
        this.watch.offerSentAt = null;
        await this.addRemoteCandidates(pc);
      } catch (e) {
        const message = errorText(e);
        console.warn("Failed to apply SFU answer", message);
        trace("applyAnswer-failed", { message, signalingState: pc.signalingState });
        if (/SSL role|DTLS/.test(message)) {
          console.warn("SSL role error in answer, attempting reconnection");
          trace("ssl-role-rejoin");
          const p = this.params;
          this.leave(false, false);
          if (p) setTimeout(() => void this.join(p.roomId, p.displayName, p.media, p.userId, p.token, true).catch(() => {}), 1000);
          return;
        }
      }
      this.afterStable(pc);
    });
  }

  private receiveIce(msg: Record<string, unknown>): void {
    const list: unknown[] = Array.isArray(msg.candidate) ? msg.candidate : [msg.candidate];
    for (const candidate of list) {
      if (typeof candidate !== "string") continue;
      const c: RTCIceCandidateInit = {
        candidate,
        sdpMid: (msg.sdp_mid ?? null) as string | null,
        sdpMLineIndex: (msg.sdp_m_line_index ?? null) as number | null,
      };
      const pc = this.pc;
      if (pc?.remoteDescription) pc.addIceCandidate(c).catch((e) => console.warn("Failed to add ICE candidate", e));
      else this.remoteIce.push(c);
    }
  }

  // ---- signalling messages ----

  private onMessage(msg: SfuMessage): void {
    if (!msg) return;
    switch (msg.type) {
      case "connected":
        return this.set({ myParticipantId: String(msg.participant_id ?? "") || null });
      case "room_state": {
        this.roomStateSeen = true;
        const participants = participantsFromServer((msg.participants ?? []) as ServerParticipant[], this.state.myParticipantId, this.params?.userId ?? null);
        this.set({ participants });
        this.remapRemote();
        return;
      }
      case "participant_joined":
        this.set({
          participants: addParticipant(this.state.participants, fromServer(msg as ServerParticipant), this.state.myParticipantId, this.params?.userId ?? null),
        });
        return this.remapRemote(false);
      case "participant_left": {
        const id = String(msg.participant_id ?? "");
        this.set({ participants: this.state.participants.filter((p) => p.id !== id) });
        return this.removeStreams((entry) => streamBelongsTo(entry, id));
      }
      case "offer":
        return this.receiveOffer(String(msg.sdp ?? ""));
      case "answer":
        return this.receiveAnswer(String(msg.sdp ?? ""));
      case "ice":
        return this.receiveIce(msg);
      case "error": {
        const text = msg.message as string | undefined;
        console.warn("SFU signaling error:", text);
        if (!this.roomStateSeen) this.set({ error: text || TEXT.serverProblemJoin });
        else toast.error(text || TEXT.serverProblem);
        return;
      }
      case "disconnect":
        this.stopFlag = true;
        this.leave(true, false);
        this.set({ error: TEXT.ended });
        for (const l of this.endListeners) l();
        return;
      case "room_event":
        return this.onRoomEventMessage(msg);
    }
  }

  private onRoomEventMessage(msg: Record<string, unknown>): void {
    // Who sent it comes from the server's envelope only, never from fields inside the data.
    const from = String(msg.from ?? "");
    const data = (msg.data && typeof msg.data === "object" ? msg.data : {}) as RoomEvent["data"];
    if (data.kind === "track_removed") {
      const streamId = typeof data.streamId === "string" ? data.streamId : "";
      if (streamId && streamBelongsTo(streamId, from)) this.removeStreams((entry) => entry === streamId);
      return;
    }
    const ev: RoomEvent = { from, displayName: (msg.display_name as string) || "Participant", userId: (msg.user_id ?? null) as string | null, data };
    for (const l of this.roomListeners) l(ev);
  }

  /** Re-maps received tracks to the current participants and drops the streams of unknown ones. */
  private remapRemote(drop = true): void {
    const known = this.state.participants.map((p) => p.id);
    for (const [trackId, { track }] of this.received) {
      const entry = [...this.remote].find(([, s]) => s.getTracks().includes(track))?.[0];
      const owner = participantOfTrack(trackId, entry?.startsWith("screen-") ? entry : undefined, known);
      this.trackOwner.set(trackId, owner);
    }
    if (drop) this.removeStreams((entry) => !entryIsKnown(entry, known));
    else this.publishRemote();
  }

  private removeStreams(match: (entryId: string) => boolean): void {
    for (const [entry, stream] of [...this.remote]) {
      if (match(entry)) {
        this.remote.delete(entry);
        for (const t of stream.getTracks()) this.received.delete(t.id);
        continue;
      }
      // Single tracks named "<participant>::<source>".
      for (const t of stream.getTracks()) if (match(t.id)) stream.removeTrack(t);
    }
    this.publishRemote();
  }

  // ---- speaker and layers ----

  private async evaluateSpeaker(pc: RTCPeerConnection): Promise<void> {
    if (this.pc !== pc || !this.state.connected) return;
    let best: { id: string; level: number } | null = null;
    for (const { track, receiver } of this.received.values()) {
      if (track.kind !== "audio") continue;
      const owner = this.trackOwner.get(track.id);
      if (!owner) continue;
      for (const s of receiver.getSynchronizationSources?.() ?? []) {
        const level = s.audioLevel ?? 0;
        if (level > SPEAKER_LEVEL && (!best || level > best.level)) best = { id: owner, level };
      }
    }
    const activeSpeakerId = best?.id ?? null;
    if (activeSpeakerId !== this.state.activeSpeakerId) this.set({ activeSpeakerId });
    this.chooseLayers();
  }

  private chooseLayers(): void {
    const known = this.state.participants.map((p) => p.id);
    const tracks: Array<{ trackId: string; owner: string; isScreen: boolean; entry: string }> = [];
    for (const [entry, stream] of this.remote) {
      if (!entryIsKnown(entry, known)) continue;
      for (const t of stream.getVideoTracks()) {
        const isScreen = entry.startsWith("screen-");
        tracks.push({ trackId: t.id, owner: isScreen ? entry.slice(7) : entry, isScreen, entry });
      }
    }
    const changes = layerChanges(tracks, this.state.activeSpeakerId, this.state.participants.length, this.layersSent, this.shownLarge);
    for (const m of changes) this.send({ type: "layer", ...m });
  }

  /** The remote entries (participant ids, "screen-" ids) the screen shows large: they receive the full layer. */
  setShownLarge(entries: string[]): void {
    const next = new Set(entries);
    if (next.size === this.shownLarge.size && [...next].every((e) => this.shownLarge.has(e))) return;
    this.shownLarge = next;
    if (this.state.connected) this.chooseLayers();
  }

  // ---- media state and toggles ----

  private sendMediaState(): void {
    const on = (s?: RTCRtpSender) => !!s?.track && s.track.enabled && s.track.readyState === "live";
    this.sendRoomEvent({
      kind: "media_state",
      audioEnabled: on(this.senders.audio),
      videoEnabled: on(this.senders.camera),
      screenSharing: !!this.senders.screen?.track,
    });
  }

  sendRoomEvent(data: Record<string, unknown>): void {
    this.send({ type: "room_event", data });
  }

  private async senderFor(kind: "audio" | "video", track: MediaStreamTrack, stream: MediaStream): Promise<RTCRtpSender | null> {
    const pc = this.pc;
    if (!pc) return null;
    const reuse = this.reusable(pc, kind);
    if (reuse) {
      reuse.direction = "sendonly";
      await reuse.sender.replaceTrack(track);
      return reuse.sender;
    }
    const t = pc.addTransceiver(track, { direction: "sendonly", streams: [stream], ...(kind === "video" ? { sendEncodings: simulcastEncodings() } : {}) });
    return t.sender;
  }

  async toggleAudio(): Promise<void> {
    const stream = this.cameraStream ?? new MediaStream();
    const track = stream.getAudioTracks().find(live);
    const sender = this.senders.audio;
    if (track) {
      if (sender && sender.track === track && track.enabled) {
        // Muted: the sender carries nothing, the track itself stays enabled.
        await sender.replaceTrack(null);
        this.set({ localAudioEnabled: false });
      } else {
        track.enabled = true;
        if (sender) await sender.replaceTrack(track);
        else await this.newAudioSender(track, stream);
        this.set({ localAudioEnabled: true });
      }
    } else {
      let fresh: MediaStreamTrack | undefined;
      try {
        if (!hasBrowserCapture()) throw new Error("no capture");
        fresh = (await navigator.mediaDevices.getUserMedia({ audio: AUDIO_PROCESSING })).getAudioTracks()[0];
      } catch {
        toast.error(this.native ? TEXT.micOffHost : TEXT.micOffBrowser);
        return;
      }
      if (!fresh) return;
      this.obtained.add(fresh);
      stream.getAudioTracks().forEach((t) => stream.removeTrack(t));
      stream.addTrack(fresh);
      this.cameraStream = stream;
      if (sender) await sender.replaceTrack(fresh);
      else await this.newAudioSender(fresh, stream);
      this.send({ type: "publish", track_id: fresh.id, source: "microphone" });
      this.set({ localAudioEnabled: true, localStream: this.state.screenShareEnabled ? this.state.localStream : stream });
    }
    this.sendMediaState();
  }

  private async newAudioSender(track: MediaStreamTrack, stream: MediaStream): Promise<void> {
    const s = await this.senderFor("audio", track, stream);
    if (!s) return;
    this.senders.audio = s;
    await applyAudioParameters(s);
    this.publish(track, "microphone");
  }

  async toggleVideo(given?: MediaStream | null): Promise<void> {
    const stream = this.cameraStream ?? new MediaStream();
    this.cameraStream = stream;
    const track = stream.getVideoTracks().find(live);
    const sender = this.senders.camera;
    if (track) {
      if (sender && sender.track === track && track.enabled) {
        await sender.replaceTrack(null);
        this.set({ localVideoEnabled: false, localStream: this.localView(false) });
      } else {
        track.enabled = true;
        await this.putCamera(track, stream);
      }
    } else {
      let fresh: MediaStreamTrack | undefined;
      try {
        if (this.native && hasBrowserCapture())
          fresh = (await navigator.mediaDevices.getUserMedia({ video: await this.cameraByLabel(this.params?.media.videoInputLabel) })).getVideoTracks()[0];
        else if (given?.getVideoTracks().some(live)) fresh = given.getVideoTracks().find(live);
        else if (!this.native && hasBrowserCapture()) fresh = (await navigator.mediaDevices.getUserMedia({ video: CAMERA_CONSTRAINTS })).getVideoTracks()[0];
        else {
          toast.error(TEXT.cameraOffBrowser);
          return;
        }
      } catch {
        this.set({ error: TEXT.noCamera });
        return;
      }
      if (!fresh) return;
      this.obtained.add(fresh);
      fresh.enabled = true;
      stream.getVideoTracks().forEach((t) => stream.removeTrack(t));
      stream.addTrack(fresh);
      await this.putCamera(fresh, stream);
    }
    this.sendMediaState();
  }

  private async putCamera(track: MediaStreamTrack, stream: MediaStream): Promise<void> {
    let sender = this.senders.camera;
    if (sender) await sender.replaceTrack(track);
    else {
      sender = (await this.senderFor("video", track, stream)) ?? undefined;
      if (sender) {
        this.senders.camera = sender;
        await applyVideoParameters(sender, "camera");
      }
    }
    if (sender) this.publish(track, "camera");
    this.set({ localVideoEnabled: true, localStream: this.localView(true) });
  }

  /** "Me": the screen while sharing, else the camera when on; the microphone always. */
  private localView(cameraOn: boolean): MediaStream {
    const cam = this.cameraStream;
    const tracks = [...(cam?.getAudioTracks() ?? [])];
    const screen = this.state.screenStream?.getVideoTracks()[0];
    if (screen) tracks.unshift(screen);
    else if (cameraOn) tracks.unshift(...(cam?.getVideoTracks() ?? []));
    return new MediaStream(tracks);
  }

  async setAudioPublished(on: boolean): Promise<void> {
    if (this.state.localAudioEnabled !== on) await this.toggleAudio();
  }

  async setVideoPublished(on: boolean): Promise<void> {
    if (this.state.localVideoEnabled !== on) await this.toggleVideo();
  }

  hasLiveVideoTrack(): boolean {
    return !!this.cameraStream?.getVideoTracks().some(live);
  }

  // ---- screen share ----

  async toggleScreenShare(): Promise<boolean> {
    if (this.screenStarting) return this.state.screenShareEnabled;
    if (this.state.screenShareEnabled) {
      this.stopScreenShare();
      return false;
    }
    const pc = this.pc;
    if (!pc) return false;
    this.screenStarting = true;
    trace("startScreenShare");
    this.set({ screenShareError: null });
    try {
      let stream: MediaStream | null = null;
      if (navigator.mediaDevices?.getDisplayMedia) {
        try {
          console.info("Attempting browser screen share via getDisplayMedia");
          stream = await navigator.mediaDevices.getDisplayMedia({
            video: { displaySurface: "window", width: { ideal: 1920 }, height: { ideal: 1080 }, frameRate: { ideal: 30 } } as MediaTrackConstraints,
            audio: true,
          });
          await stream
            .getVideoTracks()[0]
            ?.applyConstraints({ width: { max: 1920 }, height: { max: 1080 }, frameRate: { max: 30 } })
            .catch(() => {});
          console.info("Browser screen share successful, using browser API");
        } catch (e) {
          console.warn("Browser screen share failed:", errorText(e));
          stream = null;
        }
      }
      if (!stream) {
        if (!this.native) {
          this.set({ screenShareError: TEXT.screenUnsupported });
          return false;
        }
        console.info("Falling back to native capture");
        try {
          this.screenPump = await startScreenPump(15);
          stream = this.screenPump.stream;
        } catch (e) {
          this.set({ screenShareError: (e instanceof Error && e.message) || (typeof e === "string" && e) || TEXT.screenFailed });
          return false;
        }
      }
      if (this.pc !== pc) {
        stream.getTracks().forEach((t) => t.stop());
        this.screenPump?.stop();
        this.screenPump = null;
        return false;
      }
      const video = stream.getVideoTracks()[0]!;
      await this.attachScreen(pc, stream);
      video.addEventListener("ended", () => {
        if (this.state.screenStream === stream) this.stopScreenShare();
      });
      this.set({ screenStream: stream, screenShareEnabled: true });
      this.set({ localStream: this.localView(this.state.localVideoEnabled) });
      this.sendMediaState();
      return true;
    } finally {
      this.screenStarting = false;
    }
  }

  /** Puts the screen (and its sound) on send-only transceivers of its own and publishes them. */
  private async attachScreen(pc: RTCPeerConnection, stream: MediaStream): Promise<void> {
    const video = stream.getVideoTracks()[0];
    if (!video) return;
    const vt = pc.addTransceiver(video, { direction: "sendonly", streams: [stream] });
    this.screenTransceivers = [vt];
    this.senders.screen = vt.sender;
    await applyVideoParameters(vt.sender, "screen");
    this.publish(video, "screen");
    const audio = stream.getAudioTracks()[0];
    if (audio) {
      const at = pc.addTransceiver(audio, { direction: "sendonly", streams: [stream] });
      this.screenTransceivers.push(at);
      this.senders.screenAudio = at.sender;
      await applyAudioParameters(at.sender);
      this.publish(audio, "screen_audio");
    }
  }

  /**
   * A reconnect keeps a running share: its capture goes on, and once the new connection has made
   * its first answer the same tracks are put on new transceivers and published again.
   */
  private async reattachScreen(pc: RTCPeerConnection): Promise<void> {
    const stream = this.state.screenStream;
    if (!stream || this.screenTransceivers.length || this.held || !stream.getVideoTracks().some(live)) return;
    await this.attachScreen(pc, stream);
  }

  /** Drops the share's ties to a connection that is going away, keeping its capture running. */
  private detachScreen(): void {
    this.screenTransceivers = [];
    delete this.senders.screen;
    delete this.senders.screenAudio;
  }

  private stopScreenShare(): void {
    const stream = this.state.screenStream;
    if (!stream && !this.screenPump) return;
    trace("stopScreenShare");
    for (const t of stream?.getTracks() ?? []) this.send({ type: "unpublish", track_id: t.id });
    stream?.getTracks().forEach((t) => t.stop());
    this.screenPump?.stop();
    this.screenPump = null;
    for (const t of this.screenTransceivers) {
      try {
        t.stop();
      } catch (e) {
        try {
          if (t.sender) this.pc?.removeTrack(t.sender);
        } catch {
          console.warn("Failed to remove screen share track", e);
        }
      }
    }
    this.screenTransceivers = [];
    delete this.senders.screen;
    delete this.senders.screenAudio;
    this.set({ screenStream: null, screenShareEnabled: false });
    this.set({ localStream: this.localView(this.state.localVideoEnabled) });
    this.sendMediaState();
  }

  // ---- hold ----

  async setHeld(held: boolean): Promise<void> {
    if (held === this.held) return;
    this.held = held;
    const receivedTracks = [...this.received.values()].map((r) => r.track).filter(live);
    if (held) {
      for (const s of Object.values(this.senders)) {
        if (s?.track) {
          this.heldTracks.set(s, s.track);
          await s.replaceTrack(null).catch(() => {});
        }
      }
      receivedTracks.forEach((t) => (t.enabled = false));
      this.set({ localAudioEnabled: false, localVideoEnabled: false });
      this.sendRoomEvent({ kind: "media_state", audioEnabled: false, videoEnabled: false, screenSharing: false });
      return;
    }
    for (const [s, t] of this.heldTracks) if (live(t)) await s.replaceTrack(t).catch(() => {});
    this.heldTracks.clear();
    receivedTracks.forEach((t) => (t.enabled = true));
    const on = (s?: RTCRtpSender) => !!s?.track && s.track.enabled && live(s.track);
    this.set({ localAudioEnabled: on(this.senders.audio), localVideoEnabled: on(this.senders.camera) });
    this.sendMediaState();
  }

  // ---- leave and reconnect ----

  private closePeer(): void {
    for (const t of this.timers) clearInterval(t);
    this.timers = [];
    if (this.iceRestartTimer) clearTimeout(this.iceRestartTimer);
    this.iceRestartTimer = null;
    this.ice.clear();
    const pc = this.pc;
    this.pc = null;
    try {
      pc?.close();
    } catch {
      /* already closed */
    }
  }

  leave(stopMedia = true, intentional = true): void {
    trace("leave", { stopMedia, intentional });
    this.stopFlag = true;
    this.held = false;
    if (intentional) {
      this.userLeft = true;
      this.params = null;
      this.attempts = 0;
    }
    if (this.reconnectTimer) clearTimeout(this.reconnectTimer);
    this.reconnectTimer = null;
    // A reconnect keeps the local media, the running share with it.
    const keepShare = !stopMedia && !intentional && !!this.state.screenStream?.getVideoTracks().some(live);
    try {
      if (keepShare) this.detachScreen();
      else this.stopScreenShare();
    } catch (e) {
      console.warn("Screen share teardown failed during leave", e);
    }
    this.closePeer();
    const ws = this.ws;
    this.ws = null;
    try {
      ws?.close();
    } catch {
      /* closed */
    }
    if (stopMedia) {
      const all = new Set<MediaStreamTrack>([...this.obtained, ...(this.cameraStream?.getTracks() ?? []), ...(this.state.localStream?.getTracks() ?? [])]);
      let camera = false;
      let microphone = false;
      for (const t of all) {
        camera ||= cameraClient.ownsTrack(t);
        microphone ||= microphoneClient.ownsTrack(t);
        t.stop();
      }
      if (camera) cameraClient.stop();
      if (microphone) microphoneClient.stop();
      this.obtained.clear();
      this.cameraStream = null;
    }
    this.senders = {};
    this.heldTracks.clear();
    this.trackOwner.clear();
    this.received.clear();
    this.remote.clear();
    this.layersSent.clear();
    this.remoteIce = [];
    this.chain = Promise.resolve();
    this.renegotiate = false;
    this.negotiated = false;
    this.sendableMids.clear();
    this.latestOffer = null;
    this.watch = { offerSentAt: null, rollbacks: 0 };
    this.roomStateSeen = false;
    const share = keepShare ? { screenStream: this.state.screenStream, screenShareEnabled: true } : {};
    this.set({ ...INITIAL, ...share, localStream: stopMedia ? null : this.state.localStream });
  }

  private scheduleReconnect(reason: string): void {
    trace("scheduleReconnect", { reason, attempt: this.attempts });
    if (this.stopFlag || this.reconnectTimer || !this.params) return;
    if (this.attempts >= MAX_RECONNECTS) {
      this.attempts = 0;
      this.leave(true, true);
      this.set({ error: TEXT.gaveUp });
      return;
    }
    const attempt = ++this.attempts;
    this.set({ error: TEXT.reconnecting(attempt), connected: false });
    this.reconnectTimer = setTimeout(() => this.runReconnect(), reconnectDelayMs(attempt));
  }

  private runReconnect(): void {
    this.reconnectTimer = null;
    const p = this.params;
    if (!p) return;
    const error = this.state.error;
    // A member's rejoin mints a fresh token (the stored one may have expired); a caller's is kept.
    this.join(p.roomId, p.displayName, p.media, p.userId, p.token, true)
      .then(() => {
        if (this.state.error === null && error) this.set({ error });
      })
      .catch(() => {
        if (this.userLeft) return;
        this.stopFlag = false;
        this.params = p;
        this.scheduleReconnect("rejoin-failed");
      });
  }

  private reconnectNow(): void {
    if (!this.reconnectTimer) return;
    clearTimeout(this.reconnectTimer);
    this.runReconnect();
  }

  /** Ends the engine for good (the screen unmounts). */
  dispose(): void {
    this.leave(true, true);
    if (typeof window !== "undefined") window.removeEventListener("online", this.onlineHandler);
    this.listeners.clear();
    this.roomListeners.clear();
    this.endListeners.clear();
  }
}
