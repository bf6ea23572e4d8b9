// Integrity signals of an interview: labels, the detail line of an event and which of the
// organisation's meeting files is the interview's recording.

export interface IntegrityEvent {
  id: string;
  type: string;
  offsetMs: number;
  durationMs: number | null;
  severity: "low" | "medium" | "high" | string;
  confidence: number | null;
  metadata?: { direction?: string | null; faceCount?: number | null } | null;
}

export interface IntegritySummary {
  totalEvents: number;
  faceMissingEvents: number;
  multipleFaceEvents: number;
  gazeDeviationEvents: number;
  extendedOffscreenEvents: number;
  deviceEvents: number;
  personEvents: number;
  reviewRecommended: boolean;
  monitoringStatus: string;
}

export interface IntegrityData {
  summary: IntegritySummary | null;
  events: IntegrityEvent[];
}

export const EVENT_LABELS: Record<string, string> = {
  FACE_PRESENT: "Face visible",
  FACE_NOT_DETECTED: "Face not detected",
  MULTIPLE_FACES: "Additional face detected",
  GAZE_DEVIATION: "Approximate gaze deviation",
  EXTENDED_OFFSCREEN_ATTENTION: "Extended off-screen attention",
  REPEATED_GAZE_DEVIATION: "Repeated gaze deviations",
  PERSON_DETECTION: "Additional person detected",
  DEVICE_DETECTION: "Possible device detected",
};

export const SEVERITY_LABELS: Record<string, string> = { low: "Signal", medium: "Elevated signal", high: "Review recommended" };

/** Duration, direction, face count and confidence, as far as the event has them. */
export function eventDetail(e: IntegrityEvent): string {
  const parts: string[] = [];
  if (typeof e.durationMs === "number") parts.push(`${(e.durationMs / 1000).toFixed(1)} sec`);
  if (e.metadata?.direction) parts.push(e.metadata.direction);
  if (typeof e.metadata?.faceCount === "number") parts.push(`${e.metadata.faceCount} ${e.metadata.faceCount === 1 ? "face" : "faces"}`);
  if (typeof e.confidence === "number") parts.push(`${Math.round(e.confidence * 100)}%`);
  return parts.join(" · ");
}

export interface StoredFile {
  id: string;
  originalName?: string | null;
  mimeType?: string | null;
  resourceId?: string | null;
}

const nameOf = (f: StoredFile) => f.originalName ?? "";

/** The session's recording among the meeting files: the meeting recording, else a composited mp4, else any mp4 or webm video. */
export function pickRecording(files: readonly StoredFile[], sessionId: string): StoredFile | null {
  const mine = files.filter((f) => f.resourceId === sessionId);
  return (
    mine.find((f) => /^meeting-recording-.*\.(mp4|webm)$/i.test(nameOf(f))) ??
    mine.find((f) => /composited/.test(nameOf(f)) && /\.mp4$/i.test(nameOf(f))) ??
    mine.find((f) => f.mimeType === "video/mp4" || f.mimeType === "video/webm") ??
    null
  );
}
