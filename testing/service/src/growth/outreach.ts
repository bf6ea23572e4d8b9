// Outreach as the service runs it: filling templates, classifying replies, the one-at-a-time sender and
// the two signed inbound doors (product lifecycle webhooks and the e-mail relay).
import { createHmac, timingSafeEqual } from "node:crypto";
import type { Stage } from "./vocab.ts";

export interface FillFrom {
  company: {
    id: string;
    name: string;
    industry: string | null;
    city: string | null;
    country: string | null;
    employeeCount: number | null;
    domain: string | null;
    website: string | null;
  };
  contact: { name: string; title: string | null; email?: string | null } | null;
}

// Shared mailboxes have no first name to greet: "Hi there,".
const GENERIC_MAILBOX = /^(info|hello|hi|contact|sales|admin|team|office|support|careers|hr|enquiries|inquiries|mail)@/i;

/** Both placeholder spellings the editors offer; unknown placeholders stay as typed. */
export function fillTemplate(tpl: string, f: FillFrom): string {
  const generic = GENERIC_MAILBOX.test(f.contact?.email ?? "");
  const first = generic ? "" : (f.contact?.name.trim().split(/\s+/)[0] ?? "");
  const c = f.company;
  const values: Record<string, string> = {
    companyname: c.name,
    company: c.name,
    firstname: first || "there",
    contactname: f.contact?.name ?? "",
    contacttitle: f.contact?.title ?? "",
    industry: c.industry ?? "",
    city: c.city ?? "",
    country: c.country ?? "",
    employeecount: c.employeeCount == null ? "" : String(c.employeeCount),
    domain: c.domain ?? "",
    website: c.website ?? "",
    personalizedobservation: c.industry ? `your growth in ${c.industry}` : "your growth",
  };
  return tpl.replace(/\{\{\s*(\w+)\s*\}\}/g, (whole, key: string) => values[key.toLowerCase()] ?? whole);
}

/** The same company always gets the same subject line; different companies spread over the list. */
export function subjectFor(subjects: readonly string[], companyId: string): string | null {
  if (!subjects.length) return null;
  let h = 0;
  for (let i = 0; i < companyId.length; i++) h = (h * 31 + companyId.charCodeAt(i)) >>> 0;
  return subjects[h % subjects.length]!;
}

export interface Classified {
  intent: string;
  confidence: number;
  suggestedNextAction: string;
  stage: Stage | null;
  suppress: boolean;
}

const RULES: Array<[RegExp, Omit<Classified, "confidence">, number]> = [
  [
    /\b(remove me|unsubscribe|stop emailing|do not contact)\b/i,
    { intent: "UNSUBSCRIBE", suggestedNextAction: "Suppressed — do not contact again", stage: "NOT_INTERESTED", suppress: true },
    0.97,
  ],
  [
    /\b(next quarter|not right now|later this year|check back)\b/i,
    { intent: "NOT_NOW", suggestedNextAction: "Follow up next quarter", stage: "NOT_NOW", suppress: false },
    0.85,
  ],
  [
    /\b(not interested|no thanks|no thank you)\b/i,
    { intent: "NOT_INTERESTED", suggestedNextAction: "Close the prospect", stage: "NOT_INTERESTED", suppress: false },
    0.9,
  ],
  [/\b(demo|call|meeting)\b/i, { intent: "BOOK_DEMO", suggestedNextAction: "Send a booking link for a demo", stage: "DEMO", suppress: false }, 0.92],
  [/\b(pricing|price|cost|quote)\b/i, { intent: "INTERESTED", suggestedNextAction: "Send pricing", stage: "INTERESTED", suppress: false }, 0.8],
];

/** Keyword rules, strongest wish first: a request to be removed wins over anything else in the mail. */
export function classifyReply(body: string): Classified {
  for (const [re, c, confidence] of RULES) if (re.test(body)) return { ...c, confidence };
  return { intent: "QUESTION", confidence: 0.5, suggestedNextAction: "Read and answer by hand", stage: "REPLIED", suppress: false };
}

export interface SendableMessage {
  id: string;
  status: string;
  error: string | null;
  sentAt: string | null;
  createdAt: string;
  /** The recipient, or null when the contact has no address. */
  to: string | null;
}

export type Deliver = (m: SendableMessage) => void;

/**
 * One sender step: the oldest SENT message is delivered, else the oldest QUEUED one is sent (or failed
 * when its address is missing or suppressed). Returns the message moved, if any.
 */
export function senderStep(
  messages: Iterable<SendableMessage>,
  suppressed: (email: string) => boolean,
  nowIso: string,
  deliver: Deliver = () => {},
): SendableMessage | null {
  const list = [...messages].sort((a, b) => a.createdAt.localeCompare(b.createdAt) || a.id.localeCompare(b.id));
  const sent = list.find((m) => m.status === "SENT");
  if (sent) {
    sent.status = "DELIVERED";
    return sent;
  }
  const next = list.find((m) => m.status === "QUEUED");
  if (!next) return null;
  if (!next.to) {
    next.status = "FAILED";
    next.error = "No email address";
  } else if (suppressed(next.to.toLowerCase())) {
    next.status = "FAILED";
    next.error = "Address is suppressed";
  } else {
    next.status = "SENT";
    next.sentAt = nowIso;
    deliver(next);
  }
  return next;
}

const sameHex = (expected: string, given: string) => {
  const a = Buffer.from(expected, "hex");
  const b = Buffer.from(/^[0-9a-f]*$/i.test(given) ? given : "", "hex");
  return a.length === b.length && timingSafeEqual(a, b);
};

export const sign = (secret: string, payload: string) => createHmac("sha256", secret).update(payload).digest("hex");

/** `x-corvanta-signature`: HMAC-SHA256 of the raw body, optionally as "sha256=…". */
export function verifyProductSignature(secret: string, rawBody: string, header: string | null | undefined): boolean {
  if (!header) return false;
  return sameHex(sign(secret, rawBody), header.replace(/^sha256=/, ""));
}

export const INBOUND_MAX_SKEW_MS = 5 * 60_000;

export type InboundCheck = "ok" | "disabled" | "stale" | "bad";

/** The relay signs the timestamp, ".", and the body; without a secret the door is shut. */
export function verifyInbound(
  secret: string | null | undefined,
  timestamp: string | null | undefined,
  rawBody: string,
  signature: string | null | undefined,
  nowMs: number,
): InboundCheck {
  if (!secret) return "disabled";
  if (!timestamp || !signature) return "bad";
  const ts = Number(timestamp);
  if (!Number.isFinite(ts)) return "bad";
  const tsMs = ts < 1e12 ? ts * 1000 : ts;
  if (Math.abs(nowMs - tsMs) > INBOUND_MAX_SKEW_MS) return "stale";
  return sameHex(sign(secret, `${timestamp}.${rawBody}`), signature) ? "ok" : "bad";
}

/** Lifecycle events and the stage each one moves a prospect to. */
export const LIFECYCLE_STAGES: Record<string, Stage> = {
  TRIAL_STARTED: "TRIAL",
  WORKSPACE_CREATED: "TRIAL",
  USER_ACTIVATED: "ACTIVATED",
  SUBSCRIPTION_STARTED: "CUSTOMER",
  CUSTOMER_CREATED: "CUSTOMER",
};
