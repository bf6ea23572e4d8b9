// What brings mail in and keeps it running, beside the mail model: the provider catalogue, pending
// OAuth connections and the accepted IMAP sign-ins, provider connections, business domains with the
// double's public DNS, migration jobs and their state machine, signatures, filter rules, extra
// delivery rows and the mail audit log. Mailboxes, threads and the clock stay the mail model's.
import { randomBytes, randomUUID } from "node:crypto";
import type { Store } from "../store.ts";
import type { Message, Thread } from "./model.ts";

export interface Provider {
  provider: string;
  label: string;
  oauth: boolean;
  configured: boolean;
  preset: { imapHost: string | null; smtpHost: string | null; passwordHint: string | null };
}

export const PROVIDERS: Provider[] = [
  { provider: "gmail", label: "Google Workspace / Gmail", oauth: true, configured: true, preset: { imapHost: null, smtpHost: null, passwordHint: null } },
  { provider: "microsoft", label: "Microsoft 365 / Outlook", oauth: true, configured: false, preset: { imapHost: null, smtpHost: null, passwordHint: null } },
  {
    provider: "zoho",
    label: "Zoho Mail",
    oauth: false,
    configured: true,
    preset: { imapHost: "imap.zoho.com", smtpHost: "smtp.zoho.com", passwordHint: "Use an app-specific password from Zoho's security settings." },
  },
  {
    provider: "cpanel",
    label: "cPanel hosting",
    oauth: false,
    configured: true,
    preset: { imapHost: null, smtpHost: null, passwordHint: "Your cPanel e-mail account password; the servers are usually mail.<your domain>." },
  },
  {
    provider: "hostinger",
    label: "Hostinger",
    oauth: false,
    configured: true,
    preset: { imapHost: "imap.hostinger.com", smtpHost: "smtp.hostinger.com", passwordHint: "The password of the mailbox as set in hPanel." },
  },
  { provider: "imap", label: "Other IMAP server", oauth: false, configured: true, preset: { imapHost: null, smtpHost: null, passwordHint: null } },
];

export const providerOf = (name: string): Provider | undefined => PROVIDERS.find((p) => p.provider === name);

/** An OAuth connection between its start and its confirmation. */
export interface PendingConnect {
  /** Handed to the provider's consent page; the browser brings it back. */
  state: string;
  /** Set once the member consented: what the deep link carries. */
  token: string | null;
  provider: string;
  userId: string;
  organisationId: string;
  client: "desktop" | "web";
  /** The address the provider reports after consent. */
  emailAddress: string | null;
  expiresAt: number;
}

export const PENDING_TTL_MS = 10 * 60_000;

export interface Connection {
  id: string;
  organisationId: string;
  userId: string;
  mailboxId: string;
  displayName: string;
  emailAddress: string;
  provider: string;
  kind: "oauth" | "imap";
  status: string;
  statusReason: string | null;
  imapHost: string | null;
  smtpHost: string | null;
  createdAt: string;
}

/** A sign-in the double's IMAP servers accept (the password only as a hash). */
export interface ImapAccount {
  passwordHash: string;
  imapHost: string | null;
}

export interface DnsRecord {
  type: string;
  /** "@" for the domain itself, else the label below it ("_dmarc", "sel._domainkey"). */
  name: string;
  value: string;
  priority?: number | null;
}

/** The double's public DNS for one domain name, and what a lookup service would guess about it. */
export interface Zone {
  records: DnsRecord[];
  dnsProvider: string | null;
  registrarGuess: string | null;
}

export interface MailRecord {
  id: string;
  type: string;
  name: string;
  value: string;
  priority: number | null;
  status: "proposed" | "applied" | "verified" | "conflicting";
}

export interface Domain {
  id: string;
  organisationId: string;
  name: string;
  status: "pending" | "verified" | "failed";
  statusReason: string | null;
  verificationToken: string;
  records: MailRecord[];
  createdAt: string;
  verifiedAt: string | null;
}

export const MIGRATION_SOURCES = ["gmail", "microsoft", "zoho", "cpanel", "hostinger", "imap"] as const;
export type JobStatus = "draft" | "discovering" | "mapping" | "running" | "paused" | "reconciling" | "verifying" | "completed" | "failed" | "cancelled";
export const JOB_ACTIONS = ["start", "pause", "reconcile", "complete", "cancel"] as const;
export type JobAction = (typeof JOB_ACTIONS)[number];

export interface SourceMailbox {
  id: string;
  sourceAddress: string;
  /** Whether an app password came with the source (never kept itself). */
  hasPassword: boolean;
  targetMailboxId: string | null;
  messageDone: number;
  messageTotal: number;
  messageFailed: number;
  status: "pending" | "running" | "done" | "failed";
}

