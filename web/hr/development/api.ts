// The feedback and 1:1 calls of the service under their interface names, their cache keys, and what
// each change makes stale (an action item also lands in the user's to-do list).
import type { QueryClient } from "@tanstack/react-query";
import { apiRequest } from "@/api/client";
import { orgKey } from "@/api/query";
import type { Feedback, OneOnOne } from "./rules";

const seg = encodeURIComponent;
const post = <T>(path: string, body: unknown = {}) => apiRequest<T>(path, { method: "POST", body });
const patch = <T>(path: string, body: unknown) => apiRequest<T>(path, { method: "PATCH", body });
const O = "/hrms/one-on-ones";

export const getFeedback = () => apiRequest<Feedback[]>("/hrms/feedback");
export const giveFeedback = (body: Record<string, unknown>) => post<Feedback>("/hrms/feedback", body);
export const getOneOnOnes = () => apiRequest<OneOnOne[]>(O);
export const createOneOnOne = (body: Record<string, unknown>) => post<OneOnOne>(O, body);
export const updateOneOnOne = (id: string, body: Record<string, unknown>) => patch<OneOnOne>(`${O}/${seg(id)}`, body);
export const cancelOneOnOne = (id: string) => post<OneOnOne>(`${O}/${seg(id)}/cancel`);
export const completeOneOnOne = (id: string, summary = "") => post<OneOnOne>(`${O}/${seg(id)}/complete`, { summary });
export const addOneOnOneAgendaItem = (id: string, text: string) => post<OneOnOne>(`${O}/${seg(id)}/agenda-items`, { text });
export const toggleOneOnOneAgendaItem = (id: string, isDone: boolean) => patch<OneOnOne>(`${O}/agenda-items/${seg(id)}`, { isDone });
export const addOneOnOneActionItem = (id: string, body: { text: string; assigneeEmployeeId: string; dueDate: string | null }) =>
  post<OneOnOne>(`${O}/${seg(id)}/action-items`, body);
export const updateOneOnOneActionItem = (id: string) => patch<OneOnOne>(`${O}/action-items/${seg(id)}`, { status: "done" });
export const addOneOnOneNote = (id: string, text: string, visibility: "shared" | "private") => post<OneOnOne>(`${O}/${seg(id)}/notes`, { text, visibility });

export const devKeys = {
  feedback: (org: string | null) => ["hrms", "feedback", orgKey(org)] as const,
  oneOnOnes: (org: string | null) => ["hrms", "one-on-ones", orgKey(org)] as const,
};
export const FEEDBACK_STALE = 60_000;

export const refreshFeedback = (qc: QueryClient) => qc.invalidateQueries({ predicate: (q) => q.queryKey[0] === "hrms" && q.queryKey[1] === "feedback" });
/** A 1:1 change; an added action item also refreshes the to-do list of the tasks area. */
export const refreshOneOnOnes = (qc: QueryClient, todos = false) =>
  qc.invalidateQueries({ predicate: (q) => (q.queryKey[0] === "hrms" && q.queryKey[1] === "one-on-ones") || (todos && q.queryKey[0] === "todos") });
