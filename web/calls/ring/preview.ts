// The outgoing screen's local preview: camera ("user" facing) and microphone for video calls, the
// microphone alone for voice calls; a video call whose microphone is refused tries the camera alone.
export async function openPreview(kind: "audio" | "video", cameraId?: string): Promise<MediaStream | null> {
  if (typeof window === "undefined" || !window.isSecureContext || !navigator.mediaDevices?.getUserMedia) return null;
  const video: MediaTrackConstraints = cameraId ? { deviceId: { exact: cameraId } } : { facingMode: "user" };
  const get = (c: MediaStreamConstraints) => navigator.mediaDevices.getUserMedia(c);
  if (kind === "audio") return get({ audio: true }).catch(() => null);
  return get({ video, audio: true }).catch(() => get({ video }).catch(() => null));
}

export const stopStream = (s: MediaStream | null) => s?.getTracks().forEach((t) => t.stop());

/** CSS filters of the preview only: background blur and the colour filters. */
export type PreviewBackground = "none" | "blur";
export type PreviewFilter = "none" | "warm" | "cool" | "bw";

export function previewFilter(bg: PreviewBackground, f: PreviewFilter): string {
  const parts: string[] = [];
  if (bg === "blur") parts.push("blur(16px)");
  if (f === "warm") parts.push("sepia(0.35)", "saturate(1.2)");
  if (f === "cool") parts.push("hue-rotate(20deg)", "saturate(0.95)", "brightness(1.05)");
  if (f === "bw") parts.push("grayscale(1)");
  return parts.join(" ") || "none";
}

/** "Ada", "Ada and 1 other", "Ada and 2 others"; the ring title or "participants" with no name. */
export function calleeLabel(names: string[], title?: string | null): string {
  if (!names.length) return title || "participants";
  if (names.length === 1) return names[0]!;
  const rest = names.length - 1;
  return `${names[0]} and ${rest} ${rest === 1 ? "other" : "others"}`;
}
