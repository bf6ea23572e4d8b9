// The growth settings the pages read and write beyond Growth I: the growth SMTP sender (its password
// kept here and never answered) with its test mail through real SMTP, and the integration status.
import type { Ctx, Reply, Request } from "../context.ts";
import { sendViaSmtp, type SmtpResult } from "../smtp.ts";
import { audit, type GrowthOrg, type GrowthSmtp, type Person } from "./model.ts";

export interface GrowthCaller {
  g: GrowthOrg;
  who: Person;
  orgId: string;
}

export interface GrowthAccess {
  /** The caller when they hold `growth.access` and the wanted permission (or one of them), else answers itself. */
  gate(req: Request, res: Reply, wanted: string | string[]): GrowthCaller | undefined;
  /** Whether the product webhook secret was changed from the development default. */
  webhookSecretRotated(): boolean;
  /** Whether the inbound e-mail relay has its secret (without one the endpoint is shut). */
  inboundConfigured(): boolean;
  aiView(g: GrowthOrg): { provider: string; model: string; keySource: string };
}

export const INBOUND_PATH = "/growth/webhooks/email/inbound";

const EMAIL_RE = /^[^\s@]+@[^\s@]+$/;

/** The sender as answered: everything but the password. */
export function smtpView(s: GrowthSmtp | null) {
  if (!s) return { configured: false, host: null, port: null, secure: false, user: null, from: null, enabled: false, passwordSet: false };
  return { configured: true, host: s.host, port: s.port, secure: s.secure, user: s.user || null, from: s.from, enabled: s.enabled, passwordSet: !!s.pass };
}

/** A configured, enabled growth sender, the one outreach and tests go through. */
export const activeSmtp = (g: GrowthOrg): GrowthSmtp | null => (g.smtp?.enabled ? g.smtp : null);

/** Sends one mail through the growth sender; an absent or disabled sender is an error, not a silent drop. */
export async function sendThroughGrowthSmtp(g: GrowthOrg, mail: { to: string; subject: string; text: string }): Promise<SmtpResult> {
  const s = activeSmtp(g);
  if (!s) return { ok: false, error: "No enabled growth SMTP sender" };
  return sendViaSmtp(s, { from: s.from, ...mail });
}

/** Checks a PUT body; a password left out or empty keeps the stored one. */
export function readSmtp(b: unknown, before: GrowthSmtp | null): GrowthSmtp | string[] {
  const x = (b ?? {}) as Record<string, unknown>;
  const problems: string[] = [];
  const host = typeof x.host === "string" ? x.host.trim() : "";
  const from = typeof x.from === "string" ? x.from.trim() : "";
  const port = x.port;
  if (!host) problems.push("host should not be empty");
  if (typeof port !== "number" || !Number.isInteger(port) || port < 1 || port > 65535) problems.push("port must be a number from 1 to 65535");
  if (!from) problems.push("from should not be empty");
  if (problems.length) return problems;
  return {
    host,
    port: port as number,
    secure: x.secure === true,
    user: typeof x.user === "string" ? x.user.trim() : "",
    pass: typeof x.pass === "string" && x.pass !== "" ? x.pass : (before?.pass ?? ""),
    from,
    enabled: x.enabled !== false,
  };
}

export function registerGrowthSettings(ctx: Ctx, access: GrowthAccess): void {
  const r = ctx.router;
  const orgSmtp = (orgId: string) => {
    const p = ctx.store.organisations.get(orgId)?.emailProvider as Record<string, unknown> | null | undefined;
    if (!p || typeof p.host !== "string" || !p.host) return { configured: false, host: null, port: null, secure: false, enabled: false, from: null };
    return {
      configured: true,
      host: p.host,
      port: typeof p.port === "number" ? p.port : null,
      secure: p.secure === true,
      enabled: p.enabled !== false,
      from: typeof p.from === "string" ? p.from : null,
    };
  };

  r.get("/growth/integrations/email-provider", (req, res) => {
    const a = access.gate(req, res, ["growth.settings.manage", "growth.integration.view"]);
    if (a) res.json(smtpView(a.g.smtp));
  });
  // {host, port, secure, user, pass?, from, enabled}: answers the sender without its password.
  r.put("/growth/integrations/email-provider", (req, res) => {
    const a = access.gate(req, res, "growth.settings.manage");
    if (!a) return;
    const next = readSmtp(req.body, a.g.smtp);
    if (Array.isArray(next)) return res.error(400, next, "VALIDATION");
    a.g.smtp = next;
    audit(a.g, a.who, "email_provider.update", "email_provider", null);
    res.json(smtpView(a.g.smtp));
  });
  r.delete("/growth/integrations/email-provider", (req, res) => {
    const a = access.gate(req, res, "growth.settings.manage");
    if (!a) return;
    a.g.smtp = null;
    audit(a.g, a.who, "email_provider.delete", "email_provider", null);
    res.json(smtpView(null));
  });
  // {to}: one mail through the stored sender. {ok: true, response} with the server's acceptance, or
  // 502 with its refusal or the connection error.
  r.post("/growth/integrations/email-provider/test", async (req, res) => {
    const a = access.gate(req, res, "growth.settings.manage");
    if (!a) return;
    const to = typeof req.body?.to === "string" ? req.body.to.trim() : "";
    if (!EMAIL_RE.test(to)) return res.error(400, "to must be an email address", "VALIDATION");
    const s = a.g.smtp;
    if (!s) return res.error(400, "No growth SMTP sender is configured", "EMAIL_PROVIDER_MISSING");
    const out = await sendViaSmtp(s, {
      from: s.from,
      to,
      subject: "Growth Engine test email",
      text: `This is a test email from the Growth Engine, sent through ${s.host}:${s.port}.`,
    });
    audit(a.g, a.who, out.ok ? "email_provider.test" : "email_provider.test_failed", "email_provider", null);
    if (!out.ok) return res.error(502, `SMTP test failed: ${out.error}`, "EMAIL_TEST_FAILED");
    res.json({ ok: true, response: out.response });
  });

  r.get("/growth/integrations/status", (req, res) => {
    const a = access.gate(req, res, ["growth.integration.view", "growth.settings.manage"]);
    if (!a) return;
    const growth = smtpView(a.g.smtp);
    const org = orgSmtp(a.orgId);
    const effective = growth.configured && growth.enabled ? "growth-smtp" : org.configured && org.enabled ? "org-smtp" : "platform";
    const from = effective === "growth-smtp" ? growth.from : effective === "org-smtp" ? org.from : "growth@corvanta.test";
    const ai = access.aiView(a.g);
    res.json({
      corvanta: {
        enabled: process.env.CORVANTA_INTEGRATION_ENABLED === "true",
        mode: process.env.CORVANTA_INTEGRATION_ENABLED === "true" ? "live" : "disabled",
        apiUrl: process.env.CORVANTA_API_URL || null,
        apiKeyConfigured: Boolean(process.env.CORVANTA_API_KEY),
        webhookSecretConfigured: access.webhookSecretRotated(),
      },
      email: {
        effective,
        from,
        growth: { configured: growth.configured, host: growth.host, port: growth.port, secure: growth.secure, enabled: growth.enabled, from: growth.from },
        org,
        inboundWebhook: { configured: access.inboundConfigured(), path: INBOUND_PATH },
      },
      ai: { provider: ai.provider, model: ai.model, keySource: ai.keySource },
      providers: { company: "mock", people: "mock", emailVerification: "mock", enrichment: "mock" },
    });
  });
}
