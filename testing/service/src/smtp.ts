// Real SMTP on both ends: a sink that takes mail on a loopback port (tests point a configured sender
// at it and read what arrived) and the sender the double uses for configured SMTP servers.
import { simpleParser } from "mailparser";
import nodemailer from "nodemailer";
import { SMTPServer } from "smtp-server";

export interface SinkMessage {
  id: number;
  /** Envelope sender and recipients, as the client gave them. */
  mailFrom: string | null;
  rcptTo: string[];
  /** The user the client signed in as, or null (the password is never kept). */
  user: string | null;
  from: string;
  to: string;
  subject: string;
  text: string;
  receivedAt: string;
}

export interface SmtpSink {
  port: number;
  messages: SinkMessage[];
  /** While set, every recipient is refused with this text (a 550 answer). */
  refuse: string | null;
  clear(): void;
  close(): Promise<void>;
}

export async function startSmtpSink(): Promise<SmtpSink> {
  const messages: SinkMessage[] = [];
  let seq = 0;
  const sink: SmtpSink = {
    port: 0,
    messages,
    refuse: null,
    clear: () => void messages.splice(0),
    close: () => new Promise<void>((r) => server.close(() => r())),
  };
  const server = new SMTPServer({
    // Plain text on loopback: no STARTTLS (the built-in certificate is public), sign-in optional.
    disabledCommands: ["STARTTLS"],
    authOptional: true,
    allowInsecureAuth: true,
    logger: false,
    onAuth(auth, _session, cb) {
      cb(null, { user: auth.username ?? "" });
    },
    onRcptTo(_address, _session, cb) {
      if (sink.refuse === null) return cb();
      cb(Object.assign(new Error(sink.refuse), { responseCode: 550 }));
    },
    onData(stream, session, cb) {
      simpleParser(stream)
        .then((mail) => {
          const addressText = (a: typeof mail.to) => (Array.isArray(a) ? a.map((x) => x.text).join(", ") : (a?.text ?? ""));
          messages.push({
            id: ++seq,
            mailFrom: session.envelope.mailFrom ? session.envelope.mailFrom.address : null,
            rcptTo: session.envelope.rcptTo.map((r) => r.address),
            user: typeof session.user === "string" && session.user ? session.user : null,
            from: mail.from?.text ?? "",
            to: addressText(mail.to),
            subject: mail.subject ?? "",
            text: mail.text ?? "",
            receivedAt: new Date().toISOString(),
          });
          cb();
        })
        .catch((e: Error) => cb(e));
    },
  });
  server.on("error", () => {});
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", () => resolve()));
  sink.port = (server.server.address() as { port: number }).port;
  return sink;
}

export interface SmtpServerSettings {
  host: string;
  port: number;
  secure: boolean;
  user: string;
  pass: string;
}

export interface OutgoingMail {
  from: string;
  to: string;
  subject: string;
  text: string;
}

export type SmtpResult = { ok: true; response: string } | { ok: false; error: string };

/**
 * Hands one mail to an SMTP server and answers its acceptance line or the reason it failed. Short
 * timeouts: whoever waits on the answer is a person pressing "Send test".
 */
export async function sendViaSmtp(server: SmtpServerSettings, mail: OutgoingMail): Promise<SmtpResult> {
  const transport = nodemailer.createTransport({
    host: server.host,
    port: server.port,
    secure: server.secure,
    auth: server.user ? { user: server.user, pass: server.pass } : undefined,
    connectionTimeout: 5000,
    greetingTimeout: 5000,
    socketTimeout: 10000,
  });
  try {
    const info = await transport.sendMail(mail);
    if (info.rejected.length) return { ok: false, error: `Recipient refused: ${info.rejected.map(String).join(", ")}` };
    return { ok: true, response: info.response };
  } catch (e) {
    return { ok: false, error: (e as Error).message || "The SMTP server did not accept the mail" };
  } finally {
    transport.close();
  }
}
