// Development rules: feedback ages, kinds and filters (an anonymous item shows, filters and searches
// no author, whatever the reply carried), recognition always named, the 1:1 list's tabs, times and
// links, what "Join Meeting" opens, and the page's cards. Times read in the organisation's zone.
import { addDays, calendarParts, dayIn, wallClockInstant } from "@/api/timezone";
import { fullName } from "@/hr/kit/records";

export interface Person {
  id: string;
  firstName: string;
  lastName: string;
  designation?: { title: string } | null;
}
export interface Feedback {
  id: string;
  employee: Person | null;
  author?: Person | null;
  authorEmployeeId?: string | null;
  kind: "praise" | "constructive" | "request";
  visibility: "public" | "manager" | "private";
  isAnonymous: boolean;
  message: string;
  createdAt: string;
}
export interface OneOnOne {
  id: string;
  employeeId: string;
  employee: Person | null;
  managerEmployeeId: string;
  manager: Person | null;
  scheduledAt: string;
  durationMinutes: number;
  recurrence: string;
  meetingId: string | null;
  meetingLink: string | null;
  status: "scheduled" | "completed" | "cancelled";
  summary: string | null;
  agendaItems: Array<{ id: string; text: string; isDone: boolean }>;
  actionItems: Array<{
    id: string;
    text: string;
    assignee: Person | null;
    assigneeEmployeeId: string | null;
    dueDate: string | null;
    status: string;
    externalTodoId: string | null;
  }>;
  notes: Array<{ id: string; text: string; visibility: "shared" | "private"; author: { firstName: string } | null }>;
}

export const KIND_LABEL = { praise: "Recognition", constructive: "Constructive", request: "Request" } as const;
export const VISIBILITY_LABEL = { public: "Public", manager: "Managers only", private: "Private to recipient" } as const;
export const VISIBILITY_CHOICES = [
  ["public", "Public (visible to everyone)"],
  ["manager", "Managers only"],
  ["private", "Private to recipient"],
] as const;

const pad = (n: number) => String(n).padStart(2, "0");
const MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];
/** "17 Dec 2026" in the zone. */
export function dayMonthYear(at: Date, zone: string | null): string {
  const p = calendarParts(at, zone);
  return `${pad(p.day)} ${MONTHS[p.month - 1]} ${p.year}`;
}

/** "just now", "{n}m ago", "{n}h ago", "{n}d ago", "{n}w ago" under five weeks, else the date. */
export function feedbackAge(createdAt: string, now: Date, zone: string | null): string {
  const at = new Date(createdAt);
  const s = Math.max(0, (now.getTime() - at.getTime()) / 1000);
  if (s < 60) return "just now";
  if (s < 3600) return `${Math.floor(s / 60)}m ago`;
  if (s < 86_400) return `${Math.floor(s / 3600)}h ago`;
  if (s < 7 * 86_400) return `${Math.floor(s / 86_400)}d ago`;
  if (s < 35 * 86_400) return `${Math.floor(s / (7 * 86_400))}w ago`;
  return dayMonthYear(at, zone);
}

/** The author as shown: an anonymous item names nobody, even when the reply carried a name. */
export const authorName = (f: Feedback) => (f.isAnonymous ? "Anonymous" : f.author ? fullName(f.author) : "—");

export interface FeedbackForm {
  employeeId: string;
  kind: Feedback["kind"];
  visibility: Feedback["visibility"];
  anonymous: boolean;
  message: string;
}
export const mayBeAnonymous = (kind: Feedback["kind"]) => kind === "constructive" || kind === "request";

export function feedbackBody(f: FeedbackForm): { body: Record<string, unknown> } | { error: string } {
  if (!f.employeeId) return { error: "Choose who the feedback is for." };
  const message = f.message.trim();
  if (!message) return { error: "Write a message." };
  // Recognition is always named, even when the box was ticked for an earlier kind.
  return { body: { employeeId: f.employeeId, kind: f.kind, visibility: f.visibility, isAnonymous: mayBeAnonymous(f.kind) && f.anonymous, message } };
}

export const FEEDBACK_TABS = [
  ["All Feedback", null],
  ["Recognition", "praise"],
  ["Constructive", "constructive"],
  ["Requests", "request"],
] as const;
export type FeedbackTab = (typeof FEEDBACK_TABS)[number][0];

/** Each item's searchable text, made once for a list: names (no author when anonymous) and the message. */
export function feedbackIndex(list: readonly Feedback[]): string[] {
  return list.map((f) => `${f.isAnonymous ? "" : f.author ? fullName(f.author) : ""}\n${f.employee ? fullName(f.employee) : ""}\n${f.message}`.toLowerCase());
}

export function filterFeedback(list: readonly Feedback[], index: readonly string[], tab: FeedbackTab, visibility: string, search: string): Feedback[] {
  const kind = FEEDBACK_TABS.find(([t]) => t === tab)?.[1] ?? null;
  const q = search.trim().toLowerCase();
  const out: Feedback[] = [];
  for (let i = 0; i < list.length; i++) {
    const f = list[i]!;
    if ((!kind || f.kind === kind) && (!visibility || f.visibility === visibility) && (!q || index[i]!.includes(q))) out.push(f);
  }
  return out;
}

// 1:1s.

