// The mail view's rules that need no screen: list texts, recipients, reply seeds, counts, the
// optimistic list change and snooze times.
import { dateTimeFormat, dayIn, wallClockInstant } from "@/api/timezone";
import { htmlToText } from "@/files/sanitize";
import { formatDate, formatTime } from "@/ui/dates";
import type { ComposeSeed, Mailbox, Message, Recipient, ThreadPage, UnreadMap } from "./types";

export const FOLDERS = [
  ["inbox", "Inbox"],
  ["starred", "Starred"],
  ["snoozed", "Snoozed"],
  ["important", "Important"],
  ["sent", "Sent"],
  ["drafts", "Drafts"],
  ["scheduled", "Scheduled"],
  ["all", "All Mail"],
  ["spam", "Spam"],
  ["trash", "Trash"],
] as const;
export type Folder = (typeof FOLDERS)[number][0];
export const isFolder = (tab: string | null | undefined): tab is Folder => FOLDERS.some(([k]) => k === tab);

/** "—", "A", "A, B", or "A, B +n". */
export function senderSummary(senders: readonly string[]): string {
  if (senders.length === 0) return "—";
  if (senders.length <= 2) return senders.join(", ");
  return `${senders[0]}, ${senders[1]} +${senders.length - 2}`;
}

/** The list's date: today's the time, this year's month and day, older ones the full date, in the zone. */
export function listDate(iso: string, now: Date, zone: string | null): string {
  const d = new Date(iso);
  if (Number.isNaN(d.getTime())) return "";
  const day = dayIn(d, zone);
  const today = dayIn(now, zone);
  if (day === today) return formatTime(d, zone);
  if (day.slice(0, 4) === today.slice(0, 4)) return dateTimeFormat("en-US", { month: "short", day: "numeric", ...(zone ? { timeZone: zone } : {}) }).format(d);
  return formatDate(d, zone);
}

/** Above 1,048,576 bytes in MB with one decimal, else whole KB to the nearest, never below 1 KB. */
export function sizeText(bytes: number): string {
  if (bytes > 1_048_576) return `${(bytes / 1_048_576).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(bytes / 1024))} KB`;
}

/** First letters of the first two words of the name (or address), upper-cased; "?" when none. */
export function initials(name: string | null | undefined, address?: string | null): string {
  const words = (name?.trim() || address?.trim() || "").split(/\s+/).filter(Boolean);
  const out = words
    .slice(0, 2)
    .map((w) => w[0]!.toUpperCase())
    .join("");
  return out || "?";
}

const ANGLED = /^(.*)<([^<>]*)>$/;

/** Whether an address may be sent to: no blank, one "@" with text before it and a dotted part after. */
export function isAddress(address: string): boolean {
  if (/\s/.test(address)) return false;
  const parts = address.split("@");
  if (parts.length !== 2 || !parts[0]) return false;
  return /.\../.test(parts[1]!);
}

/**
 * Commits typed text to a recipient list: the new list, or null when the text is refused (it then
 * stays in the field). An address already present is not added again.
 */
export function commitRecipient(text: string, list: readonly Recipient[]): Recipient[] | null {
  let t = text.trim();
  if (t.endsWith(",")) t = t.slice(0, -1).trim();
  const m = ANGLED.exec(t);
  const name = m ? m[1]!.trim() : "";
  const address = m ? m[2]!.trim() : t;
  if (!isAddress(address)) return null;
  if (list.some((r) => r.address === address)) return [...list];
  return [...list, name ? { name, address } : { address }];
}

/** The seed of a reply, a reply to all, or a forward of a message. */
export function replySeed(kind: "reply" | "replyAll" | "forward", m: Message, ownAddress: string): ComposeSeed {
  const quoted = m.bodyHtml || m.bodyText || "";
  if (kind === "forward") {
    return {
      replyKind: "forward",
      threadId: m.threadId,
      inReplyToMessageId: m.id,
      subject: "Fwd: " + m.subject,
      quoted,
      copyAttachments: (m.attachments ?? [])
        .filter((a) => !a.isInline)
        .map((a) => ({ messageId: m.id, attachmentId: a.id, filename: a.filename, mimeType: a.mimeType, size: a.size })),
    };
  }
  const seed: ComposeSeed = {
    replyKind: kind,
    threadId: m.threadId,
    inReplyToMessageId: m.id,
    to: [m.fromName ? { name: m.fromName, address: m.fromAddress } : { address: m.fromAddress }],
    subject: m.subject,
    quoted,
  };
  if (kind === "replyAll") {
    const own = ownAddress.toLowerCase();
    seed.cc = m.recipients
      .filter((r) => (r.type === "to" || r.type === "cc") && r.address.toLowerCase() !== own)
      .map((r) => (r.name ? { name: r.name, address: r.address } : { address: r.address }));
  }
  return seed;
}

