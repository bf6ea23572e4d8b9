// Starts the service double for a test file (in this process) on a port of its own, points the
// apps the file launches at it, resets it between tests, and offers the control API.
import { after, afterEach, before, beforeEach } from "node:test";
import { startDouble, type Double } from "../../testing/service/src/server.js";
import { closeLaunchedApps, setServiceOrigin } from "./app.js";

// The running double's address (set when it starts: files run side by side, each on its own port).
export let DOUBLE_URL = "http://127.0.0.1:3000";

export async function startServiceDouble(port = 0): Promise<Double> {
  const d = await startDouble({ port });
  DOUBLE_URL = `http://127.0.0.1:${d.port}`;
  // The app reaches it under the name the profile uses for every service origin.
  setServiceOrigin(`http://localhost:${d.port}`);
  return d;
}

export async function control(method: string, path: string, body?: unknown): Promise<any> {
  const res = await fetch(DOUBLE_URL + path, {
    method,
    headers: body === undefined ? {} : { "content-type": "application/json" },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  const text = await res.text();
  return text ? JSON.parse(text) : undefined;
}

export interface SentMail {
  to: string;
  subject: string;
  text: string;
  kind: string;
  organisationId: string | null;
  /** The organisation's own mail server host, or "platform". */
  via: string;
  temporaryPassword: string | null;
  sentAt: string;
}

export const double = {
  reset: (opts?: { keepSessions?: boolean }) => control("POST", "/__control/reset", opts ?? {}),
  seed: () => control("GET", "/__control/seed"),
  fault: (f: {
    path: string;
    method?: string;
    kind: "drop" | "status" | "delay";
    status?: number;
    body?: unknown;
    headers?: Record<string, string>;
    delayMs?: number;
    times?: number;
  }) => control("POST", "/__control/faults", f),
  clearFaults: () => control("DELETE", "/__control/faults"),
  /** Resolves once every scripted fault with a count has been used up (so the request it targets is in flight). */
  faultsTaken: async (timeoutMs = 15_000): Promise<void> => {
    const end = Date.now() + timeoutMs;
    while ((await control("GET", "/__control/faults")).some((f: { times?: number }) => f.times !== undefined)) {
      if (Date.now() > end) throw new Error("a scripted fault was never reached");
      await new Promise((r) => setTimeout(r, 50));
    }
  },
  requests: (path?: string): Promise<Array<{ method: string; path: string; query: string; status: number; auth: { userId: string | null } }>> =>
    control("GET", "/__control/requests" + (path ? "?path=" + encodeURIComponent(path) : "")),
  sessions: (b: { accessTtl?: number; expireAccessTokens?: boolean; revokeAll?: boolean }) => control("POST", "/__control/sessions", b),
  totp: async (email: string): Promise<string> => (await control("GET", "/__control/totp?email=" + encodeURIComponent(email))).code,
  user: (email: string) => control("GET", "/__control/users?email=" + encodeURIComponent(email)),
  /** Mail the double sent (invitations, temporary passwords, test mails), oldest first; `to` in any letter case. */
  outbox: (filter: { to?: string; kind?: string } = {}): Promise<SentMail[]> => control("GET", "/__control/outbox?" + new URLSearchParams(filter)),
  /** Makes the organisations' own mail servers refuse test mails (or take them again). */
  mailServerFails: (fails: boolean) => control("POST", "/__control/outbox/mail-server", { fails }),
  /** N admin actions (or workspace events) one a minute apart, older than those recorded; the main organisation unless named. */
  seedAdminActions: (count: number, organisationId?: string) => control("POST", "/__control/audit/admin-actions", { count, organisationId }),
  seedAuditEvents: (count: number, organisationId?: string) => control("POST", "/__control/audit/events", { count, organisationId }),
  /** N organisations "{prefix} {n}" (default "Generated"), each with its owner, registered one a day apart back from now. */
  generateOrganisations: (count: number, prefix?: string): Promise<{ organisations: Array<{ id: string; name: string; slug: string }> }> =>
    control("POST", "/__control/platform/organisations", { count, prefix }),
  /** One organisation of `members` members (default 250, "Atlas Logistics"): the first owns it, every tenth a guest, every 25th deactivated. */
  largeOrganisation: (b: { members?: number; name?: string } = {}): Promise<{ id: string; name: string; slug: string; members: number }> =>
    control("POST", "/__control/platform/large-organisation", b),
  /** How the following privacy requests end once processed (completed unless told otherwise). */
  privacyOutcome: (status: "completed" | "partial" | "failed", error?: string) => control("POST", "/__control/privacy/outcome", { status, error }),
  /** Mail for a mailbox (id or address): filed at once with `now`, else at the mailbox's next sync. */
  mailIncoming: (m: {
    mailbox: string;
    from: string;
    fromName?: string;
    subject: string;
    bodyHtml?: string;
    bodyText?: string;
    threadId?: string;
    attachments?: Array<{ filename: string; mimeType?: string; content?: string; base64?: string }>;
    now?: boolean;
  }) => control("POST", "/__control/email/incoming", m),
  /** The next AI assist answers: a fixed text (null: the double's own), a failure, a delay. */
  mailAi: (a: { text?: string | null; fail?: boolean; delayMs?: number }) => control("POST", "/__control/email/ai", a),
  /** Moves the mail clock forward (snoozes wake, held and scheduled sends go out); answers {now}. */
  mailClock: (b: { advanceMs?: number; now?: string }): Promise<{ now: string }> => control("POST", "/__control/email/clock", b),
  /** Makes the double's IMAP servers accept a sign-in (only at `imapHost` when given), or close it with `remove`. */
  mailImapAccount: (a: { emailAddress: string; password?: string; imapHost?: string; remove?: boolean }) =>
    control("POST", "/__control/email/imap-accounts", a),
  /** Changes a domain's public DNS: `verify` publishes its ownership TXT record, `publishApplied` the records marked applied. */
  mailDns: (z: {
    domain: string;
    records?: Array<{ type: string; name: string; value: string; priority?: number }>;
    verify?: boolean;
    publishApplied?: boolean;
    dnsProvider?: string | null;
    registrarGuess?: string | null;
    clear?: boolean;
  }) => control("POST", "/__control/email/dns", z),
  /** Moves a migration (an id, or "latest"): copies messages, fails it, or ends its reconciliation. */
  mailMigration: (
    id: string,
    b: { messages?: number; failures?: number; source?: string; error?: string; fail?: string; reconciled?: boolean },
  ): Promise<{ id: string; status: string }> => control("POST", `/__control/email/migrations/${id}/advance`, b),
  /** Adds generated rows to the main organisation's delivery list and mail audit log. */
  mailAdminRows: (b: { deliveries?: number; audit?: number; status?: string }) => control("POST", "/__control/email/admin-rows", b),
  /** Offers an update in the feed, signed with the double's test key; answers that key. */
  offerUpdate: (u: {
    version: string;
    notes?: string;
    package?: string;
    size?: number;
    tamper?: boolean;
  }): Promise<{ version: string; pubkey: string; sha256: string }> => control("POST", "/__control/updates", u),
};

// Whether the file keeps one signed-in app across its tests (set by useSignedInApp): for the file's
// own tests only, as files may run one after another in one process (run-tests.mjs).
let keepSessions = false;
export function keepSessionsOnReset(): void {
  before(() => {
    keepSessions = true;
  });
  after(() => {
    keepSessions = false;
  });
}

// The usual suite set-up: the double runs for the whole file and starts every test from its seed;
// apps a test launched are closed after it.
export function useServiceDouble(): void {
  let running: Double | undefined;
  before(async () => {
    running = await startServiceDouble();
  });
  after(async () => {
    await closeLaunchedApps();
    await running?.close();
    setServiceOrigin(undefined);
  });
  beforeEach(() => double.reset({ keepSessions }));
  afterEach(() => closeLaunchedApps());
}
