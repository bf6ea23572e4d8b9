// RTP forwarding pieces of the media server: keyframe detection, layer switching with continuous
// sequence numbers and timestamps, and the feedback (REMB) a publisher needs to send its top layer.
import {
  PictureLossIndication,
  ReceiverEstimatedMaxBitrate,
  RTCRtpSender,
  RtcpPayloadSpecificFeedback,
  RtpPacket,
  type RTCPeerConnection,
  type RtcpPacket,
  type RTCRtpTransceiver,
} from "werift";

/** True when a VP8 RTP payload starts a key frame (first partition of a frame, P bit clear). */
export function vp8Keyframe(p: Buffer): boolean {
  if (p.length < 2) return false;
  const b0 = p[0]!;
  let i = 1;
  if (b0 & 0x80) {
    const x = p[i++]!;
    if (x & 0x80) i += p[i]! & 0x80 ? 2 : 1;
    if (x & 0x40) i++;
    if (x & 0x30) i++;
  }
  const start = (b0 & 0x10) !== 0 && (b0 & 0x07) === 0;
  return start && i < p.length && (p[i]! & 0x01) === 0;
}

/**
 * One forwarded stream towards one subscriber. Packets of the chosen source (a simulcast layer) are
 * rewritten so the subscriber sees one continuous stream across layer switches.
 */
export class LayerSwitch {
  current: string | null = null;
  private seqOff = 0;
  private tsOff = 0;
  private lastSeq = -1;
  private lastTs = 0;
  packets = 0;

  /** Returns the rewritten packet to send, or null when this packet is not forwarded. */
  take(layer: string, rtp: RtpPacket, wanted: string, isVideo: boolean): RtpPacket | null {
    if (layer !== this.current) {
      if (layer !== wanted) return null;
      // Video changes layer only at a key frame of the wanted one; audio has no layers.
      if (isVideo && !vp8Keyframe(rtp.payload)) return null;
      if (this.lastSeq >= 0) {
        this.seqOff = (this.lastSeq + 1 - rtp.header.sequenceNumber) & 0xffff;
        this.tsOff = (this.lastTs + 3000 - rtp.header.timestamp) >>> 0;
      }
      this.current = layer;
    }
    const out = RtpPacket.deSerialize(rtp.serialize());
    out.header.sequenceNumber = (out.header.sequenceNumber + this.seqOff) & 0xffff;
    out.header.timestamp = (out.header.timestamp + this.tsOff) >>> 0;
    this.lastSeq = out.header.sequenceNumber;
    this.lastTs = out.header.timestamp;
    this.packets++;
    return out;
  }
}

/** A REMB packet granting `bitrate` bit/s to the listed media sources. */
export function remb(senderSsrc: number, ssrcs: number[], bitrate: number): RtcpPayloadSpecificFeedback {
  let exp = 0;
  while (bitrate >> exp > 0x3ffff) exp++;
  return new RtcpPayloadSpecificFeedback({
    feedback: new ReceiverEstimatedMaxBitrate({
      senderSsrc,
      mediaSsrc: 0,
      ssrcNum: ssrcs.length,
      brExp: exp,
      brMantissa: bitrate >> exp,
      bitrate: BigInt(bitrate),
      ssrcFeedbacks: ssrcs,
    }),
  });
}

/** True once werift sends what a forwarding section is given (negotiated and connected); before, it drops it. */
export function canSend(t: RTCRtpTransceiver): boolean {
  return !!t.sender.codec && t.sender.dtlsTransport?.state === "connected";
}

/**
 * Hands a picture-loss request to the forwarded stream it names. werift looks up the request's
 * sender SSRC first, and a browser sends its feedback from the SSRC of its own outgoing stream,
 * which this server receives: the request would reach that receiver and be dropped, and the
 * subscriber would wait for a key frame forever.
 */
export function routeLossToSenders(pc: RTCPeerConnection): void {
  const router = (pc as unknown as { router: { ssrcTable: Record<number, unknown>; routeRtcp: (p: RtcpPacket) => void } }).router;
  const route = router.routeRtcp;
  router.routeRtcp = (packet) => {
    if (packet instanceof RtcpPayloadSpecificFeedback && packet.feedback instanceof PictureLossIndication) {
      const to = router.ssrcTable[packet.feedback.mediaSsrc];
      if (to instanceof RTCRtpSender) return to.handleRtcpPacket(packet);
    }
    route(packet);
  };
}
