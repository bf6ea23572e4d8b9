// The growth area's vocabularies and formats: stages in pipeline order with labels and badge
// colours, signals with labels and marks, fit bands, head counts, e-mail status, reply intent,
// review categories and activity marks, dates (English, India conventions) and relative times.
import { dateTimeFormat, getDisplayTimeZone } from "@/api/timezone";

export type Tone = "neutral" | "blue" | "purple" | "amber" | "green" | "red";

export const STAGES = [
  ["DISCOVERED", "Discovered", "neutral"],
  ["QUALIFIED", "Qualified", "blue"],
  ["RESEARCHING", "Researching", "purple"],
  ["READY", "Ready", "blue"],
  ["CONTACTED", "Contacted", "amber"],
  ["REPLIED", "Replied", "amber"],
  ["INTERESTED", "Interested", "green"],
  ["DEMO", "Demo", "green"],
  ["TRIAL", "Trial", "green"],
  ["ACTIVATED", "Activated", "green"],
  ["CUSTOMER", "Customer", "green"],
  ["NOT_NOW", "Not Now", "amber"],
  ["NOT_INTERESTED", "Not Interested", "red"],
  ["DISQUALIFIED", "Disqualified", "red"],
] as const satisfies ReadonlyArray<readonly [string, string, Tone]>;
export type Stage = (typeof STAGES)[number][0];
export const STAGE_ORDER: Stage[] = STAGES.map((s) => s[0]);
const STAGE_BY = new Map<string, readonly [string, string, Tone]>(STAGES.map((s) => [s[0], s]));
export const stageLabel = (s: string) => STAGE_BY.get(s)?.[1] ?? s;
export const stageTone = (s: string): Tone => STAGE_BY.get(s)?.[2] ?? "neutral";

export const SIGNALS: Record<string, string> = {
  HIRING: "Hiring",
  EMPLOYEE_GROWTH: "Growing team",
  REMOTE_WORK: "Remote",
  HYBRID_WORK: "Hybrid",
  FUNDING: "Recently funded",
  NEW_LEADERSHIP: "New leadership",
  NEW_OFFICE: "New office",
  EXPANSION: "Expansion",
  MULTIPLE_DEPARTMENTS: "Multiple departments",
  PROJECT_COMPLEXITY: "Complex projects",
  TOOL_FRAGMENTATION: "Tool fragmentation",
  GROWING_OPERATIONS: "Growing operations",
  NEW_BUSINESS: "New business",
};
export const signalLabel = (t: string) => SIGNALS[t] ?? t;
/** Hot signals are red with a flame, working style amber, leadership and office green, the rest plain. */
export function signalLook(t: string): { tone: Tone; mark: string } {
  if (t === "HIRING" || t === "EMPLOYEE_GROWTH" || t === "FUNDING") return { tone: "red", mark: "🔥" };
  if (t === "REMOTE_WORK" || t === "HYBRID_WORK") return { tone: "amber", mark: "🟡" };
  if (t === "NEW_LEADERSHIP" || t === "NEW_OFFICE") return { tone: "green", mark: "🟢" };
  return { tone: "neutral", mark: "" };
}

export function fitBand(score: number): { label: string; tone: Tone; floor: number } {
  if (score >= 90) return { label: "High Fit", tone: "green", floor: 90 };
  if (score >= 75) return { label: "Strong Fit", tone: "blue", floor: 75 };
  if (score >= 60) return { label: "Potential", tone: "amber", floor: 60 };
  return { label: "Low Fit", tone: "neutral", floor: 0 };
}
/** The fit badge's text: the score and the band, or the band alone. */
export const fitText = (score: number, withScore = true) => (withScore ? `${score} · ${fitBand(score).label}` : fitBand(score).label);

export interface HeadCount {
  employeeCount?: number | null;
  employeeCountMin?: number | null;
  employeeCountMax?: number | null;
}
export function employeesText(c: HeadCount): string {
  if (c.employeeCount != null) return String(c.employeeCount);
  if (c.employeeCountMin != null && c.employeeCountMax != null) return `~${c.employeeCountMin}–${c.employeeCountMax}`;
  return "Unknown";
}

