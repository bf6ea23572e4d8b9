// Mail the double "sends": invitations, temporary passwords and test mails land here instead of in
// a mailbox, and tests read them through GET /__control/outbox. Emptied on reset.
import type { Ctx } from "./context.ts";
import { newId, now } from "./store.ts";

export interface SentMail {
  id: string;
  to: string;
  subject: string;
  text: string;
  /** What sent it, e.g. "invitation", "temporary-password", "email-provider-test". */
  kind: string;
  organisationId: string | null;
  /** The organisation's own mail server host when it sent the mail, else "platform". */
  via: string;
  /** The temporary password the mail carries, so a test can sign in with it; else null. */
  temporaryPassword: string | null;
  sentAt: string;
}

interface OutboxState {
  mails: SentMail[];
  /** Set through the control API: the organisations' own mail servers refuse every mail. */
  serverFails: boolean;
}

function state(ctx: Ctx): OutboxState {
  let s = ctx.store.ext.get("outbox") as OutboxState | undefined;
  if (!s) ctx.store.ext.set("outbox", (s = { mails: [], serverFails: false }));
  return s;
}

/** The mail server an organisation's mail goes through: its own when one is stored and enabled. */
export function mailServerOf(ctx: Ctx, orgId: string | null): string {
  const p = orgId ? ctx.store.organisations.get(orgId)?.emailProvider : null;
  return p && p.enabled !== false && typeof p.host === "string" && p.host ? p.host : "platform";
}

/** Puts a mail into the outbox, through the organisation's server when it has one. */
export function sendMail(ctx: Ctx, mail: Omit<SentMail, "id" | "sentAt" | "via" | "temporaryPassword"> & { temporaryPassword?: string }): SentMail {
  const sent: SentMail = {
    id: newId(),
    ...mail,
    temporaryPassword: mail.temporaryPassword ?? null,
    via: mailServerOf(ctx, mail.organisationId),
    sentAt: now(),
  };
  state(ctx).mails.push(sent);
  return sent;
}

export function outbox(ctx: Ctx) {
  const s = state(ctx);
  return {
    list: (filter: { to?: string; kind?: string } = {}) =>
      s.mails.filter((m) => (!filter.to || m.to.toLowerCase() === filter.to.toLowerCase()) && (!filter.kind || m.kind === filter.kind)),
    clear: () => void (s.mails = []),
    setServerFails: (fails: boolean) => void (s.serverFails = fails),
    serverFails: () => s.serverFails,
  };
}
