// The SMTP sink beside the double: a real SMTP peer on a loopback port for senders a test configures
// (the growth sender, its "Send test"). Emptied and made willing again on reset.
import type { Ctx } from "../context.ts";
import { startSmtpSink } from "../smtp.ts";

export async function register(ctx: Ctx): Promise<void> {
  const r = ctx.router;
  const sink = await startSmtpSink();
  ctx.onClose(() => sink.close());
  ctx.onReset(() => {
    sink.clear();
    sink.refuse = null;
  });

  // {host, port, refuse, messages}: where to point a sender, and what arrived, oldest first; `to`
  // keeps the messages with that envelope recipient (any letter case).
  r.get("/__control/smtp-sink", (req, res) => {
    const to = req.query.get("to")?.toLowerCase();
    const messages = sink.messages.filter((m) => !to || m.rcptTo.some((a) => a.toLowerCase() === to));
    res.json({ host: "127.0.0.1", port: sink.port, refuse: sink.refuse, messages });
  });
  // {refuse: string | null}: while a text is set, every recipient is refused with it (550).
  r.post("/__control/smtp-sink", (req, res) => {
    const refuse = req.body?.refuse;
    sink.refuse = typeof refuse === "string" && refuse ? refuse : refuse === true ? "Mailbox unavailable" : null;
    res.json({ port: sink.port, refuse: sink.refuse });
  });
  r.delete("/__control/smtp-sink", (_req, res) => {
    sink.clear();
    res.json({ ok: true });
  });
}
