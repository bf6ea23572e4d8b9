// Pure rules of the assistant: the reveal pace, which question a regenerate asks, saved answers,
// task titles and the edits a confirmed action carries.
export interface ChatMessage {
  id: string;
  role: "user" | "assistant";
  content: string;
  sources?: Array<{ resourceType: string; resourceId: string; title: string }>;
}

export const REVEAL_TICK_MS = 24;
export const revealStep = (length: number) => Math.max(2, Math.ceil(length / 80));

/** The nearest user message above the assistant message at `index`, or null. */
export function regenerateTarget(messages: ChatMessage[], index: number): string | null {
  for (let i = index - 1; i >= 0; i--) if (messages[i]!.role === "user") return messages[i]!.content;
  return null;
}

export function toggleSaved(list: string[], text: string): string[] {
  return list.includes(text) ? list.filter((t) => t !== text) : [...list, text];
}

/** Anything but a list of texts reads as empty. */
export function readSaved(v: unknown): string[] {
  return Array.isArray(v) && v.every((x) => typeof x === "string") ? (v as string[]) : [];
}

export function taskTitle(text: string): string {
  const line = text
    .split("\n")
    .map((l) => l.replace(/^[-*#\s]+/, "").trim())
    .find((l) => l.length > 0);
  return line ? line.slice(0, 300) : "AI-generated task";
}

export interface Participant {
  id: string;
}
export interface EmailEdits {
  summary: string;
  subject?: string;
  to: string[];
  cc: string[];
}
export function confirmEdits(opts: { participants: Participant[]; to: string | null; summary: string; subject: string; originalSubject: string }): EmailEdits {
  const to = opts.to ?? opts.participants[0]?.id ?? null;
  const edits: EmailEdits = { summary: opts.summary, to: to ? [to] : [], cc: opts.participants.filter((p) => p.id !== to).map((p) => p.id) };
  if (opts.subject !== opts.originalSubject) edits.subject = opts.subject;
  return edits;
}

export const spaced = (t: string) => t.replace(/_/g, " ");