export function emailStatusLook(s: string | null | undefined): { label: string; tone: Tone } {
  if (s === "VERIFIED") return { label: "verified", tone: "green" };
  if (!s || s === "UNKNOWN") return { label: "unknown", tone: "neutral" };
  return { label: s.toLowerCase(), tone: "amber" };
}

export function intentLook(i: string | null | undefined): { label: string; tone: Tone } {
  if (!i) return { label: "pending…", tone: "neutral" };
  const label = i.toLowerCase().replace(/_/g, " ");
  if (i === "INTERESTED" || i === "BOOK_DEMO") return { label, tone: "green" };
  if (i === "NOT_INTERESTED" || i === "UNSUBSCRIBE") return { label, tone: "red" };
  return { label, tone: "amber" };
}

export const REVIEW_CATEGORIES = [
  "NO_EMAIL",
  "UNVERIFIED_EMPLOYEE_COUNT",
  "UNCLEAR_DECISION_MAKER",
  "LOW_CONFIDENCE_DATA",
  "DUPLICATE_POSSIBLE",
  "AI_REVIEW_REQUIRED",
  "EMAIL_BOUNCED",
  "PERSON_NOT_FOUND",
];
const RED_REVIEW = new Set(["NO_EMAIL", "EMAIL_BOUNCED", "DUPLICATE_POSSIBLE"]);
export const reviewLook = (c: string): { tone: Tone; mark: string } => (RED_REVIEW.has(c) ? { tone: "red", mark: "🔴" } : { tone: "amber", mark: "🟠" });
export const words = (s: string) => s.toLowerCase().replace(/_/g, " ");

const ACTIVITY_MARKS: Record<string, string> = {
  COMPANY_DISCOVERED: "🏢",
  COMPANY_CREATED: "🏢",
  AI_RESEARCH_COMPLETED: "🤖",
  PROSPECT_QUALIFIED: "✅",
  CONTACT_FOUND: "👤",
  CONTACT_ADDED: "👤",
  MESSAGE_GENERATED: "✍️",
  MESSAGE_APPROVED: "👍",
  EMAIL_SENT: "📧",
  EMAIL_BOUNCED: "⚠️",
  REPLY_RECEIVED: "💬",
  REPLY_CLASSIFIED: "🧠",
  STAGE_CHANGED: "➡️",
  DEMO_BOOKED: "📅",
  WEBHOOK_RECEIVED: "🔔",
  INTEGRATION_REQUEST: "🔗",
  DISCOVERY_COMPLETED: "🔍",
  NOTE_ADDED: "📝",
  UNSUBSCRIBED: "🚫",
};
export const activityMark = (type: string) => ACTIVITY_MARKS[type] ?? "•";

/** Day, abbreviated month and year, in English with India's conventions ("17 Dec 2026"). */
export function growthDate(when: string | number | Date, zone = getDisplayTimeZone()): string {
  const d = new Date(when);
  if (Number.isNaN(d.getTime())) return "—";
  return dateTimeFormat("en-IN", { day: "numeric", month: "short", year: "numeric", ...(zone ? { timeZone: zone } : {}) }).format(d);
}

/** "just now" under a minute, then minutes, hours and days up to 30 days, else the date. */
export function relativeTime(when: string | number | Date, now = Date.now(), zone = getDisplayTimeZone()): string {
  const t = new Date(when).getTime();
  if (Number.isNaN(t)) return "—";
  const s = Math.max(0, Math.floor((now - t) / 1000));
  if (s < 60) return "just now";
  if (s < 3600) return `${Math.floor(s / 60)}m ago`;
  if (s < 86400) return `${Math.floor(s / 3600)}h ago`;
  if (s < 30 * 86400) return `${Math.floor(s / 86400)}d ago`;
  return growthDate(t, zone);
}

export interface AiRunFigures {
  kind: string;
  model: string | null;
  tokensIn: number;
  tokensOut: number;
  costUsd: number | null;
}
/** "{kind} · {model or —} · {in}+{out} tok", and " · $" with the cost to four decimals when it is known. */
export function aiRunLine(r: AiRunFigures): string {
  const cost = typeof r.costUsd === "number" && Number.isFinite(r.costUsd) ? ` · $${r.costUsd.toFixed(4)}` : "";
  return `${r.kind} · ${r.model || "—"} · ${r.tokensIn}+${r.tokensOut} tok${cost}`;
}