export interface Job {
  id: string;
  organisationId: string;
  createdBy: string;
  provider: string;
  connectionId: string | null;
  status: JobStatus;
  createdAt: string;
  updatedAt: string;
  mailboxes: SourceMailbox[];
  errors: Array<{ id: string; context: string; error: string }>;
}

export interface Signature {
  id: string;
  mailboxId: string;
  name: string;
  bodyHtml: string;
  isDefault: boolean;
  createdAt: string;
}

export const RULE_ACTIONS = ["archive", "markRead", "star", "important", "trash"] as const;

export interface Rule {
  id: string;
  mailboxId: string;
  name: string;
  conditions: { from?: string; subject?: string };
  actions: Partial<Record<(typeof RULE_ACTIONS)[number], true>>;
  enabled: boolean;
  createdAt: string;
}

export interface DeliveryRow {
  id: string;
  organisationId: string;
  status: string;
  kind: string;
  scheduledFor: string | null;
  attempts: number;
  lastError: string | null;
  createdAt: string;
}

export interface AuditRow {
  id: string;
  organisationId: string;
  actorId: string | null;
  action: string;
  resourceType: string;
  resourceId: string;
  createdAt: string;
}

export interface SetupState {
  pending: Map<string, PendingConnect>;
  connections: Map<string, Connection>;
  /** Accepted IMAP sign-ins by lower-cased address. */
  imapAccounts: Map<string, ImapAccount>;
  /** OAuth grants the provider has withdrawn, by lower-cased address. */
  revoked: Set<string>;
  domains: Map<string, Domain>;
  zones: Map<string, Zone>;
  jobs: Map<string, Job>;
  /** What discovery finds at each source provider: address and message count. */
  sources: Map<string, Array<{ address: string; total: number }>>;
  signatures: Map<string, Signature>;
  rules: Map<string, Rule>;
  deliveries: DeliveryRow[];
  audit: AuditRow[];
}

export const setupId = (): string => randomUUID();

export function setupState(store: Store, seed: (s: SetupState) => void): SetupState {
  let s = store.ext.get("email-setup") as SetupState | undefined;
  if (!s) {
    s = {
      pending: new Map(),
      connections: new Map(),
      imapAccounts: new Map(),
      revoked: new Set(),
      domains: new Map(),
      zones: new Map(),
      jobs: new Map(),
      sources: new Map(),
      signatures: new Map(),
      rules: new Map(),
      deliveries: [],
      audit: [],
    };
    store.ext.set("email-setup", s);
    seed(s);
  }
  return s;
}

export const opaqueToken = (): string => randomBytes(24).toString("base64url");

// ---- filter rules ----

/** Whether a rule's conditions ("contains", any letter case) all hold for a message. */
export function ruleMatches(r: Rule, m: Message): boolean {
  const has = (text: string, part: string | undefined) => !part || text.toLowerCase().includes(part.toLowerCase());
  return has(`${m.fromName} <${m.fromAddress}>`, r.conditions.from) && has(m.subject, r.conditions.subject);
}

/** Works the mailbox's enabled rules, oldest first, on a message that just arrived. */
export function applyRules(s: SetupState, t: Thread, m: Message): void {
  for (const r of s.rules.values()) {
    if (r.mailboxId !== t.mailboxId || !r.enabled || !ruleMatches(r, m)) continue;
    if (r.actions.archive && t.folder === "inbox") t.folder = "archive";
    if (r.actions.trash) t.folder = "trash";
    if (r.actions.markRead) m.isRead = true;
    if (r.actions.star) m.isStarred = true;
    if (r.actions.important) m.isImportant = true;
  }
}

// ---- DNS ----

const HOSTNAME = /^(?=.{4,253}$)([a-z0-9]([a-z0-9-]{0,61}[a-z0-9])?\.)+[a-z]{2,63}$/;
/** The domain name a member typed, trimmed and lower-cased, or undefined when it is not one. */
export function domainName(raw: unknown): string | undefined {
  const name = typeof raw === "string" ? raw.trim().toLowerCase().replace(/\.$/, "") : "";
  return HOSTNAME.test(name) ? name : undefined;
}

export const zoneOf = (s: SetupState, name: string): Zone => s.zones.get(name) ?? { records: [], dnsProvider: null, registrarGuess: null };

const txt = (z: Zone, name: string) => z.records.filter((r) => r.type === "TXT" && r.name === name).map((r) => r.value);

const MX_PROVIDERS: Array<[RegExp, string]> = [
  [/google(mail)?\.com$/i, "Google Workspace"],
  [/outlook\.com$|protection\.outlook\.com$/i, "Microsoft 365"],
  [/zoho\.(com|eu)$/i, "Zoho Mail"],
  [/hostinger\.com$/i, "Hostinger"],
  [/mail\.corvanta\.test$/i, "Corvanta"],
];

