// Pure rules of the home pages: greeting, dates in the organisation's zone, figures, charts,
// activity sentences and the widget grid's visibility.
import { hasPermission, type MemberContext } from "@/api/permissions";
import { formatDate } from "@/ui/dates";

export const plural = (n: number, word: string) => `${word}${n === 1 ? "" : "s"}`;

/** A project row's line on the member's home: its members (the service lists them), state and share done. */
/** The projects the member home lists: active ones first, four at most. */
export function shownProjects<T extends { status: string }>(list: T[]): T[] {
  return [...list].sort((a, b) => Number(b.status === "active") - Number(a.status === "active")).slice(0, 4);
}

export function projectLine(p: { members?: unknown[] | null; status: string }, share: number): string {
  const n = p.members?.length ?? 0;
  return `${n} ${plural(n, "member")} · ${p.status === "completed" ? "Completed" : "In Progress"} · ${share}%`;
}

export function greeting(hour: number): string {
  if (hour < 12) return "Good morning";
  if (hour < 18) return "Good afternoon";
  return "Good evening";
}

/** Quote of the day: days since 31 December of the previous year, modulo the list. */
export const QUOTES = [
  "Progress happens one focused day at a time.",
  "Small steps every day add up to big results.",
  "A better you builds a brighter tomorrow.",
  "Focus on being productive, not busy.",
  "Done is better than perfect.",
];
export function quoteIndex(day: string): number {
  const [y, m, d] = day.split("-").map(Number) as [number, number, number];
  const days = Math.floor((Date.UTC(y, m - 1, d) - Date.UTC(y - 1, 11, 31)) / 86_400_000);
  return days % QUOTES.length;
}

export interface Change {
  text: string;
  up: boolean;
}
/** Entries of the last W days against the W days before. */
export function changeFigure(dates: Array<string | Date>, windowDays: number, now = Date.now()): Change | null {
  const w = windowDays * 86_400_000;
  let current = 0;
  let previous = 0;
  for (const d of dates) {
    const t = new Date(d).getTime();
    if (t > now - w && t <= now) current++;
    else if (t > now - 2 * w && t <= now - w) previous++;
  }
  if (previous === 0) return current > 0 ? { text: "+100%", up: true } : null;
  const p = Math.round((100 * (current - previous)) / previous);
  if (p === 0) return null;
  return p > 0 ? { text: `+${p}%`, up: true } : { text: `${p}%`, up: false };
}

/** "now", "n min ago", "n hr(s) ago", else the date. */
export function activityAge(at: string | Date, now = Date.now()): string {
  const ms = now - new Date(at).getTime();
  const min = Math.floor(ms / 60_000);
  if (min < 1) return "now";
  if (min < 60) return `${min} min ago`;
  const hr = Math.floor(min / 60);
  if (hr < 24) return `${hr} ${plural(hr, "hr")} ago`;
  return formatDate(at);
}

/** "now", "nm", "nh", else the date (inbox rows). */
export function shortAge(at: string | Date, now = Date.now()): string {
  const min = Math.floor((now - new Date(at).getTime()) / 60_000);
  if (min < 1) return "now";
  if (min < 60) return `${min}m`;
  const hr = Math.floor(min / 60);
  if (hr < 24) return `${hr}h`;
  return formatDate(at);
}

/** "just now", "nm ago", "nh ago", "nd ago" (conversation previews). */
export function conversationAge(at: string | Date, now = Date.now()): string {
  const min = Math.floor((now - new Date(at).getTime()) / 60_000);
  if (min < 1) return "just now";
  if (min < 60) return `${min}m ago`;
  const hr = Math.floor(min / 60);
  if (hr < 24) return `${hr}h ago`;
  return `${Math.floor(hr / 24)}d ago`;
}

export interface AuditEvent {
  /** The service names it `eventType`; `type` is accepted too. */
  eventType?: string;
  type?: string;
  actorId?: string | null;
  payload?: Record<string, unknown> | null;
  timestamp?: string | null;
  storedAt?: string | null;
}

const str = (v: unknown) => (typeof v === "string" && v.trim() ? v : "");
const quoted = (v: string) => (v ? ` "${v}"` : "");

/** The sentence of one audit event; `actorName` is undefined when the actor is unknown. */
export function activitySentence(e: AuditEvent, actorName: string | undefined): string {
  const A = e.actorId == null ? "System" : actorName || "Someone";
  const P = e.payload ?? {};
  const type = (e.eventType ?? e.type ?? "").replace(/^corvanta\./, "");
  switch (type) {
    case "user.created": {
      const name = [str(P.firstName), str(P.lastName)].filter(Boolean).join(" ") || str(P.email);
      return name ? `${A} created a user account for ${name}` : `${A} created a user account`;
    }
    case "organisation.member_added":
      return `${A} added a member to the organisation`;
    case "organisation.member_invited":
      return `${A} invited ${str(P.email) || "a new member"} to the organisation`;
    case "ticket.created":
      return `${A} raised a ${str(P.priority)} priority ticket${str(P.subject) ? ` (${str(P.subject)})` : ""}`;
    case "ticket.status_changed":
      return `${A} marked ticket${quoted(str(P.subject))} as ${str(P.status) || "updated"}`;
    case "hrms.leave.approved":
      return `${A} approved a leave request`;
    case "hrms.leave.rejected":
      return `${A} rejected a leave request`;
    case "hrms.leave.requested":
      return `${A} requested leave`;
    case "hrms.employee.created":
      return `${A} added a new employee`;
    case "meeting.created":
      return `${A} scheduled a meeting${quoted(str(P.title))}`;
    case "meeting.started":
      return `${A} started a meeting`;
    case "meeting.ended":
      return `${A} ended a meeting`;
    case "channel.created":
      return `${A} created a channel${str(P.name) ? ` #${str(P.name)}` : ""}`;
    case "project.created":
      return `${A} created a project${quoted(str(P.name) || str(P.title))}`;
    case "task.completed":
      return `${A} completed a task${quoted(str(P.name) || str(P.title))}`;
    case "user.signed_in":
      return `${A} signed in`;
    case "user.password_reset_requested":
      return `Password reset requested for ${str(P.email) || "a user"}`;
    default:
      return `${A} · ${type.replace(/[._]/g, " ")}`;
  }
}

