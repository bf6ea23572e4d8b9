// The social inbox's local rules, and brand mentions' shown figures.
import type { InboxConversation as Conversation } from "./api";

export type { Conversation };
export interface InboxFilter {
  accountId: string;
  status: string;
  /** "" everyone, "unassigned", or a member's id. */
  assignee: string;
  search: string;
}
export const NO_FILTER: InboxFilter = { accountId: "", status: "", assignee: "", search: "" };

/** The conversations the filters keep, newest activity first. */
export function filterConversations(list: Conversation[], f: InboxFilter): Conversation[] {
  const q = f.search.trim().toLowerCase();
  return list
    .filter(
      (c) =>
        (!f.accountId || c.accountId === f.accountId) &&
        (!f.status || c.status === f.status) &&
        (!f.assignee || (f.assignee === "unassigned" ? !c.assigneeId : c.assigneeId === f.assignee)) &&
        (!q || [c.participantName, c.participantHandle, c.subject].some((t) => (t ?? "").toLowerCase().includes(q))),
    )
    .sort((a, b) => Date.parse(b.lastMessageAt) - Date.parse(a.lastMessageAt));
}

/** The AI prompt for a reply: the last message, else the subject, else a friendly default. */
export function replyPrompt(c: Pick<Conversation, "messages" | "subject">): string {
  const last = c.messages?.at(-1)?.body?.trim();
  return last || c.subject?.trim() || "Write a friendly reply";
}

/** A mention's shown figures: up to three, "_count" taken off their names. */
export function mentionMetrics(metrics: Record<string, unknown> | null | undefined): Array<{ name: string; value: number }> {
  return Object.entries(metrics ?? {})
    .filter(([, v]) => typeof v === "number")
    .slice(0, 3)
    .map(([k, v]) => ({ name: k.replace(/_count$/, ""), value: v as number }));
}

/** "{n} new mentions" / "1 new mention" / "No new mentions". */
export const syncResult = (n: number) => (n <= 0 ? "No new mentions" : `${n} new ${n === 1 ? "mention" : "mentions"}`);
