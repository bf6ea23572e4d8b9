// Relations rules: the tabs a user has and the cases in each, filters (anonymity included), the
// expected resolution and overdue rule, activity lines, cards and reports. An anonymous case shows,
// searches and reports no reporter: "Anonymous" wherever a name would be, whatever the reply carried.
import { addDays, dayOf, daysBetween } from "@/api/timezone";
import { fullName } from "@/hr/kit/records";

export interface Person {
  id: string;
  firstName: string;
  lastName: string;
  workEmail?: string | null;
  department?: { id: string; name: string } | null;
}
export interface CaseComment {
  id: string;
  author: Person | null;
  body: string;
  visibility: "internal" | "shared";
  createdAt: string;
}
export interface HrCase {
  id: string;
  caseRef: string;
  type: string;
  subject: string;
  description: string;
  priority: string;
  isAnonymous: boolean;
  employee: Person | null;
  reporter?: Person | null;
  assigneeEmployeeId: string | null;
  status: string;
  resolution: { outcome: string; summary: string | null; resolvedAt: string } | null;
  comments: CaseComment[];
  createdAt: string;
  updatedAt?: string;
  _count?: { comments: number };
}

export const STATUS_LABEL: Record<string, string> = {
  open: "Open",
  under_investigation: "Under Investigation",
  action_required: "In Progress",
  resolved: "Resolved",
  closed: "Closed",
};
export const CASE_STATUSES = Object.keys(STATUS_LABEL);
export const statusLabel = (c: Pick<HrCase, "status" | "resolution">) =>
  c.status === "resolved" && c.resolution?.outcome === "dismissed" ? "Dismissed" : (STATUS_LABEL[c.status] ?? c.status);
export const typeLabel = (t: string) => t.replace(/_/g, " ");
export const OUTCOMES: Array<[string, string]> = [
  ["upheld", "Upheld"],
  ["dismissed", "Dismissed"],
  ["settled", "Settled"],
  ["warning_issued", "Warning issued"],
];
export const outcomeLabel = (o: string) => OUTCOMES.find(([v]) => v === o)?.[1] ?? typeLabel(o);

/** "Anonymous" for an anonymous case, even when the service sent a reporter; else the reporter's name. */
export const raisedBy = (c: Pick<HrCase, "isAnonymous" | "reporter">) => (c.isAnonymous ? "Anonymous" : c.reporter ? fullName(c.reporter) : "—");
/** The reporter's work e-mail, never for an anonymous case. */
export const reporterEmail = (c: Pick<HrCase, "isAnonymous" | "reporter">) => (c.isAnonymous ? null : (c.reporter?.workEmail ?? null));
export const regarding = (c: Pick<HrCase, "employee">) => (c.employee ? fullName(c.employee) : "—");
export const department = (c: Pick<HrCase, "employee">) => c.employee?.department?.name ?? "—";
/** A comment's author: an anonymous case's filer stays "Anonymous"; HR's replies keep their names. */
export const commentAuthor = (m: CaseComment) => (m.author ? fullName(m.author) : "Anonymous");

export type CaseTab = "all" | "mine" | "assigned" | "raised" | "reports";
export const tabsFor = (manager: boolean): Array<[CaseTab, string]> =>
  manager
    ? [
        ["all", "All Cases"],
        ["mine", "My Cases"],
        ["assigned", "Assigned to Me"],
        ["raised", "My Raised Cases"],
        ["reports", "Reports"],
      ]
    : [
        ["mine", "My Cases"],
        ["raised", "My Raised Cases"],
        ["reports", "Reports"],
      ];

/**
 * The cases of a tab. "My Cases": about the user or reported by the user; "My Raised Cases": reported
 * by the user, or anonymous cases about the user (the service sends an anonymous filer his own case's
 * subject, to nobody else).
 */
export function tabCases(cases: readonly HrCase[], tab: CaseTab, self: string | null): HrCase[] {
  const mine = (p: Person | null | undefined) => !!self && p?.id === self;
  switch (tab) {
    case "mine":
      return cases.filter((c) => mine(c.employee) || (!c.isAnonymous && mine(c.reporter)));
    case "assigned":
      return cases.filter((c) => !!self && c.assigneeEmployeeId === self);
    case "raised":
      return cases.filter((c) => (!c.isAnonymous && mine(c.reporter)) || (c.isAnonymous && mine(c.employee)));
    default:
      return [...cases];
  }
}

