// Sender parameters: camera in three simulcast layers favouring frame rate, the screen in one
// high-rate encoding favouring resolution, audio capped and marked high priority.
import { AUDIO_MAX_BITRATE, CAMERA_MAX_BITRATE, SCREEN_MAX_BITRATE, SIMULCAST_LAYERS } from "./constants";

type Params = RTCRtpSendParameters & { degradationPreference?: string };
type Encoding = RTCRtpEncodingParameters & { priority?: string; networkPriority?: string };

export const simulcastEncodings = (): RTCRtpEncodingParameters[] => SIMULCAST_LAYERS.map((l) => ({ ...l }));

/** Encodings for a camera sender: the table's layers, or the sender's own rid encodings with the table's rates. */
export function cameraEncodings(existing: RTCRtpEncodingParameters[]): RTCRtpEncodingParameters[] {
  if (existing.some((e) => e.rid)) {
    return existing.map((e) => {
      const layer = SIMULCAST_LAYERS.find((l) => l.rid === e.rid);
      return layer ? { ...e, maxBitrate: layer.maxBitrate, scaleResolutionDownBy: layer.scaleResolutionDownBy } : e;
    });
  }
  return simulcastEncodings();
}

export async function applyVideoParameters(sender: RTCRtpSender, kind: "camera" | "screen"): Promise<void> {
  const track = sender.track;
  if (track) track.contentHint = kind === "camera" ? "motion" : "detail";
  try {
    const p = sender.getParameters() as Params;
    p.encodings = kind === "camera" ? cameraEncodings(p.encodings ?? []) : [{ ...(p.encodings?.[0] ?? {}), maxBitrate: SCREEN_MAX_BITRATE }];
    p.degradationPreference = kind === "camera" ? "maintain-framerate" : "maintain-resolution";
    await sender.setParameters(p);
  } catch {
    try {
      const p = sender.getParameters() as Params;
      p.encodings = [{ ...(p.encodings?.[0] ?? {}), maxBitrate: kind === "camera" ? CAMERA_MAX_BITRATE : SCREEN_MAX_BITRATE }];
      await sender.setParameters(p);
    } catch {
      /* the sender keeps the browser's defaults */
    }
  }
}

export async function applyAudioParameters(sender: RTCRtpSender): Promise<void> {
  try {
    const p = sender.getParameters() as Params;
    const list: Encoding[] = p.encodings?.length ? p.encodings : [{}];
    p.encodings = list.map((e) => ({ ...e, maxBitrate: AUDIO_MAX_BITRATE, priority: "high", networkPriority: "high" }));
    p.degradationPreference = "maintain-framerate";
    await sender.setParameters(p);
  } catch {
    /* ignored */
  }
}