/** What a DNS lookup of the domain tells about its mail set-up. */
export function detect(z: Zone) {
  const mx = z.records
    .filter((r) => r.type === "MX")
    .map((r) => ({ host: r.value, priority: r.priority ?? 0 }))
    .sort((a, b) => a.priority - b.priority);
  const known = mx.map((m) => MX_PROVIDERS.find(([re]) => re.test(m.host))?.[1]).find(Boolean);
  const mtaSts = txt(z, "_mta-sts").find((v) => v.startsWith("v=STSv1"));
  return {
    mxProvider: known ?? (mx.length ? mx[0]!.host : null),
    dnsProvider: z.dnsProvider,
    registrarGuess: z.registrarGuess,
    spfRecords: txt(z, "@").filter((v) => v.startsWith("v=spf1")),
    dmarc: txt(z, "_dmarc").find((v) => v.startsWith("v=DMARC1")) ?? null,
    dkimSelectors: z.records
      .filter((r) => r.type === "TXT" && r.name.endsWith("._domainkey"))
      .map((r) => ({ selector: r.name.slice(0, -"._domainkey".length) })),
    mtaSts: mtaSts ? { txt: mtaSts } : null,
    tlsRpt: txt(z, "_smtp._tls").find((v) => v.startsWith("v=TLSRPTv1")) ?? null,
    mx,
  };
}

export const verificationHolds = (z: Zone, d: Domain): boolean => txt(z, "@").includes(d.verificationToken);

const published = (z: Zone, r: Pick<MailRecord, "type" | "name" | "value">) =>
  z.records.some((x) => x.type === r.type && x.name === r.name && x.value.trim() === r.value.trim());

/** Whether the zone already holds a record of the same purpose with another value (never replaced). */
function conflicts(z: Zone, r: Pick<MailRecord, "type" | "name" | "value">): boolean {
  if (r.type === "MX") return z.records.some((x) => x.type === "MX" && x.name === "@" && x.value !== r.value);
  const prefix = r.value.split(/[\s;]/)[0]!;
  return z.records.some((x) => x.type === "TXT" && x.name === r.name && x.value.startsWith(prefix) && x.value.trim() !== r.value.trim());
}

/** The mail records the service wants for a verified domain: MX, SPF, DKIM and DMARC. */
export function wantedRecords(d: Domain): Array<Omit<MailRecord, "id" | "status">> {
  const key = Buffer.from(`corvanta-dkim:${d.id}`).toString("base64");
  return [
    { type: "MX", name: "@", value: "mx.mail.corvanta.test", priority: 10 },
    { type: "TXT", name: "@", value: "v=spf1 include:_spf.mail.corvanta.test ~all", priority: null },
    { type: "TXT", name: "corvanta._domainkey", value: `v=DKIM1; k=rsa; p=${key}`, priority: null },
    { type: "TXT", name: "_dmarc", value: `v=DMARC1; p=quarantine; rua=mailto:dmarc-reports@${d.name}`, priority: null },
  ];
}

/** Adds the wanted records not yet listed; re-checks the ones still only proposed. */
export function propose(d: Domain, z: Zone): void {
  for (const w of wantedRecords(d)) {
    const existing = d.records.find((r) => r.type === w.type && r.name === w.name);
    if (existing && existing.status !== "proposed" && existing.status !== "conflicting") continue;
    const status: MailRecord["status"] = published(z, w) ? "verified" : conflicts(z, w) ? "conflicting" : "proposed";
    if (existing) existing.status = status;
    else d.records.push({ id: setupId(), ...w, priority: w.priority ?? null, status });
  }
}

/** Looks the applied records up again: published ones are verified. */
export function reconcile(d: Domain, z: Zone): void {
  for (const r of d.records) {
    if (r.status === "proposed") continue;
    if (published(z, r)) r.status = "verified";
    else if (r.status === "verified") r.status = "applied";
  }
}

// ---- migrations ----

const ACTIVE: ReadonlySet<JobStatus> = new Set(["discovering", "mapping", "running", "paused", "reconciling", "verifying"]);
export const isActive = (j: Job): boolean => ACTIVE.has(j.status);

/** Where each action may be taken from and where it leads. */
const MOVES: Record<JobAction, { from: readonly JobStatus[]; to: JobStatus }> = {
  start: { from: ["mapping", "paused", "failed"], to: "running" },
  pause: { from: ["running"], to: "paused" },
  reconcile: { from: ["running"], to: "reconciling" },
  complete: { from: ["reconciling", "verifying"], to: "completed" },
  cancel: { from: ["draft", "discovering", "mapping", "running", "paused", "reconciling", "verifying", "failed"], to: "cancelled" },
};

