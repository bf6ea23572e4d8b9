// Bug workflow rules of the QA module: who may move a bug where, the open set, ranks and sorts.

export interface Transition {
  from: string;
  to: string;
  roles: string[];
  actors: Array<"reporter" | "assignee">;
}
export interface Workflow {
  statuses: Array<{ key: string; label: string }>;
  transitions: Transition[];
}
export interface BugLike {
  status: string;
  priority?: string | null;
  severity?: string | null;
  title: string;
  reporterId?: string | null;
  assigneeId?: string | null;
  createdAt?: string | null;
  updatedAt?: string | null;
  resolvedAt?: string | null;
  closedAt?: string | null;
}

export const BUG_STATUSES: ReadonlyArray<[string, string]> = [
  ["new", "New"],
  ["triaged", "Triaged"],
  ["assigned", "Assigned"],
  ["in_progress", "In Progress"],
  ["fix_ready", "Fix Ready"],
  ["ready_for_testing", "Ready for Testing"],
  ["testing", "Testing"],
  ["reopened", "Reopened"],
  ["blocked", "Blocked"],
  ["verified", "Verified"],
  ["resolved", "Resolved"],
  ["closed", "Closed"],
  ["duplicate", "Duplicate"],
  ["wont_fix", "Won't Fix"],
  ["cannot_reproduce", "Cannot Reproduce"],
];
const OPEN = new Set(BUG_STATUSES.slice(0, 9).map(([k]) => k));
export const isOpen = (status: string) => OPEN.has(status);
export const bugStatusLabel = (s: string) => BUG_STATUSES.find(([k]) => k === s)?.[1] ?? s.replace(/_/g, " ");

/** Statuses the caller may move the bug to. External capabilities get none. */
export function allowedNext(bug: BugLike, workflow: Workflow | null | undefined, capability: string | null | undefined, me: string): string[] {
  if (!workflow || !capability || capability.startsWith("EXTERNAL_")) return [];
  const out: string[] = [];
  for (const t of workflow.transitions) {
    if (t.from !== bug.status) continue;
    const ok =
      t.roles.includes(capability) ||
      (t.actors.includes("reporter") && !!bug.reporterId && bug.reporterId === me) ||
      (t.actors.includes("assignee") && !!bug.assigneeId && bug.assigneeId === me);
    if (ok && !out.includes(t.to)) out.push(t.to);
  }
  return out;
}

const PRIORITY_RANK: Record<string, number> = { urgent: 0, high: 1, medium: 2, low: 3 };
const SEVERITY_RANK: Record<string, number> = { blocker: 0, critical: 1, major: 2, minor: 3, trivial: 4 };
export const priorityRank = (p: string | null | undefined) => PRIORITY_RANK[p ?? ""] ?? 9;
export const severityRank = (s: string | null | undefined) => SEVERITY_RANK[s ?? ""] ?? 9;

export type BugSort = "Priority" | "Severity" | "Created On" | "Updated On" | "Title";
const time = (s: string | null | undefined) => (s ? new Date(s).getTime() : -Infinity);

export function sortBugs<T extends BugLike>(bugs: readonly T[], by: BugSort): T[] {
  const cmp: Record<BugSort, (a: T, b: T) => number> = {
    Priority: (a, b) => priorityRank(a.priority) - priorityRank(b.priority),
    Severity: (a, b) => severityRank(a.severity) - severityRank(b.severity),
    "Created On": (a, b) => time(b.createdAt) - time(a.createdAt),
    "Updated On": (a, b) => time(b.updatedAt) - time(a.updatedAt),
    Title: (a, b) => a.title.localeCompare(b.title),
  };
  return [...bugs].sort(cmp[by]);
}

/** "Resolved (Last 30 days)": not open and resolved, closed or updated within 30 days. */
export function resolvedRecently(b: BugLike, now: Date): boolean {
  if (isOpen(b.status)) return false;
  const since = now.getTime() - 30 * 86_400_000;
  return [b.resolvedAt, b.closedAt, b.updatedAt].some((d) => time(d) >= since);
}
