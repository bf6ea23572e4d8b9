// The setup tabs' rules that need no screen: the migration stepper and its actions, figures and
// sizes, the DNS detection texts, member names and sharing candidates, the new rule's body, the
// provider buttons and where a pending connection's token comes from.
import type { Member } from "@/api/members";
import type { AuditRow, DeliveryRow, Detection, Grant, MigrationSource, Provider, RuleAction } from "./types";

export const STEPS = ["Provider", "Connect", "Discover", "Map", "Scope", "Run", "Sync", "DNS", "Reconcile", "Verify"] as const;

const STEP_OF: Record<string, number> = { draft: 0, discovering: 2, mapping: 3, running: 5, paused: 7, reconciling: 8, verifying: 9, completed: 9 };

/** The stepper's current step; the steps before it are done. */
export const stepOf = (status: string): number => STEP_OF[status] ?? 5;

export type JobAction = "discover" | "start" | "resume" | "pause" | "reconcile" | "complete" | "cancel";

/** The endpoint each action posts to (Resume starts the job again). */
export const ACTION_PATH: Record<JobAction, string> = {
  discover: "discover",
  start: "start",
  resume: "start",
  pause: "pause",
  reconcile: "reconcile",
  complete: "complete",
  cancel: "cancel",
};

export const ACTION_LABEL: Record<JobAction, string> = {
  discover: "Discover source mailboxes",
  start: "Start migration",
  resume: "Resume",
  pause: "Pause",
  reconcile: "Run final reconciliation",
  complete: "Mark verified & complete",
  cancel: "Cancel",
};

/** The job actions a status offers ("Add source" is always there and not listed). */
export function actionsFor(status: string): JobAction[] {
  const out: JobAction[] = [];
  if (status === "draft" || status === "discovering") out.push("discover");
  if (status === "mapping" || status === "failed") out.push("start");
  if (status === "paused") out.push("resume");
  if (status === "running") out.push("pause", "reconcile");
  if (status === "reconciling" || status === "verifying") out.push("complete");
  if (status !== "completed" && status !== "cancelled") out.push("cancel");
  return out;
}

/** "done/total done" (total "?" while unknown), then ", n failed" when some failed. */
export function sourceProgress(m: Pick<MigrationSource, "messageDone" | "messageTotal" | "messageFailed">): string {
  const total = m.messageTotal ? String(m.messageTotal) : "?";
  const failed = m.messageFailed > 0 ? `, ${m.messageFailed} failed` : "";
  return `${m.messageDone ?? 0}/${total} done${failed}`;
}

const isNum = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** A counter's text: "—" when the service left it out. */
export const figure = (v: unknown): string => (isNum(v) ? v.toLocaleString() : "—");

/** Message plus attachment bytes: GB above 10^9, MB above 10^6, else whole KB. */
export function storageSize(s: { messageBytes?: unknown; attachmentBytes?: unknown } | null | undefined): string {
  if (!s || !isNum(s.messageBytes) || !isNum(s.attachmentBytes)) return "—";
  const n = s.messageBytes + s.attachmentBytes;
  if (n > 1e9) return `${(n / 1e9).toFixed(1)} GB`;
  if (n > 1e6) return `${(n / 1e6).toFixed(1)} MB`;
  return `${Math.round(n / 1024)} KB`;
}

/** "Domains (verified)": the count with the verified count in parentheses. */
export const domainsFigure = (domains: unknown, verified: unknown): string => (isNum(domains) ? `${domains} (${figure(verified)})` : "—");

/** The "Detected configuration" block, label and text, with every fallback. */
export function detectionLines(d: Detection): Array<[string, string]> {
  const spf = d.spfRecords?.length ?? 0;
  const dkim = (d.dkimSelectors ?? []).map((x) => x.selector).filter(Boolean);
  return [
    ["MX provider", d.mxProvider || "none"],
    ["DNS provider", d.dnsProvider || "unknown"],
    ["Registrar (guess)", d.registrarGuess || "unknown — ask your admin"],
    ["SPF", spf ? `${spf} record(s)` : "none"],
    ["DMARC", d.dmarc ? "present" : "none"],
    ["DKIM selectors", dkim.length ? dkim.join(", ") : "none found"],
    ["MTA-STS", d.mtaSts?.txt ? "present" : "none"],
    ["TLS-RPT", d.tlsRpt ? "present" : "none"],
  ];
}

/** "MX: host (priority), …". */
export const mxLine = (d: Detection): string => "MX: " + (d.mx ?? []).map((m) => `${m.host} (${m.priority})`).join(", ");

/** First and last name, else the local part of the address, else the first 8 characters of the id. */
export function memberName(m: Member | undefined, userId: string): string {
  const full = [m?.user?.firstName, m?.user?.lastName]
    .filter((x) => x && x.trim())
    .join(" ")
    .trim();
  if (full) return full;
  const local = m?.user?.email?.split("@")[0];
  return local || userId.slice(0, 8);
}