/** Moves a job by an action; answers the refusal's text when the action does not apply. */
export function act(j: Job, action: JobAction, at: string): string | undefined {
  const move = MOVES[action];
  if (!move.from.includes(j.status)) return `Cannot ${action} a migration that is ${j.status}`;
  if (action === "start") {
    if (!j.mailboxes.length) return "Add a source mailbox first";
    const unmapped = j.mailboxes.find((m) => !m.targetMailboxId);
    if (unmapped) return `Map ${unmapped.sourceAddress} to a mailbox first`;
    for (const m of j.mailboxes) {
      if (m.status === "done") continue;
      // A retry copies again what failed before.
      m.messageFailed = 0;
      m.status = "running";
    }
  }
  // Completing ends the copying: what a source still had to copy went over in the final pass.
  if (action === "complete") finishCopy(j);
  j.status = move.to;
  j.updatedAt = at;
  return undefined;
}

/** The final reconciliation copies what every running source still had; each source then settles. */
export function finishCopy(j: Job): void {
  for (const m of j.mailboxes) {
    if (m.status !== "running") continue;
    m.messageDone = Math.max(m.messageTotal - m.messageFailed, m.messageDone);
    m.status = m.messageFailed ? "failed" : "done";
  }
}

/** Sources found (or added) move a fresh job on to mapping. */
export function addSources(j: Job, found: Array<{ address: string; total: number; hasPassword?: boolean }>, at: string): number {
  let added = 0;
  for (const f of found) {
    if (j.mailboxes.some((m) => m.sourceAddress.toLowerCase() === f.address.toLowerCase())) continue;
    j.mailboxes.push({
      id: setupId(),
      sourceAddress: f.address,
      hasPassword: !!f.hasPassword,
      targetMailboxId: null,
      messageDone: 0,
      messageTotal: f.total,
      messageFailed: 0,
      status: "pending",
    });
    added++;
  }
  if (j.mailboxes.length && (j.status === "draft" || j.status === "discovering")) j.status = "mapping";
  j.updatedAt = at;
  return added;
}

/**
 * Copies `messages` more messages of every running source (or the named one), `failures` of them
 * failing with `error`. A source is finished once every message was tried.
 */
export function progress(j: Job, opts: { messages: number; failures: number; source?: string; error?: string }, at: string): string | undefined {
  if (j.status !== "running") return `The migration is ${j.status}, not running`;
  const targets = j.mailboxes.filter((m) => m.status === "running" && (!opts.source || m.sourceAddress.toLowerCase() === opts.source.toLowerCase()));
  for (const m of targets) {
    const left = Math.max(m.messageTotal - m.messageDone - m.messageFailed, 0);
    const failed = Math.min(opts.failures, left);
    const copied = Math.min(opts.messages - failed, left - failed);
    m.messageFailed += failed;
    m.messageDone += Math.max(copied, 0);
    for (let i = 0; i < failed && j.errors.length < 500; i++)
      j.errors.push({ id: setupId(), context: m.sourceAddress, error: opts.error ?? "Message could not be copied" });
    if (m.messageDone + m.messageFailed >= m.messageTotal) m.status = m.messageFailed ? "failed" : "done";
  }
  j.updatedAt = at;
  return undefined;
}

export function jobView(j: Job) {
  return {
    id: j.id,
    provider: j.provider,
    connectionId: j.connectionId,
    status: j.status,
    createdAt: j.createdAt,
    updatedAt: j.updatedAt,
    mailboxes: j.mailboxes.map(({ hasPassword: _p, ...m }) => m),
    errors: j.errors,
  };
}

// ---- views ----

export function connectionView(c: Connection) {
  return {
    id: c.id,
    mailboxId: c.mailboxId,
    displayName: c.displayName,
    emailAddress: c.emailAddress,
    provider: c.provider,
    kind: c.kind,
    status: c.status,
    statusReason: c.statusReason,
    createdAt: c.createdAt,
  };
}

export function domainView(d: Domain) {
  return {
    id: d.id,
    name: d.name,
    status: d.status,
    statusReason: d.statusReason,
    verificationToken: d.verificationToken,
    records: d.records,
    createdAt: d.createdAt,
    verifiedAt: d.verifiedAt,
  };
}

export function auditView(a: AuditRow) {
  return { id: a.id, action: a.action, resourceType: a.resourceType, resourceId: a.resourceId, actorId: a.actorId, createdAt: a.createdAt };
}

export function deliveryView(d: DeliveryRow) {
  return { id: d.id, status: d.status, kind: d.kind, scheduledFor: d.scheduledFor, attempts: d.attempts, lastError: d.lastError, createdAt: d.createdAt };
}