export interface CaseFilter {
  search: string;
  type: string;
  status: string;
  priority: string;
  department: string;
  range: "" | "7" | "30" | "90";
  anonymity: "" | "anonymous" | "named";
}
export const NO_CASE_FILTER: CaseFilter = { search: "", type: "", status: "", priority: "", department: "", range: "", anonymity: "" };

export function filterCases(cases: readonly HrCase[], f: CaseFilter, today: string, zone: string | null): HrCase[] {
  const q = f.search.trim().toLowerCase();
  const since = f.range ? addDays(today, -Number(f.range)) : null;
  return cases
    .filter(
      (c) =>
        (!f.type || c.type === f.type) &&
        (!f.status || c.status === f.status) &&
        (!f.priority || c.priority === f.priority) &&
        (!f.department || department(c) === f.department) &&
        (f.anonymity !== "anonymous" || c.isAnonymous) &&
        (f.anonymity !== "named" || !c.isAnonymous) &&
        (!since || (dayOf(c.createdAt, zone) ?? "") >= since) &&
        // The haystack holds the names shown: an anonymous case's reporter is "Anonymous".
        (!q || [c.caseRef, c.subject, c.description, raisedBy(c), regarding(c)].some((s) => s.toLowerCase().includes(q))),
    )
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
}

const DAY_MS = 86_400_000;
const settled = (c: Pick<HrCase, "status">) => c.status === "resolved" || c.status === "closed";

/** Creation + 14 days, with "({n} days left)" or "({n} days overdue)" while the case is open. */
export function expectedResolution(c: Pick<HrCase, "createdAt" | "status">, now: Date): { at: Date; note: string | null } {
  const at = new Date(new Date(c.createdAt).getTime() + 14 * DAY_MS);
  if (settled(c)) return { at, note: null };
  const left = Math.ceil((at.getTime() - now.getTime()) / DAY_MS);
  return { at, note: left >= 0 ? `(${left} days left)` : `(${-left} days overdue)` };
}

/** Neither resolved nor closed and older than 14 days. */
export const isOverdue = (c: Pick<HrCase, "createdAt" | "status">, now: Date) => !settled(c) && now.getTime() - new Date(c.createdAt).getTime() > 14 * DAY_MS;

export function caseCards(cases: readonly HrCase[], now: Date, today: string, zone: string | null) {
  const monthStart = `${today.slice(0, 7)}-01`;
  const n = cases.length;
  const resolved = cases.filter(settled).length;
  return {
    total: n,
    thisMonth: cases.filter((c) => (dayOf(c.createdAt, zone) ?? "") >= monthStart).length,
    open: cases.filter((c) => c.status === "open").length,
    investigating: cases.filter((c) => c.status === "under_investigation" || c.status === "action_required").length,
    resolved,
    resolvedPercent: n ? Math.round((resolved / n) * 100) : 0,
    overdue: cases.filter((c) => isOverdue(c, now)).length,
  };
}

/** The panel's "Activity": raised, each comment, the current status with its outcome; newest first. */
export function caseActivity(c: HrCase): Array<{ text: string; at: string }> {
  const out = [{ text: `Case ${c.caseRef} raised`, at: c.createdAt }];
  for (const m of c.comments) out.push({ text: `${commentAuthor(m)} commented (${m.visibility === "internal" ? "HR only" : "shared"})`, at: m.createdAt });
  if (c.status !== "open") {
    const outcome = c.resolution ? ` · outcome: ${outcomeLabel(c.resolution.outcome).toLowerCase()}` : "";
    out.push({ text: `Marked ${statusLabel(c).toLowerCase()}${outcome}`, at: c.resolution?.resolvedAt ?? c.updatedAt ?? c.createdAt });
  }
  return out.sort((a, b) => b.at.localeCompare(a.at));
}

/** "Recent Activity" of the reports: the five latest raisings and status marks. */
export function recentActivity(cases: readonly HrCase[], assigneeName: (id: string | null) => string | null): Array<{ text: string; at: string }> {
  const out: Array<{ text: string; at: string }> = [];
  for (const c of cases) {
    out.push({ text: `${raisedBy(c)} raised case ${c.caseRef}`, at: c.createdAt });
    if (c.status !== "open")
      out.push({ text: `${assigneeName(c.assigneeEmployeeId) ?? "HR"} marked ${c.caseRef} ${statusLabel(c).toLowerCase()}`, at: c.updatedAt ?? c.createdAt });
  }
  return out.sort((a, b) => b.at.localeCompare(a.at)).slice(0, 5);
}

export const daysOld = (c: Pick<HrCase, "createdAt">, today: string, zone: string | null) => daysBetween(dayOf(c.createdAt, zone) ?? today, today);
