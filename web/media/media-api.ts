// The service calls of calls and transcripts.
import { apiRequest } from "../api/client";

export const getSfuToken = (meetingId: string) => apiRequest<{ token: string }>(`/meetings/${encodeURIComponent(meetingId)}/sfu-token`, { method: "POST" });

export const createScribeToken = () => apiRequest<{ token: string }>("/ai/scribe-token", { method: "POST" });

export const postMeetingTranscriptLines = (meetingId: string, lines: Array<{ text: string; speaker: string }>) =>
  apiRequest<unknown>(`/meetings/${encodeURIComponent(meetingId)}/transcript-lines`, { method: "POST", body: { lines } });
