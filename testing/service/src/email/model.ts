// The mail model: mailboxes with per-member access, threads of messages with bytes-carrying
// attachments, labels, drafts and templates, and the clock that wakes snoozed threads and lets
// held and scheduled sends go out. Time is the double's own: real time plus an offset a test can
// move, and everything due is worked off lazily (on each request and on a short timer).
import { randomUUID } from "node:crypto";
import type { Store } from "../store.ts";

export type Access = "read" | "send" | "manage";
const RANK: Record<Access, number> = { read: 1, send: 2, manage: 3 };

export interface Mailbox {
  id: string;
  organisationId: string;
  emailAddress: string;
  displayName: string;
  ownerId: string;
  provider: string;
  kind: "personal" | "shared";
  status: string;
  statusReason: string | null;
  /** Members' levels; the owner holds `manage` whether listed or not. */
  access: Map<string, Access>;
}

export interface Recipient {
  type: "to" | "cc";
  name: string;
  address: string;
}

export interface Attachment {
  id: string;
  filename: string;
  mimeType: string;
  isInline: boolean;
  /** Content-ID of an inline part, without angle brackets. */
  contentId: string | null;
  bytes: Buffer;
}

export interface Message {
  id: string;
  threadId: string;
  fromAddress: string;
  fromName: string;
  recipients: Recipient[];
  bcc: Array<{ name: string; address: string }>;
  subject: string;
  internalDate: string;
  isRead: boolean;
  isStarred: boolean;
  isImportant: boolean;
  headers: Record<string, string>;
  bodyHtml: string | null;
  bodyText: string | null;
  attachments: Attachment[];
}

export type Location = "inbox" | "sent" | "archive" | "spam" | "trash";

export interface Thread {
  id: string;
  mailboxId: string;
  subject: string;
  /** Where the conversation lives; starred, important, snoozed and all are views over it. */
  folder: Location;
  labelIds: Set<string>;
  snoozedUntil: string | null;
  messages: Message[];
}

export interface Label {
  id: string;
  mailboxId: string;
  name: string;
  color: string;
  role: string | null;
}

export interface Address {
  name?: string;
  address: string;
}

export interface DraftAttachment {
  fileId: string;
  filename: string;
  mimeType: string;
  size: number;
}