/** "Today, 14:30", "Tomorrow, …", "Yesterday, …" or "17 Dec 2026, 14:30", on the organisation's day. */
export function oneOnOneTime(scheduledAt: string, now: Date, zone: string | null): string {
  const at = new Date(scheduledAt);
  const p = calendarParts(at, zone);
  const clock = `${pad(p.hour)}:${pad(p.minute)}`;
  const day = dayIn(at, zone);
  const today = dayIn(now, zone);
  if (day === today) return `Today, ${clock}`;
  if (day === addDays(today, 1)) return `Tomorrow, ${clock}`;
  if (day === addDays(today, -1)) return `Yesterday, ${clock}`;
  return `${dayMonthYear(at, zone)}, ${clock}`;
}

/** The link without its scheme, cut to 48 characters. */
export const linkText = (url: string) => url.replace(/^[a-z][a-z0-9+.-]*:\/\//i, "").slice(0, 48);

/** What "Join Meeting" opens: the linked meeting, else an http(s) link outside; nothing else. */
export function joinTarget(o: Pick<OneOnOne, "meetingId" | "meetingLink">): { kind: "meeting"; id: string } | { kind: "external"; url: string } | null {
  if (o.meetingId) return { kind: "meeting", id: o.meetingId };
  if (o.meetingLink && /^https?:\/\//i.test(o.meetingLink.trim())) return { kind: "external", url: o.meetingLink.trim() };
  return null;
}

/** The other person of a 1:1: the manager when the user is the report, else the report. */
export const counterpart = (o: OneOnOne, myEmployeeId: string | null) => (myEmployeeId && o.employeeId === myEmployeeId ? o.manager : o.employee);

export const ONE_TABS = ["Upcoming", "Past", "My Meetings", "Team Meetings"] as const;
export type OneTab = (typeof ONE_TABS)[number];

export function oneOnOneList(list: readonly OneOnOne[], tab: OneTab, status: string, search: string, myEmployeeId: string | null): OneOnOne[] {
  const q = search.trim().toLowerCase();
  const inTab = (o: OneOnOne) => {
    switch (tab) {
      case "Upcoming":
        return o.status === "scheduled";
      case "Past":
        return o.status !== "scheduled";
      case "My Meetings":
        return !!myEmployeeId && (o.employeeId === myEmployeeId || o.managerEmployeeId === myEmployeeId);
      case "Team Meetings":
        return !!myEmployeeId && o.managerEmployeeId === myEmployeeId && o.employeeId !== myEmployeeId;
    }
  };
  const names = (o: OneOnOne) => `${o.employee ? fullName(o.employee) : ""}\n${o.manager ? fullName(o.manager) : ""}`.toLowerCase();
  const out = list.filter((o) => inTab(o) && (!status || o.status === status) && (!q || names(o).includes(q)));
  return out.sort((a, b) =>
    tab === "Upcoming" ? a.scheduledAt.localeCompare(b.scheduledAt) : tab === "Past" ? b.scheduledAt.localeCompare(a.scheduledAt) : 0,
  );
}

export const MINUTES = [15, 30, 45, 60, 75, 90, 105, 120];
export const RECURRENCE = [
  ["none", "One-off"],
  ["weekly", "Weekly"],
  ["biweekly", "Every 2 weeks"],
  ["monthly", "Monthly"],
] as const;

export interface ScheduleForm {
  managerEmployeeId: string;
  employeeId: string;
  when: string;
  minutes: number;
  recurrence: string;
}

/** The schedule body: the typed local time as an instant; the manager sent only by a user without a record. */
export function scheduleBody(f: ScheduleForm, hasRecord: boolean, zone: string | null): { body: Record<string, unknown> } | { error: string } {
  if (!hasRecord && !f.managerEmployeeId) return { error: "Choose the manager." };
  if (!f.employeeId) return { error: "Choose the report." };
  const at = wallClockInstant(f.when, zone);
  if (!f.when || Number.isNaN(at.getTime())) return { error: "Choose when." };
  return {
    body: {
      ...(hasRecord ? {} : { managerEmployeeId: f.managerEmployeeId }),
      employeeId: f.employeeId,
      scheduledAt: at.toISOString(),
      durationMinutes: f.minutes,
      recurrence: f.recurrence,
    },
  };
}

/** Everyone but the manager may be the report. */
export const reportChoices = <E extends { id: string }>(employees: readonly E[], managerId: string | null) => employees.filter((e) => e.id !== managerId);

export function developmentCards(ones: readonly OneOnOne[], feedback: readonly Feedback[], myEmployeeId: string | null, now: Date) {
  const monthAgo = now.getTime() - 30 * 86_400_000;
  return {
    upcoming: ones.filter((o) => o.status === "scheduled").length,
    completed30: ones.filter(
      (o) => o.status === "completed" && new Date(o.scheduledAt).getTime() >= monthAgo && new Date(o.scheduledAt).getTime() <= now.getTime(),
    ).length,
    openActions: ones.reduce((n, o) => n + o.actionItems.filter((a) => a.status !== "done").length, 0),
    feedbackGiven: myEmployeeId ? feedback.filter((f) => f.authorEmployeeId === myEmployeeId).length : 0,
  };
}

export const notePlaceholder = (priv: boolean) => `Add notes this 1:1 meeting${priv ? " (only you can see)" : ""}…`;
