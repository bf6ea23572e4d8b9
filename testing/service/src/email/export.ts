// A stored message as an RFC 822 file: its headers, both bodies and every attachment (inline
// parts keep their Content-ID so the HTML still finds them).
import MailComposer from "nodemailer/lib/mail-composer";
import type { Message } from "./model.ts";

const party = (name: string, address: string) => ({ name, address });

export function exportEml(m: Message): Promise<Buffer> {
  const composer = new MailComposer({
    from: party(m.fromName, m.fromAddress),
    to: m.recipients.filter((r) => r.type === "to").map((r) => party(r.name, r.address)),
    cc: m.recipients.filter((r) => r.type === "cc").map((r) => party(r.name, r.address)),
    subject: m.subject,
    date: new Date(m.internalDate),
    messageId: m.headers["message-id"],
    inReplyTo: m.headers["in-reply-to"],
    headers: m.headers["authentication-results"] ? { "Authentication-Results": m.headers["authentication-results"] } : {},
    text: m.bodyText ?? undefined,
    html: m.bodyHtml ?? undefined,
    attachments: m.attachments.map((a) => ({
      filename: a.filename,
      contentType: a.mimeType,
      content: a.bytes,
      ...(a.isInline && a.contentId ? { cid: a.contentId, contentDisposition: "inline" as const } : {}),
    })),
  });
  return new Promise((resolve, reject) => composer.compile().build((err, out) => (err ? reject(err) : resolve(out))));
}
