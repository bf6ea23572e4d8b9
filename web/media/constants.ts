// Fixed values and user-facing texts of the call engine.
export const ICE_BATCH_MS = 25;
export const WATCHDOG_INTERVAL_MS = 2000;
export const OFFER_TIMEOUT_MS = 5000;
export const WATCHDOG_RECONNECT_AT = 4;
export const COMPETING_OFFER_RETRY_MS = 500;
export const COMPETING_OFFER_ATTEMPTS = 10;
export const ICE_RESTART_DELAY_MS = 4000;
export const MAX_RECONNECTS = 10;
export const RECONNECT_DELAYS_S = [1, 2, 4, 8, 15, 30, 30, 30, 30];
export const SPEAKER_INTERVAL_MS = 1000;
export const SPEAKER_LEVEL = 0.15;
export const TRACE_DETAIL_MAX = 4000;

export const CAMERA_CONSTRAINTS: MediaTrackConstraints = {
  width: { ideal: 1280 },
  height: { ideal: 720 },
  frameRate: { ideal: 30, max: 30 },
  facingMode: { ideal: "user" },
};
export const AUDIO_PROCESSING = { echoCancellation: true, noiseSuppression: true, autoGainControl: true };

export const SIMULCAST_LAYERS: Array<{ rid: "f" | "h" | "q"; scaleResolutionDownBy: number; maxBitrate: number }> = [
  { rid: "f", scaleResolutionDownBy: 1, maxBitrate: 2_500_000 },
  { rid: "h", scaleResolutionDownBy: 2, maxBitrate: 900_000 },
  { rid: "q", scaleResolutionDownBy: 4, maxBitrate: 300_000 },
];
export const SCREEN_MAX_BITRATE = 6_000_000;
export const CAMERA_MAX_BITRATE = 2_500_000;
export const AUDIO_MAX_BITRATE = 64_000;

export const TEXT = {
  noMedia: "Could not access your camera or microphone.",
  noCamera: "Could not access your camera.",
  noMicrophone: "Could not access your microphone.",
  joinedWithoutMediaHost: (privacy: string) => `Joined without camera/microphone — check permissions in ${privacy}.`,
  joinedWithoutMediaBrowser: "Joined without camera/microphone — media capture needs a secure (HTTPS) context or permission.",
  joinFailed: "Couldn't join the call — please try again.",
  connectFailed: "Couldn't connect to the call — check your connection and try again.",
  pcFailed: "The call connection failed — please leave and rejoin.",
  wsLost: "The connection to the call was lost.",
  reconnecting: (n: number) => `Connection lost. Reconnecting... (attempt ${n}/${MAX_RECONNECTS})`,
  gaveUp: "Connection lost. Please check your internet and try again.",
  ended: "The meeting has ended or you no longer have access.",
  serverProblemJoin: "The call server reported a problem — please leave and rejoin.",
  serverProblem: "The call server reported a problem.",
  micOffHost: "Microphone is off. Enable it before joining or check mic permissions.",
  micOffBrowser: "Microphone capture needs a secure (HTTPS) context or permission.",
  cameraOffBrowser: "Camera capture needs a secure (HTTPS) context or permission.",
  screenFailed: "Couldn't start screen sharing — please try again.",
  screenUnsupported: "Screen sharing is not supported in this browser",
} as const;

/** Delay before reconnect attempt n (1-based): 1, 2, 4, 8, 15, 30… seconds; the 10th uses the last. */
export function reconnectDelayMs(attempt: number): number {
  const i = Math.min(Math.max(attempt, 1), RECONNECT_DELAYS_S.length) - 1;
  return RECONNECT_DELAYS_S[i]! * 1000;
}