export interface Draft {
  id: string;
  mailboxId: string;
  createdBy: string;
  threadId: string | null;
  inReplyToMessageId: string | null;
  replyKind: "reply" | "replyAll" | "forward" | null;
  to: Address[];
  cc: Address[];
  bcc: Address[];
  subject: string;
  bodyText: string;
  bodyHtml: string;
  attachments: DraftAttachment[];
  /** `draft` while edited; `pending` inside the undo window; `scheduled` until its time. */
  state: "draft" | "pending" | "scheduled";
  scheduledAt: string | null;
  /** When a pending send leaves the undo window. */
  releaseAt: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface Template {
  id: string;
  mailboxId: string;
  name: string;
  subject: string;
  bodyHtml: string;
}

/** Mail handed in by the control API, waiting for its mailbox's next sync. */
export interface Incoming {
  mailboxId: string;
  threadId: string | null;
  fromAddress: string;
  fromName: string;
  to: Recipient[];
  subject: string;
  bodyHtml: string | null;
  bodyText: string | null;
  attachments: Attachment[];
}

export interface Delivery {
  draftId: string;
  mailboxId: string;
  messageId: string;
  to: string[];
  subject: string;
  deliveredAt: string;
  /** Message ids filed in recipients' mailboxes, by mailbox id. */
  delivered: Record<string, string>;
}

export interface AiScript {
  /** The next answers' text (null: the double's own wording). */
  text: string | null;
  fail: boolean;
  delayMs: number;
}

export interface MailState {
  mailboxes: Map<string, Mailbox>;
  threads: Map<string, Thread>;
  labels: Map<string, Label>;
  drafts: Map<string, Draft>;
  templates: Map<string, Template>;
  incoming: Incoming[];
  /** Told of every send that goes out (the routes record it in the double's outbox). */
  onSent: (d: Delivery, text: string) => void;
  /** Told of every message that arrives from outside a mailbox (its filter rules act on it). */
  onArrived: (t: Thread, m: Message) => void;
  /** Draft ids whose send went out, so a late undo answers "already sent" rather than "not found". */
  sentDrafts: Map<string, string>;
  ai: AiScript;
  clockOffsetMs: number;
  /** Bytes of an uploaded file, supplied by the routes (the model sits below the files module). */
  fileBytes: (fileId: string) => Buffer | undefined;
}

export function mailState(store: Store): MailState {
  let s = store.ext.get("email") as MailState | undefined;
  if (!s) {
    s = {
      mailboxes: new Map(),
      threads: new Map(),
      labels: new Map(),
      drafts: new Map(),
      templates: new Map(),
      incoming: [],
      onSent: () => {},
      onArrived: () => {},
      sentDrafts: new Map(),
      ai: { text: null, fail: false, delayMs: 0 },
      clockOffsetMs: 0,
      fileBytes: () => undefined,
    };
    store.ext.set("email", s);
  }
  return s;
}

export const mailId = (): string => randomUUID();
export const clock = (s: MailState): number => Date.now() + s.clockOffsetMs;
export const clockIso = (s: MailState): string => new Date(clock(s)).toISOString();

// ---- access ----

export function accessOf(m: Mailbox, userId: string): Access | undefined {
  if (m.ownerId === userId) return "manage";
  return m.access.get(userId);
}

export function allows(m: Mailbox, userId: string, wanted: Access): boolean {
  const a = accessOf(m, userId);
  return !!a && RANK[a] >= RANK[wanted];
}

/** The mailboxes of the organisation the user may use, owned ones first, then by address. */
export function mailboxesFor(s: MailState, orgId: string, userId: string): Mailbox[] {
  return [...s.mailboxes.values()]
    .filter((m) => m.organisationId === orgId && accessOf(m, userId))
    .sort((a, b) => Number(b.ownerId === userId) - Number(a.ownerId === userId) || a.emailAddress.localeCompare(b.emailAddress));
}

/** Users to tell when a mailbox changes. */
export function audience(m: Mailbox): string[] {
  return [...new Set([m.ownerId, ...m.access.keys()])];
}

// ---- views ----

export const lastMessage = (t: Thread): Message => t.messages[t.messages.length - 1]!;
export const lastAt = (t: Thread): string => lastMessage(t).internalDate;
export const threadRead = (t: Thread): boolean => t.messages.every((m) => m.isRead);
export const threadStarred = (t: Thread): boolean => t.messages.some((m) => m.isStarred);
export const threadImportant = (t: Thread): boolean => t.messages.some((m) => m.isImportant);

export function snippetOf(m: Message): string {
  const text = m.bodyText ?? (m.bodyHtml ?? "").replace(/<(style|script)[^>]*>[\s\S]*?<\/\1>/gi, " ").replace(/<[^>]*>/g, " ");
  return text
    .replace(/&nbsp;/g, " ")
    .replace(/\s+/g, " ")
    .trim()
    .slice(0, 140);
}

export function isSnoozed(s: MailState, t: Thread): boolean {
  return !!t.snoozedUntil && Date.parse(t.snoozedUntil) > clock(s);
}

export function summary(s: MailState, t: Thread) {
  const senders: string[] = [];
  for (const m of t.messages) {
    const name = m.fromName || m.fromAddress;
    if (!senders.includes(name)) senders.push(name);
  }
  const last = lastMessage(t);
  return {
    id: t.id,
    mailboxId: t.mailboxId,
    senders,
    messageCount: t.messages.length,
    subject: t.subject,
    snippet: snippetOf(last),
    isRead: threadRead(t),
    isStarred: threadStarred(t),
    isImportant: threadImportant(t),
    hasAttachments: t.messages.some((m) => m.attachments.some((a) => !a.isInline)),
    snoozedUntil: isSnoozed(s, t) ? t.snoozedUntil : null,
    lastMessageAt: last.internalDate,
    folder: t.folder,
    labelIds: [...t.labelIds],
  };
}

export function labelView(l: Label) {
  return { id: l.id, mailboxId: l.mailboxId, name: l.name, color: l.color, role: l.role };
}

/** The system labels that describe a message where it stands, then the thread's user labels. */
function messageLabels(s: MailState, t: Thread, m: Message) {
  const roles = new Set<string>([t.folder.toUpperCase()]);
  if (!m.isRead) roles.add("UNREAD");
  if (m.isStarred) roles.add("STARRED");
  if (m.isImportant) roles.add("IMPORTANT");
  const out = [...s.labels.values()].filter((l) => l.mailboxId === t.mailboxId && l.role && roles.has(l.role));
  for (const id of t.labelIds) {
    const l = s.labels.get(id);
    if (l) out.push(l);
  }
  return out.map((label) => ({ label: labelView(label) }));
}

export function messageView(s: MailState, t: Thread, m: Message) {
  return {
    id: m.id,
    threadId: t.id,
    fromAddress: m.fromAddress,
    fromName: m.fromName,
    recipients: m.recipients,
    subject: m.subject,
    snippet: snippetOf(m),
    internalDate: m.internalDate,
    isRead: m.isRead,
    isStarred: m.isStarred,
    isImportant: m.isImportant,
    headers: m.headers,
    labels: messageLabels(s, t, m),
    bodyHtml: m.bodyHtml,
    bodyText: m.bodyText,
    attachments: m.attachments.map((a) => ({ id: a.id, filename: a.filename, size: a.bytes.length, mimeType: a.mimeType, isInline: a.isInline })),
  };
}

export function threadView(s: MailState, t: Thread) {
  return { ...summary(s, t), messages: t.messages.map((m) => messageView(s, t, m)) };
}

export function draftView(d: Draft) {
  const { createdBy: _c, releaseAt, ...rest } = d;
  return { ...rest, sendAt: releaseAt };
}

export function mailboxView(s: MailState, m: Mailbox, userId: string) {
  const threads = [...s.threads.values()].filter((t) => t.mailboxId === m.id);
  return {
    id: m.id,
    emailAddress: m.emailAddress,
    displayName: m.displayName,
    status: m.status,
    statusReason: m.statusReason,
    unread: threads.filter((t) => inFolder(s, t, "inbox") && !threadRead(t)).length,
    access: accessOf(m, userId),
    ownerId: m.ownerId,
    provider: m.provider,
    kind: m.kind,
    messageCount: threads.reduce((n, t) => n + t.messages.length, 0),
  };
}

// ---- folders ----

export const FOLDERS = ["inbox", "starred", "snoozed", "important", "sent", "drafts", "scheduled", "all", "spam", "trash"] as const;
export type Folder = (typeof FOLDERS)[number];

const OUT_OF_SIGHT = new Set<Location>(["spam", "trash"]);

/** Whether a thread shows in a folder. Drafts and scheduled hold drafts, never threads. */
export function inFolder(s: MailState, t: Thread, folder: string): boolean {
  const hidden = OUT_OF_SIGHT.has(t.folder);
  switch (folder) {
    case "inbox":
      return t.folder === "inbox" && !isSnoozed(s, t);
    case "starred":
      return !hidden && threadStarred(t);
    case "important":
      return !hidden && threadImportant(t);
    case "snoozed":
      return !hidden && isSnoozed(s, t);
    case "sent": {
      const own = s.mailboxes.get(t.mailboxId)?.emailAddress.toLowerCase();
      return !hidden && t.messages.some((m) => m.fromAddress.toLowerCase() === own);
    }
    case "all":
      return !hidden;
    case "spam":
    case "trash":
      return t.folder === folder;
    default:
      return false;
  }
}

/** Unread counts per "mailbox:folder"; drafts add nothing (the view counts drafts itself), scheduled counts its drafts. */
export function unreadMap(s: MailState, mailboxes: Mailbox[]): Record<string, number> {
  const out: Record<string, number> = {};
  for (const m of mailboxes) {
    const threads = [...s.threads.values()].filter((t) => t.mailboxId === m.id && !threadRead(t));
    for (const f of ["inbox", "starred", "snoozed", "important", "spam"]) {
      const n = threads.filter((t) => inFolder(s, t, f)).length;
      if (n) out[`${m.id}:${f}`] = n;
    }
    const scheduled = [...s.drafts.values()].filter((d) => d.mailboxId === m.id && d.state === "scheduled").length;
    if (scheduled) out[`${m.id}:scheduled`] = scheduled;
  }
  return out;
}

// ---- pages ----

/** Newest first; ties by id so a cursor is exact. */
export function byRecency(a: Thread, b: Thread): number {
  return lastAt(b).localeCompare(lastAt(a)) || b.id.localeCompare(a.id);
}

export function encodeCursor(t: Thread): string {
  return Buffer.from(JSON.stringify([lastAt(t), t.id])).toString("base64url");
}

export function decodeCursor(c: string): [string, string] | undefined {
  try {
    const v = JSON.parse(Buffer.from(c, "base64url").toString("utf8"));
    if (Array.isArray(v) && v.length === 2 && typeof v[0] === "string" && typeof v[1] === "string") return [v[0], v[1]];
  } catch {
    /* fall through */
  }
  return undefined;
}

/** One page after the cursor's position: the threads that sort after the one it names. */
export function page(threads: Thread[], take: number, after: [string, string] | undefined) {
  const sorted = [...threads].sort(byRecency);
  const start = after ? sorted.findIndex((t) => lastAt(t) < after[0] || (lastAt(t) === after[0] && t.id < after[1])) : 0;
  const rest = start < 0 ? [] : sorted.slice(start);
  const items = rest.slice(0, take);
  return { items, nextCursor: rest.length > take ? encodeCursor(items[items.length - 1]!) : null };
}

// ---- search ----

export interface Query {
  from: string[];
  subject: string[];
  hasAttachment: boolean;
  unread: boolean;
  /** Start of the after: day, as an instant. */
  after: number | null;
  words: string[];
}

/** Reads "from:ada subject:\"q3 plan\" has:attachment is:unread after:2025/01/01 words". */
export function parseQuery(q: string, dayStart: (y: number, m: number, d: number) => number): Query | string {
  const out: Query = { from: [], subject: [], hasAttachment: false, unread: false, after: null, words: [] };
  const tokens = q.match(/(\w+:)?("[^"]*"|\S+)/g) ?? [];
  for (const token of tokens) {
    const m = /^(\w+):(.*)$/.exec(token);
    const value = (m ? m[2]! : token).replace(/^"(.*)"$/, "$1").toLowerCase();
    const key = m?.[1]?.toLowerCase();
    if (key === "from") out.from.push(value);
    else if (key === "subject") out.subject.push(value);
    else if (key === "has" && value === "attachment") out.hasAttachment = true;
    else if (key === "is" && value === "unread") out.unread = true;
    else if (key === "after") {
      const d = /^(\d{4})[/-](\d{1,2})[/-](\d{1,2})$/.exec(value);
      if (!d) return `after: needs a date such as 2025/01/01, not "${value}"`;
      out.after = dayStart(Number(d[1]), Number(d[2]), Number(d[3]));
    } else if (value) out.words.push(value);
  }
  return out;
}

/** A thread matches when one of its messages meets every term (is:unread asks the thread). */
export function matches(t: Thread, q: Query): boolean {
  if (q.unread && threadRead(t)) return false;
  return t.messages.some((m) => {
    const from = `${m.fromName} ${m.fromAddress}`.toLowerCase();
    const subject = m.subject.toLowerCase();
    const text = `${from} ${subject} ${m.bodyText ?? ""} ${snippetOf(m)} ${m.attachments.map((a) => a.filename).join(" ")}`.toLowerCase();
    return (
      q.from.every((f) => from.includes(f)) &&
      q.subject.every((f) => subject.includes(f)) &&
      (!q.hasAttachment || m.attachments.some((a) => !a.isInline)) &&
      (q.after === null || Date.parse(m.internalDate) >= q.after) &&
      q.words.every((w) => text.includes(w))
    );
  });
}

// ---- messages in and out ----

export function newMessage(fields: Omit<Message, "id" | "headers" | "threadId"> & { headers?: Record<string, string> }, id = mailId()): Message {
  const domain = fields.fromAddress.split("@")[1] ?? "corvanta.test";
  return {
    ...fields,
    id,
    threadId: "",
    headers: {
      "message-id": `<${id}@${domain}>`,
      "authentication-results": `mx.corvanta.test; spf=pass smtp.mailfrom=${fields.fromAddress}; dkim=pass header.d=${domain}; dmarc=pass header.from=${domain}`,
      ...(fields.headers ?? {}),
    },
  };
}

/** Files a message into a mailbox: onto a named thread of that mailbox, else a new one. */
export function file(s: MailState, mailboxId: string, m: Omit<Message, "threadId">, folder: Location, threadId: string | null = null): Thread {
  const existing = threadId ? s.threads.get(threadId) : undefined;
  if (existing && existing.mailboxId === mailboxId) {
    existing.messages.push({ ...m, threadId: existing.id });
    // New mail brings a conversation into the inbox from the archive or from Sent (a reply to
    // what we wrote), never out of spam or trash.
    if (folder === "inbox" && (existing.folder === "archive" || existing.folder === "sent")) existing.folder = "inbox";
    return existing;
  }
  const t: Thread = { id: mailId(), mailboxId, subject: m.subject, folder, labelIds: new Set(), snoozedUntil: null, messages: [] };
  t.messages.push({ ...m, threadId: t.id });
  s.threads.set(t.id, t);
  return t;
}

const addr = (a: Address) => a.address.trim();

/** Sends a draft: files it in the sender's mailbox and in every mailbox of the double it names. */
export function deliver(s: MailState, d: Draft): Delivery {
  const box = s.mailboxes.get(d.mailboxId)!;
  const at = clockIso(s);
  const recipients: Recipient[] = [
    ...d.to.map((a) => ({ type: "to" as const, name: a.name ?? "", address: addr(a) })),
    ...d.cc.map((a) => ({ type: "cc" as const, name: a.name ?? "", address: addr(a) })),
  ];
  const attachments = (): Attachment[] =>
    d.attachments.map((a) => ({
      id: mailId(),
      filename: a.filename,
      mimeType: a.mimeType,
      isInline: false,
      contentId: null,
      bytes: s.fileBytes(a.fileId) ?? Buffer.alloc(0),
    }));
  const parent = d.inReplyToMessageId ? findMessage(s, d.inReplyToMessageId)?.m : undefined;
  const base = {
    fromAddress: box.emailAddress,
    fromName: box.displayName,
    recipients,
    subject: d.subject,
    internalDate: at,
    isStarred: false,
    isImportant: false,
    bodyHtml: d.bodyHtml || null,
    bodyText: d.bodyText || null,
  };
  const sent = newMessage({ ...base, bcc: d.bcc.map((a) => ({ name: a.name ?? "", address: addr(a) })), isRead: true, attachments: attachments() });
  if (parent) sent.headers["in-reply-to"] = parent.headers["message-id"] ?? "";
  const own = file(s, box.id, sent, "sent", d.threadId);
  const delivered: Record<string, string> = {};
  const targets = new Set([...d.to, ...d.cc, ...d.bcc].map((a) => addr(a).toLowerCase()));
  for (const other of s.mailboxes.values()) {
    if (!targets.has(other.emailAddress.toLowerCase())) continue;
    if (other.id === box.id) continue; // mail to oneself is the sent copy
    const copy = newMessage({ ...base, bcc: [], isRead: false, attachments: attachments() }, mailId());
    copy.headers["message-id"] = sent.headers["message-id"]!;
    if (sent.headers["in-reply-to"]) copy.headers["in-reply-to"] = sent.headers["in-reply-to"];
    // A reply lands on the recipient's copy of the conversation when it has one.
    const theirs = parent ? threadHoldingMessageId(s, other.id, parent.headers["message-id"] ?? "") : null;
    const t = file(s, other.id, copy, "inbox", theirs);
    s.onArrived(t, t.messages[t.messages.length - 1]!);
    delivered[other.id] = t.messages[t.messages.length - 1]!.id;
  }
  s.drafts.delete(d.id);
  s.sentDrafts.set(d.id, sent.id);
  const delivery: Delivery = {
    draftId: d.id,
    mailboxId: box.id,
    messageId: sent.id,
    to: [...targets],
    subject: d.subject,
    deliveredAt: at,
    delivered,
  };
  s.onSent(delivery, d.bodyText);
  void own;
  return delivery;
}

function threadHoldingMessageId(s: MailState, mailboxId: string, messageId: string): string | null {
  if (!messageId) return null;
  for (const t of s.threads.values()) if (t.mailboxId === mailboxId && t.messages.some((m) => m.headers["message-id"] === messageId)) return t.id;
  return null;
}

export function findMessage(s: MailState, messageId: string): { t: Thread; m: Message } | undefined {
  for (const t of s.threads.values()) {
    const m = t.messages.find((x) => x.id === messageId);
    if (m) return { t, m };
  }
  return undefined;
}

/** Files the mail waiting for a mailbox; returns how many arrived. */
export function receive(s: MailState, mailboxId: string): number {
  const mine = s.incoming.filter((i) => i.mailboxId === mailboxId);
  s.incoming = s.incoming.filter((i) => i.mailboxId !== mailboxId);
  for (const i of mine) {
    const m = newMessage({
      fromAddress: i.fromAddress,
      fromName: i.fromName,
      recipients: i.to,
      bcc: [],
      subject: i.subject,
      internalDate: clockIso(s),
      isRead: false,
      isStarred: false,
      isImportant: false,
      bodyHtml: i.bodyHtml,
      bodyText: i.bodyText,
      attachments: i.attachments,
    });
    const t = file(s, mailboxId, m, "inbox", i.threadId);
    s.onArrived(t, t.messages[t.messages.length - 1]!);
  }
  return mine.length;
}

/**
 * Works off what the clock has made due: snoozed threads wake into the inbox, held sends leave
 * their undo window, scheduled ones their time. Returns the mailboxes that changed.
 */
export function tick(s: MailState): Set<string> {
  const now = clock(s);
  const changed = new Set<string>();
  for (const t of s.threads.values()) {
    if (t.snoozedUntil && Date.parse(t.snoozedUntil) <= now) {
      t.snoozedUntil = null;
      if (t.folder === "archive") t.folder = "inbox";
      changed.add(t.mailboxId);
    }
  }
  const due = [...s.drafts.values()].filter(
    (d) =>
      (d.state === "pending" && d.releaseAt && Date.parse(d.releaseAt) <= now) ||
      (d.state === "scheduled" && d.scheduledAt && Date.parse(d.scheduledAt) <= now),
  );
  due.sort((a, b) => (a.releaseAt ?? a.scheduledAt ?? "").localeCompare(b.releaseAt ?? b.scheduledAt ?? ""));
  for (const d of due) {
    const delivery = deliver(s, d);
    changed.add(delivery.mailboxId);
    for (const id of Object.keys(delivery.delivered)) changed.add(id);
  }
  return changed;
}
