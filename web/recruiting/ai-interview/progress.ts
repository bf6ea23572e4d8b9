// Where an AI interview stands, read from its transcript, and the room event that tells the
// candidate's side about it.

export interface TranscriptItem {
  question: string;
  answer: string | null;
  sortOrder: number;
}

const answered = (t: TranscriptItem) => typeof t.answer === "string" && t.answer.trim() !== "";

export interface Progress {
  items: TranscriptItem[];
  total: number;
  /** 0-based index of the first unanswered question; -1 when none. */
  currentIndex: number;
  complete: boolean;
  answeredCount: number;
}

export function progressOf(list: readonly TranscriptItem[] | null | undefined): Progress {
  const items = [...(list ?? [])].sort((a, b) => a.sortOrder - b.sortOrder);
  const currentIndex = items.findIndex((t) => !answered(t));
  return { items, total: items.length, currentIndex, complete: items.length > 0 && currentIndex < 0, answeredCount: items.filter(answered).length };
}

export const isAnswered = answered;

/** "Question n of N": the current question's position, the total once every question is answered. */
export function progressLabel(p: Progress): string {
  const position = p.complete ? p.total : p.currentIndex + 1;
  return `Question ${Math.max(0, position)} of ${Math.max(p.total, 1)}`;
}

export type InterviewRoomEvent =
  { kind: "ai_interview_state"; state: "complete" } | { kind: "ai_interview_question"; index: number; total: number; question: string };

/** The event to send for this progress, or null while there is no question yet. */
export function progressEvent(p: Progress): InterviewRoomEvent | null {
  if (p.complete) return { kind: "ai_interview_state", state: "complete" };
  const q = p.items[p.currentIndex];
  if (!q) return null;
  return { kind: "ai_interview_question", index: p.currentIndex, total: p.total, question: q.question };
}

/** MM:SS, or HH:MM:SS from one hour on. */
export function clock(ms: number): string {
  const s = Math.max(0, Math.floor(ms / 1000));
  const two = (n: number) => String(n).padStart(2, "0");
  const h = Math.floor(s / 3600);
  const m = Math.floor((s % 3600) / 60);
  return h > 0 ? `${two(h)}:${two(m)}:${two(s % 60)}` : `${two(m)}:${two(s % 60)}`;
}
