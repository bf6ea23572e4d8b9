// A small werift client of the media server for the double's own tests: it joins, answers the
// server's offers (publishing one audio and one video track on the server's recvonly sections) and
// counts the RTP it receives per forwarded track. Like a browser, it sends a key frame first and then
// only when asked for one.
import { WebSocket } from "ws";
import { MediaStreamTrack, RTCPeerConnection, RtpHeader, RtpPacket } from "werift";
import { routeLossToSenders } from "../src/media/forwarding.ts";

export interface MediaClient {
  ws: WebSocket;
  pc: RTCPeerConnection;
  messages: any[];
  participantId: Promise<string>;
  received: Map<string, number>;
  /** Per forwarded video track: the SSRC it arrives on and whether its first packet was a key frame. */
  video: Map<string, { ssrc: number; firstKey: boolean }>;
  /** Picture-loss requests that reached this client's video sender. */
  pli: number;
  /** While set, the server's offers are only recorded (in messages): the test answers them itself. */
  holdOffers: boolean;
  /** Sends n VP8 packets (a key frame first when one is due) and n Opus packets. */
  sendMedia(n: number): void;
  send(msg: unknown): void;
  next(type: string, pred?: (m: any) => boolean, ms?: number): Promise<any>;
  close(): void;
}

export function mediaClient(url: string, join: Record<string, unknown>, opts: { publish?: boolean } = {}): MediaClient {
  const ws = new WebSocket(url.replace(/^http/, "ws") + "/");
  const pc = new RTCPeerConnection({ iceAdditionalHostAddresses: ["127.0.0.1"], iceUseIpv6: false });
  // As a browser does: a picture-loss request goes to the stream it names.
  routeLossToSenders(pc);
  const messages: any[] = [];
  const waiters: Array<{ type: string; pred: (m: any) => boolean; resolve: (m: any) => void }> = [];
  const received = new Map<string, number>();
  const video = new Map<string, { ssrc: number; firstKey: boolean }>();
  let keyDue = true;
  const micTrack = new MediaStreamTrack({ kind: "audio" });
  const camTrack = new MediaStreamTrack({ kind: "video" });
  let resolveId!: (id: string) => void;
  const participantId = new Promise<string>((r) => (resolveId = r));
  const send = (m: unknown) => ws.readyState === ws.OPEN && ws.send(JSON.stringify(m));
  let chain = Promise.resolve();
  // Forwarded track ids hold "::", which werift's own msid parsing cuts: read them from the SDP.
  const trackOfMid = new Map<string, string>();

  pc.onIceCandidate.subscribe((c) => c && send({ type: "ice", target: "sfu", candidate: c.candidate, sdp_mid: c.sdpMid, sdp_m_line_index: c.sdpMLineIndex }));
  pc.onTransceiverAdded.subscribe((t) => {
    // As in the server: werift would give a new section a section answered inactive, old mid and all.
    (t as { usedForSender: boolean }).usedForSender = true;
    return t.onTrack.subscribe((track) => {
      track.onReceiveRtp.subscribe((rtp) => {
        const id = trackOfMid.get(t.mid ?? "") ?? track.id ?? "";
        received.set(id, (received.get(id) ?? 0) + 1);
        if (t.kind === "video" && !video.has(id)) video.set(id, { ssrc: rtp.header.ssrc, firstKey: (rtp.payload[1]! & 0x01) === 0 });
      });
    });
  });
  ws.on("open", () => send({ type: "join", ...join }));
  ws.on("message", (raw) => {
    const m = JSON.parse(String(raw));
    messages.push(m);
    for (const w of [...waiters])
      if (w.type === m.type && w.pred(m)) {
        waiters.splice(waiters.indexOf(w), 1);
        w.resolve(m);
      }
    if (m.type === "connected") resolveId(m.participant_id);
    if (m.type === "offer" && !client.holdOffers) {
      chain = chain
        .then(async () => {
          await pc.setRemoteDescription({ type: "offer", sdp: m.sdp });
          for (const sec of String(m.sdp).split(/\r?\nm=/)) {
            const mid = /a=mid:(\S+)/.exec(sec)?.[1];
            const msid = /a=msid:\S+ (\S+)/.exec(sec)?.[1];
            if (mid && msid) trackOfMid.set(mid, msid);
          }
          // The server's recvonly sections (by their mid) are where this client may send.
          const recvMids = m.sdp
            .split(/\r?\nm=/)
            .filter((sec: string) => /a=recvonly/.test(sec))
            .map((sec: string) => /a=mid:(\S+)/.exec(sec)?.[1]);
          for (const t of pc.getTransceivers()) {
            if (opts.publish === false || t.sender.track || !recvMids.includes(t.mid)) continue;
            t.setDirection("sendonly");
            await t.sender.replaceTrack(t.kind === "audio" ? micTrack : camTrack);
          }
          const answer = await pc.createAnswer();
          await pc.setLocalDescription(answer);
          send({ type: "answer", target: "sfu", sdp: pc.localDescription!.sdp });
        })
        .catch(() => {});
    }
    if (m.type === "ice") void pc.addIceCandidate({ candidate: m.candidate, sdpMid: m.sdp_mid, sdpMLineIndex: m.sdp_m_line_index }).catch(() => {});
  });
  let vseq = 0;
  let aseq = 0;
  const client: MediaClient = {
    ws,
    pc,
    messages,
    participantId,
    received,
    video,
    pli: 0,
    holdOffers: false,
    send,
    sendMedia(n) {
      for (let i = 0; i < n; i++) {
        // VP8 descriptor: S bit, partition 0; payload header: P bit clear on a key frame.
        const vp8 = Buffer.from([0x10, keyDue ? 0x00 : 0x01, 0, 0, 0]);
        keyDue = false;
        camTrack.writeRtp(new RtpPacket(new RtpHeader({ payloadType: 96, sequenceNumber: vseq++, timestamp: vseq * 3000, ssrc: 1111, marker: true }), vp8));
        micTrack.writeRtp(
          new RtpPacket(new RtpHeader({ payloadType: 111, sequenceNumber: aseq++, timestamp: aseq * 960, ssrc: 2222 }), Buffer.from([0xf8, 0xff, 0xfe])),
        );
      }
    },
    next(type, pred = () => true, ms = 10_000) {
      const seen = messages.find((m) => m.type === type && pred(m));
      if (seen) return Promise.resolve(seen);
      return new Promise((resolve, reject) => {
        const w = { type, pred, resolve };
        waiters.push(w);
        setTimeout(() => reject(new Error(`no ${type} within ${ms} ms`)), ms).unref();
      });
    },
    close() {
      ws.close();
      void pc.close();
    },
  };
  pc.onTransceiverAdded.subscribe((t) =>
    t.sender.onPictureLossIndication.subscribe(() => {
      client.pli++;
      keyDue = true;
    }),
  );
  return client;
}