/** Members who may be given access: no guests, not the owner, not yet granted. */
export function grantCandidates(members: Member[], ownerId: string | undefined, grants: Grant[]): Member[] {
  const granted = new Set(grants.map((g) => g.userId));
  return members.filter((m) => m.role?.roleCategory !== "guest" && m.userId !== ownerId && !granted.has(m.userId));
}

/** A new filter rule: the typed name or "Rule n", only the non-empty conditions, one action. */
export function ruleBody(input: { name: string; from: string; subject: string; action?: RuleAction }, existing: number) {
  const conditions: { from?: string; subject?: string } = {};
  if (input.from.trim()) conditions.from = input.from.trim();
  if (input.subject.trim()) conditions.subject = input.subject.trim();
  return {
    name: input.name.trim() || `Rule ${existing + 1}`,
    conditions,
    actions: { [input.action ?? "archive"]: true } as Partial<Record<RuleAction, true>>,
  };
}

/** "from: x, subject: y". */
export const conditionText = (c: Record<string, string | undefined> | null | undefined): string =>
  Object.entries(c ?? {})
    .filter(([, v]) => v)
    .map(([k, v]) => `${k}: ${v}`)
    .join(", ");

/** A provider's kind text and its "Connect" button: OAuth ones only when configured. */
export function providerButton(p: Pick<Provider, "oauth" | "configured">): { kind: string; enabled: boolean; title: string } {
  if (!p.oauth) return { kind: "IMAP + SMTP", enabled: true, title: "Connect with IMAP + SMTP" };
  return p.configured
    ? { kind: "OAuth 2.0", enabled: true, title: "Connect with OAuth" }
    : { kind: "OAuth 2.0", enabled: false, title: "Not configured on this deployment" };
}

/** The pending connection's token: the page's `connect` query first, else the stored one; empty is none. */
export function pickToken(search: string, stored: string | null): string | null {
  const q = new URLSearchParams(search).get("connect");
  if (q && q.trim()) return q.trim();
  return stored && stored.trim() ? stored.trim() : null;
}

export interface PendingState {
  token: string | null;
  busy: boolean;
  error: string | null;
}

export type PendingEvent = { type: "found"; token: string | null } | { type: "confirm" } | { type: "confirmed" } | { type: "failed" } | { type: "cancelled" };

export const CONFIRM_FAILED = "Confirmation failed — try connecting again.";

/** The banner: a failed confirmation keeps the token (and says so); success and Cancel clear it. */
export function pendingStep(s: PendingState, e: PendingEvent): PendingState {
  switch (e.type) {
    case "found":
      // A newer link replaces a token still waiting; no link leaves the banner as it is.
      return e.token && e.token !== s.token && !s.busy ? { token: e.token, busy: false, error: null } : s;
    case "confirm":
      return { ...s, busy: true, error: null };
    case "failed":
      return { ...s, busy: false, error: CONFIRM_FAILED };
    case "confirmed":
    case "cancelled":
      return { token: null, busy: false, error: null };
  }
}

/** Case-insensitive part of the address or the name. */
export function filterContacts<T extends { address: string; name?: string | null }>(list: T[], text: string): T[] {
  const q = text.trim().toLowerCase();
  if (!q) return list;
  return list.filter((c) => c.address.toLowerCase().includes(q) || (c.name ?? "").toLowerCase().includes(q));
}

export const threadsText = (n: number): string => `${n} ${n === 1 ? "thread" : "threads"}`;

export const joinDot = (parts: Array<string | null | undefined | false>): string => parts.filter(Boolean).join(" · ");

export function deliveryLine(d: DeliveryRow, when: (iso: string) => string): string {
  return joinDot([d.kind, d.scheduledFor ? when(d.scheduledFor) : null, `${d.attempts ?? 0} attempt(s)`]);
}

export const auditResource = (a: AuditRow): string => `${a.resourceType}:${(a.resourceId ?? "").slice(0, 8)}`;

/** A status chip's tone: good, bad or neutral. */
export function tone(status: string, good: string[], bad: string[]): "good" | "bad" | "neutral" {
  if (good.includes(status)) return "good";
  if (bad.includes(status)) return "bad";
  return "neutral";
}

/**
 * Keeps the previous rows (and the previous list) where a refetch brought the same values, so an
 * unchanged list is not drawn again. Flat rows only: each field is compared by value.
 */
export function shareRows<T extends object>(prev: unknown, next: T[]): T[] {
  if (!Array.isArray(prev)) return next;
  const old = prev as T[];
  let same = old.length === next.length;
  const out = new Array<T>(next.length);
  for (let i = 0; i < next.length; i++) {
    const a = old[i];
    const b = next[i]!;
    let equal = a !== undefined;
    if (equal) {
      const ka = Object.keys(a!);
      const kb = Object.keys(b);
      equal = ka.length === kb.length;
      for (let j = 0; equal && j < kb.length; j++) equal = (a as Record<string, unknown>)[kb[j]!] === (b as Record<string, unknown>)[kb[j]!];
    }
    out[i] = equal ? a! : b;
    if (!equal) same = false;
  }
  return same ? old : out;
}
