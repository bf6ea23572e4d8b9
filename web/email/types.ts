// The mail records as the service sends them.
export interface Mailbox {
  id: string;
  emailAddress: string;
  displayName?: string | null;
  status: string;
  statusReason?: string | null;
  unread?: number | null;
  access?: "read" | "send" | "manage";
  ownerId?: string;
}

export interface UnreadMap {
  folders?: Record<string, number>;
}

export interface ThreadSummary {
  id: string;
  senders: string[];
  messageCount: number;
  subject: string;
  snippet: string;
  isRead: boolean;
  isStarred: boolean;
  isImportant: boolean;
  hasAttachments: boolean;
  snoozedUntil?: string | null;
  lastMessageAt: string;
  folder: string;
}

export interface ThreadPage {
  threads: ThreadSummary[];
  nextCursor?: string | null;
}

export interface Recipient {
  type?: "to" | "cc";
  name?: string | null;
  address: string;
}

export interface Attachment {
  id: string;
  filename: string;
  size: number;
  mimeType: string;
  isInline?: boolean;
}

export interface Message {
  id: string;
  threadId: string;
  fromAddress: string;
  fromName?: string | null;
  recipients: Recipient[];
  subject: string;
  snippet: string;
  internalDate: string;
  isRead: boolean;
  isStarred: boolean;
  isImportant: boolean;
  headers?: Record<string, string>;
  labels?: Array<{ label: { name: string } }>;
  bodyHtml?: string | null;
  bodyText?: string | null;
  attachments?: Attachment[];
}

export interface Thread {
  id?: string;
  subject: string;
  messages: Message[];
}

export interface Label {
  id: string;
  name: string;
  color?: string | null;
  role?: string | null;
}

export interface DraftAttachment {
  fileId: string;
  filename: string;
  mimeType: string;
  size: number;
}

export interface Draft {
  id: string;
  to: Recipient[];
  cc: Recipient[];
  bcc: Recipient[];
  subject: string;
  bodyText: string;
  bodyHtml: string;
  attachments: DraftAttachment[];
  scheduledAt?: string | null;
  updatedAt: string;
}

export type ReplyKind = "reply" | "replyAll" | "forward";

export interface CopyAttachment {
  messageId: string;
  attachmentId: string;
  filename: string;
  mimeType: string;
  size: number;
}

export interface ComposeSeed {
  mailboxId?: string;
  draftId?: string;
  to?: Recipient[];
  cc?: Recipient[];
  bcc?: Recipient[];
  subject?: string;
  body?: string;
  attachments?: DraftAttachment[];
  threadId?: string;
  inReplyToMessageId?: string;
  replyKind?: ReplyKind;
  quoted?: string;
  copyAttachments?: CopyAttachment[];
}

export interface DraftBody {
  mailboxId: string;
  threadId?: string;
  inReplyToMessageId?: string;
  replyKind?: ReplyKind;
  to: Recipient[];
  cc: Recipient[];
  bcc: Recipient[];
  subject: string;
  bodyText: string;
  bodyHtml: string;
  attachments: DraftAttachment[];
}

export interface Template {
  id: string;
  name: string;
  subject: string;
  bodyHtml: string;
}