export interface Widget {
  id: string;
  title: string;
  permissions: string[];
  excludeAllOwn?: boolean;
}

export const WIDGETS: Widget[] = [
  { id: "daily-brief", title: "AI daily brief", permissions: ["dashboard.widget.view"] },
  { id: "my-attendance", title: "Quick check in", permissions: ["hrms.attendance.view"] },
  { id: "my-tasks", title: "My tasks", permissions: ["collaboration.task.view"] },
  { id: "my-leave", title: "My leave", permissions: ["hrms.leave.view"] },
  { id: "upcoming-meetings", title: "Upcoming meetings", permissions: ["collaboration.meeting.view"] },
  { id: "recent-conversations", title: "Recent conversations", permissions: ["collaboration.message.view"] },
  { id: "recent-projects", title: "Recent projects", permissions: ["collaboration.project.view"] },
  { id: "hrms-overview", title: "People overview", permissions: ["hrms.analytics.view"] },
  { id: "pending-hr-approvals", title: "Pending approvals", permissions: ["hrms.leave.approve", "hrms.attendance.approve"] },
  { id: "open-positions", title: "Open positions", permissions: ["interview.job.view"], excludeAllOwn: true },
  { id: "candidate-pipeline", title: "Candidate pipeline", permissions: ["interview.candidate.view"], excludeAllOwn: true },
  { id: "interviews-today", title: "Interviews", permissions: ["interview.interview.view"] },
  { id: "pending-evaluations", title: "Pending evaluations", permissions: ["interview.interview.evaluate", "interview.decision.view"] },
  { id: "people", title: "People", permissions: ["hrms.employee.view"] },
];

export function visibleWidgets(m: MemberContext): Widget[] {
  return WIDGETS.filter((w) => {
    if (!w.permissions.some((p) => hasPermission(m, p))) return false;
    if (!w.excludeAllOwn) return true;
    const module = w.permissions[0]!.split(".")[0]!;
    const scopes = (m.dataScopes ?? []).filter((s) => s.module === module || s.module === "*");
    return !(scopes.length > 0 && scopes.every((s) => s.scope === "own"));
  });
}

export type HomeKind = "admin" | "hr" | "recruiter" | "member" | "grid";

type Dated = Record<string, unknown> & { createdAt?: string; status?: string };
export interface Attention {
  text: string;
  sub: string;
  view: string;
  params?: Record<string, string>;
}
const DAY_MS = 86_400_000;

/** Whether an instant lies within the last `periodDays` (null: all time). */
export const inPeriod = (iso: string | null | undefined, periodDays: number | null, now = Date.now()) =>
  periodDays === null || (!!iso && now - Date.parse(iso) <= periodDays * DAY_MS);

/** The administration home's "Needs Your Attention" entries, in order, only those above 0. */
export function needsAttention(d: {
  tickets: Dated[];
  members: Array<{ userId: string; createdAt?: string }>;
  assets: Dated[];
  onboarding: Dated[];
  unread: number;
  periodDays: number | null;
  now?: number;
}): Attention[] {
  const now = d.now ?? Date.now();
  const assigned = new Set(d.assets.map((a) => a.assignedToId).filter(Boolean));
  const critical = d.tickets.filter(
    (t) => ["urgent", "high"].includes(String(t.priority)) && t.status !== "solved" && now - Date.parse(t.createdAt ?? "") > DAY_MS,
  ).length;
  const waiting = d.members.filter((m) => inPeriod(m.createdAt, d.periodDays, now) && !assigned.has(m.userId)).length;
  const notStarted = d.onboarding.filter((o) => o.status === "pending").length;
  const repairing = d.assets.filter((a) => a.status === "maintenance").length;
  const rows: Array<[number, string, string, string, Record<string, string>?]> = [
    [critical, `${critical} ${plural(critical, "critical ticket")} overdue`, "Response due > 24 hrs", "tickets"],
    [waiting, `${waiting} ${plural(waiting, "user")} awaiting asset assignment`, "Joined recently", "assets"],
    [notStarted, `${notStarted} ${plural(notStarted, "onboarding")} not started`, "Awaiting provisioning", "hrms", { hrmsTab: "onboarding" }],
    [repairing, `${repairing} ${plural(repairing, "asset")} under maintenance`, "Currently unavailable", "assets"],
    [d.unread, `${d.unread} unread ${plural(d.unread, "notification")}`, "In your inbox", "inbox"],
  ];
  return rows.filter(([n]) => n > 0).map(([, text, sub, view, params]) => (params ? { text, sub, view, params } : { text, sub, view }));
}

/** The confirmation of "Delete ended". */
export const deleteEndedQuestion = (n: number) => `Delete ${n} ended ${plural(n, "meeting")}? This cannot be undone.`;
