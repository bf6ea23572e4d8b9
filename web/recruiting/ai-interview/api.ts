// The AI interviewer's requests.
import { apiRequest } from "@/api/client";
import type { Evaluation } from "../types";
import type { IntegrityData, StoredFile } from "./integrity";
import type { TranscriptItem } from "./progress";

const seg = encodeURIComponent;
const send = <T>(method: string, path: string, body?: unknown) => apiRequest<T>(path, { method, body });
const base = (id: string) => `/interview/sessions/${seg(id)}`;

export interface AiJoin {
  roomId: string;
  userId: string;
  token: string;
}
export interface AiState {
  state: string;
  currentQuestion: { question: string } | null;
}
export interface Scored extends Evaluation {
  technicalScore: number;
  communicationScore: number;
  problemSolvingScore: number;
  cultureFitScore: number;
  aiMetadata?: { suggestedFollowUps?: string[] } | null;
}
export interface ReviewBody {
  technicalScore: number;
  communicationScore: number;
  problemSolvingScore: number;
  cultureFitScore: number;
  overallScore: number;
  recommendation: string;
  comments: string;
}

export const startAiInterview = (id: string) => send("POST", `${base(id)}/ai/start`, { interviewType: "ai_video" });
export const joinAiInterview = (id: string) => send<AiJoin>("POST", `${base(id)}/ai/join`, {});
export const getAiTranscript = (id: string) => apiRequest<TranscriptItem[]>(`${base(id)}/ai/transcript`);
export const getAiState = (id: string) => apiRequest<AiState>(`${base(id)}/ai/state`);
export const aiAction = (id: string, action: "pause" | "resume" | "end", reason: "observer_intervention" | "observer_terminated") =>
  send<AiState>("POST", `${base(id)}/ai/action`, { action, reason });
export const evaluateAiInterview = (id: string) => send("POST", `${base(id)}/ai/evaluate`, {});
export const getSessionEvaluations = (id: string) => apiRequest<Scored[]>(`${base(id)}/evaluations`);
export const reviewEvaluation = (id: string, body: ReviewBody) => send("POST", `/interview/evaluations/${seg(id)}/review`, body);
export const getInterviewIntegrity = (id: string) => apiRequest<IntegrityData>(`${base(id)}/integrity`);
export const deleteInterviewIntegrity = (id: string) => send<IntegrityData>("DELETE", `${base(id)}/integrity`);
export const speak = (text: string) => send<{ audioBase64: string; mimeType: string }>("POST", "/ai/interview/speak", { text });
export const getMeetingFiles = () => apiRequest<StoredFile[]>("/files?resourceType=meeting");

/** The evaluation the panel shows: the AI's, else the first. */
export const shownEvaluation = (list: readonly Scored[] | null | undefined): Scored | null => list?.find((e) => e.source === "ai") ?? list?.[0] ?? null;
