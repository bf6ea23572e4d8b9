// The administration view's pure rules: attention titles, relative times, the audit feed's event
// text, the mail server's "from" split, the logo's file check, and the small form rules.
import { fromHeader } from "@/api/orgs";
import { formatDate } from "@/ui/dates";

/** "1 leave request awaiting approval", "2 leave requests awaiting approval". */
export const attentionTitle = (count: number, noun: string, phrase: string) => `${count} ${noun}${count === 1 ? "" : "s"}${phrase}`;

/** "now" under a minute, "{n}m ago", "{n}h ago" under a day, else the date. */
export function relativeTime(iso: string, now = Date.now()): string {
  const t = Date.parse(iso);
  if (Number.isNaN(t)) return "";
  const minutes = Math.floor((now - t) / 60_000);
  if (minutes < 1) return "now";
  if (minutes < 60) return `${minutes}m ago`;
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return `${hours}h ago`;
  return formatDate(iso);
}

/** "corvanta.member.role_changed" → "member role changed". */
export const eventText = (eventType: string) => eventType.replace(/^corvanta\./, "").replace(/[._]/g, " ");

/** Splits a stored "from": a name (in optional double quotes) and an address in angle brackets, else the bare address. */
export function splitFrom(from: string | null | undefined): { name: string; address: string } {
  const s = (from ?? "").trim();
  const m = /^(?:"([^"]*)"|([^<]*?))\s*<([^<>]+)>$/.exec(s);
  if (!m) return { name: "", address: s };
  return { name: (m[1] ?? m[2] ?? "").trim(), address: m[3]!.trim() };
}

/** The "from" sent: the cleaned name in quotes and the address in angle brackets, or the address alone. */
export const joinFrom = (name: string, address: string) => fromHeader(name, address.trim());

export interface MailServerForm {
  host: string;
  port: string;
  user: string;
  pass: string;
  fromName: string;
  fromAddress: string;
  secure: boolean;
  enabled: boolean;
}

/** The mail server's PATCH body; null while host, port or from-address is missing. */
export function mailServerBody(f: MailServerForm): Record<string, unknown> | null {
  if (!f.host.trim() || !f.port.trim() || !f.fromAddress.trim()) return null;
  const port = Number(f.port);
  const body: Record<string, unknown> = {
    host: f.host.trim(),
    port: Number.isInteger(port) && port >= 1 && port <= 65535 ? port : 0,
    secure: f.secure,
    from: joinFrom(f.fromName, f.fromAddress),
    enabled: f.enabled,
  };
  if (f.user.trim()) body.user = f.user.trim();
  if (f.pass) body.pass = f.pass;
  return body;
}

/** PNG or JPEG by the file's leading bytes, whatever its name or stated type says. */
export function isPngOrJpeg(head: Uint8Array): boolean {
  const png = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  if (head.length >= 8 && png.every((b, i) => head[i] === b)) return true;
  return head.length >= 3 && head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff;
}

/** The delete button: the owner, having typed the organisation's name exactly. */
export const canDeleteOrganisation = (isOwner: boolean, typed: string, name: string) => isOwner && typed === name;

/** A sign-in address: text, an at-sign, text, a dot and text. */
export const validSignInEmail = (s: string) => /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(s.trim());

/** Profile fields as sent: trimmed, an empty one as null. */
export const orNull = (s: string | null | undefined) => (s ?? "").trim() || null;

/** A role or zone name shown with blanks for underscores. */
export const blanks = (s: string) => s.replace(/_/g, " ");

export interface AttentionCounts {
  pendingLeave?: number;
  corrections?: number;
  onboardings?: number;
  offboardings?: number;
  evaluations?: number;
  interviews?: number;
  tickets?: number;
}

export interface AttentionItem {
  key: keyof AttentionCounts;
  title: string;
  subtitle: string;
  view: string;
  params?: Record<string, string>;
}

const ATTENTION: ReadonlyArray<{
  key: keyof AttentionCounts;
  noun: string;
  phrase: string;
  subtitle: string;
  area: "hr" | "recruitment" | "any";
  view: string;
  params?: Record<string, string>;
}> = [
  {
    key: "pendingLeave",
    noun: "leave request",
    phrase: " awaiting approval",
    subtitle: "HRMS · Leave",
    area: "hr",
    view: "hrms",
    params: { hrmsTab: "leave" },
  },
  {
    key: "corrections",
    noun: "attendance correction",
    phrase: " to review",
    subtitle: "HRMS · Attendance",
    area: "hr",
    view: "hrms",
    params: { hrmsTab: "attendance" },
  },
  {
    key: "onboardings",
    noun: "onboarding",
    phrase: " in progress",
    subtitle: "HRMS · Onboarding",
    area: "hr",
    view: "hrms",
    params: { hrmsTab: "onboarding" },
  },
  {
    key: "offboardings",
    noun: "offboarding case",
    phrase: " open",
    subtitle: "HRMS · Offboarding",
    area: "hr",
    view: "hrms",
    params: { hrmsTab: "offboarding" },
  },
  {
    key: "evaluations",
    noun: "interview evaluation",
    phrase: " pending",
    subtitle: "Recruitment · Evaluations",
    area: "recruitment",
    view: "interview",
    params: { interviewTab: "evaluations" },
  },
  { key: "interviews", noun: "interview", phrase: " scheduled", subtitle: "Recruitment · Sessions", area: "recruitment", view: "interviews" },
  { key: "tickets", noun: "support ticket", phrase: " open", subtitle: "Support · Tickets", area: "any", view: "tickets" },
];

/** "Needs your attention": in the fixed order, only counts above 0 of the areas the member reaches. */
export function attentionItems(c: AttentionCounts, access: { hr: boolean; recruitment: boolean }): AttentionItem[] {
  return ATTENTION.filter((a) => (a.area === "any" || access[a.area]) && (c[a.key] ?? 0) > 0).map((a) => ({
    key: a.key,
    title: attentionTitle(c[a.key]!, a.noun, a.phrase),
    subtitle: a.subtitle,
    view: a.view,
    ...(a.params ? { params: a.params } : {}),
  }));
}