/** Each folder's count for the current mailbox (0 is not shown). */
export function folderCounts(mailbox: Mailbox | null, unread: UnreadMap | undefined, draftCount: number): Record<string, number> {
  const map = unread?.folders ?? {};
  const of = (folder: string) => (mailbox ? (map[`${mailbox.id}:${folder}`] ?? 0) : 0);
  const out: Record<string, number> = {};
  for (const [f] of FOLDERS) out[f] = of(f);
  out.inbox = typeof mailbox?.unread === "number" ? mailbox.unread : of("inbox");
  out.drafts = draftCount + of("drafts");
  return out;
}

export type BulkAction = "archive" | "trash" | "spam" | "delete" | "read" | "unread";

/** The cached list pages after a bulk action on `ids`, seen from `folder` (the optimistic change). */
export function bulkTransform(pages: readonly ThreadPage[], ids: ReadonlySet<string>, action: BulkAction, folder: string): ThreadPage[] {
  const removed =
    (action === "archive" && folder === "inbox") ||
    (action === "trash" && folder !== "trash") ||
    (action === "spam" && folder !== "spam") ||
    action === "delete";
  return pages.map((p) => ({
    ...p,
    threads: p.threads.flatMap((t) => {
      if (!ids.has(t.id)) return [t];
      if (removed) return [];
      if (action === "read" || action === "unread") return [{ ...t, isRead: action === "read" }];
      return [{ ...t, folder: action }];
    }),
  }));
}

/** Adds whole days to a "YYYY-MM-DD". */
export function addDays(day: string, n: number): string {
  const [y, m, d] = day.split("-").map(Number);
  return new Date(Date.UTC(y!, m! - 1, d! + n)).toISOString().slice(0, 10);
}

/** 08:00 local (the display zone's) on the day `days` after today. */
export function snoozeInstant(now: Date, days: number, zone: string | null): Date {
  return wallClockInstant(`${addDays(dayIn(now, zone), days)}T08:00`, zone);
}

export const QUOTE_LIMIT = 4000;

/** The quoted block under a reply's body: its text only, cut to 4,000 characters. */
export function quotedBlock(quoted: string | undefined): string {
  if (!quoted) return "";
  return "\n\n---\n" + htmlToText(quoted).slice(0, QUOTE_LIMIT);
}

const escapeText = (s: string) => s.replace(/&/g, "&amp;").replace(/</g, "&lt;");

/** One paragraph per non-empty line of a plain text, "&" and "<" escaped. */
export function textToParagraphs(text: string, keepEmpty = false): string {
  return text
    .split("\n")
    .filter((l) => keepEmpty || l.trim() !== "")
    .map((l) => `<p>${escapeText(l)}</p>`)
    .join("");
}

/** "Copying 2 attachments…". */
export const copyingText = (n: number) => `Copying ${n} attachment${n === 1 ? "" : "s"}…`;

/** "Fwd"/"Reply"/"New Message" + " — " + subject once typed. */
export function composeTitle(kind: ComposeSeed["replyKind"], subject: string): string {
  const head = kind === "forward" ? "Forward" : kind ? "Reply" : "New Message";
  return subject ? `${head} — ${subject}` : head;
}

export const messagesText = (n: number) => `${n} message${n === 1 ? "" : "s"}`;

/** The draft row's recipients. */
export const draftRecipients = (to: readonly Recipient[]) => (to.length ? to.map((r) => r.address).join(", ") : "(no recipient)");

/** Builds a query string from the named values, leaving out every empty or missing one. */
export function query(values: Record<string, string | null | undefined>): string {
  const p = new URLSearchParams();
  for (const [k, v] of Object.entries(values)) if (v) p.set(k, v);
  const s = p.toString();
  return s ? "?" + s : "";
}
