// Importing an .eml file into a mailbox: the message is parsed as a mail server would and filed on
// the conversation it answers (In-Reply-To, then References), or on the one that answers it, else
// on a new one. A message already in the mailbox (same Message-ID) is not filed twice.
import { simpleParser, type AddressObject } from "mailparser";
import { clockIso, file, mailId, newMessage, type Attachment, type MailState, type Mailbox, type Recipient } from "./model.ts";

export const MAX_EML_BYTES = 25 * 1024 * 1024;

export type Imported = { threadId: string; messageId: string; duplicate: boolean };

const ids = (v: string | string[] | undefined): string[] => (Array.isArray(v) ? v : v ? v.split(/\s+/) : []).map((x) => x.trim()).filter(Boolean);

const people = (v: AddressObject | AddressObject[] | undefined) =>
  (Array.isArray(v) ? v : v ? [v] : []).flatMap((a) => a.value).filter((a) => !!a.address) as Array<{ name: string; address: string }>;

/** Files the message; answers an error text when the bytes hold no message. */
export async function importEml(s: MailState, box: Mailbox, bytes: Buffer): Promise<Imported | string> {
  const parsed = await simpleParser(bytes, { skipTextToHtml: true, skipImageLinks: true });
  const from = people(parsed.from)[0];
  if (!from && !parsed.subject && !parsed.messageId) return "The file is not an e-mail message (.eml)";
  const messageId = parsed.messageId?.trim() || null;
  const inMailbox = [...s.threads.values()].filter((t) => t.mailboxId === box.id);
  if (messageId) {
    for (const t of inMailbox) {
      const m = t.messages.find((x) => x.headers["message-id"] === messageId);
      if (m) return { threadId: t.id, messageId: m.id, duplicate: true };
    }
  }
  const parents = [...ids(parsed.inReplyTo), ...ids(parsed.references).reverse()];
  const holding = (wanted: string) => inMailbox.find((t) => t.messages.some((m) => m.headers["message-id"] === wanted));
  let thread = parents.map(holding).find(Boolean);
  // A reply imported before the message it answers: the message joins the reply's conversation.
  if (!thread && messageId)
    thread = inMailbox.find((t) => t.messages.some((m) => m.headers["in-reply-to"] === messageId || ids(m.headers["references"]).includes(messageId)));

  const recipients: Recipient[] = [
    ...people(parsed.to).map((a) => ({ type: "to" as const, name: a.name, address: a.address })),
    ...people(parsed.cc).map((a) => ({ type: "cc" as const, name: a.name, address: a.address })),
  ];
  const attachments: Attachment[] = parsed.attachments.map((a) => ({
    id: mailId(),
    filename: a.filename || "attachment",
    mimeType: a.contentType || "application/octet-stream",
    isInline: a.contentDisposition === "inline" && !!a.cid,
    contentId: a.cid ?? null,
    bytes: a.content,
  }));
  const own = from?.address.toLowerCase() === box.emailAddress.toLowerCase();
  const headers: Record<string, string> = {};
  if (messageId) headers["message-id"] = messageId;
  if (parsed.inReplyTo) headers["in-reply-to"] = parsed.inReplyTo;
  if (parsed.references) headers["references"] = ids(parsed.references).join(" ");
  const date = parsed.date && Number.isFinite(parsed.date.getTime()) ? parsed.date.toISOString() : clockIso(s);
  const m = newMessage({
    fromAddress: from?.address ?? "",
    fromName: from?.name ?? "",
    recipients,
    bcc: [],
    subject: parsed.subject ?? "",
    internalDate: date,
    isRead: own,
    isStarred: false,
    isImportant: false,
    bodyHtml: typeof parsed.html === "string" ? parsed.html : null,
    bodyText: parsed.text ?? null,
    attachments,
    headers,
  });
  const t = file(s, box.id, m, own ? "sent" : "inbox", thread?.id ?? null);
  // Imported mail keeps its own date: the conversation reads oldest first.
  t.messages.sort((a, b) => a.internalDate.localeCompare(b.internalDate));
  return { threadId: t.id, messageId: m.id, duplicate: false };
}
