// My Bugs: filtering, the stat cards' status sets, board columns and the rights a module status gives.
import { BUG_STATUSES, isOpen, type BugLike } from "./workflow";

export interface Access {
  enabled: boolean;
  capability: string | null;
  external: boolean;
  permissions: string[];
}
export const NO_ACCESS: Access = { enabled: false, capability: null, external: false, permissions: [] };

export interface Rights {
  edit: boolean;
  assign: boolean;
  delete: boolean;
  changeStatus: boolean;
  manageVisibility: boolean;
  comment: boolean;
  ai: boolean;
}
/** Everything but commenting and attaching is closed to external users. */
export function rightsOf(a: Access | null | undefined): Rights {
  const p = new Set(a?.permissions ?? []);
  const internal = !!a && !a.external;
  const edit = internal && p.has("qa.edit");
  return {
    edit,
    assign: internal && p.has("qa.assign"),
    delete: internal && p.has("qa.delete"),
    changeStatus: internal && p.has("qa.change_status"),
    manageVisibility: internal && p.has("qa.manage_visibility"),
    comment: p.has("qa.create") || edit,
    ai: internal && p.has("qa.ai_use"),
  };
}

export interface ListBug extends BugLike {
  id: string;
  bugKey: string;
  projectId: string;
  projectName?: string | null;
}
export interface BugFilters {
  search: string;
  projectId: string;
  statuses: string[];
  assignee: string;
  priority: string;
}
export const NO_FILTERS: BugFilters = { search: "", projectId: "", statuses: [], assignee: "", priority: "" };

/** `assignee` is a user id ("me" is resolved by the caller). */
export function filterBugs<T extends ListBug>(bugs: readonly T[], f: BugFilters): T[] {
  const q = f.search.trim().toLowerCase();
  return bugs.filter(
    (b) =>
      (!q || `${b.bugKey} ${b.title} ${b.projectName ?? ""}`.toLowerCase().includes(q)) &&
      (!f.projectId || b.projectId === f.projectId) &&
      (!f.statuses.length || f.statuses.includes(b.status)) &&
      (!f.assignee || b.assigneeId === f.assignee) &&
      (!f.priority || b.priority === f.priority),
  );
}

export type StatCard = "Open Bugs" | "In Progress" | "Blocked" | "Resolved (Last 30 days)";
export const OPEN_KEYS = BUG_STATUSES.slice(0, 9).map(([k]) => k);
/** The statuses a stat card filters by. */
export const STAT_STATUSES: Record<StatCard, string[]> = {
  "Open Bugs": OPEN_KEYS,
  "In Progress": ["in_progress"],
  Blocked: ["blocked"],
  "Resolved (Last 30 days)": BUG_STATUSES.slice(9).map(([k]) => k),
};

export function statusFilterLabel(statuses: readonly string[]): string {
  if (!statuses.length) return "Status All";
  return "Status " + statuses.map((s) => BUG_STATUSES.find(([k]) => k === s)?.[1] ?? s.replace(/_/g, " ")).join(", ");
}

/** Board columns in status order; statuses outside the known list come last. */
export function boardColumns<T extends BugLike>(bugs: readonly T[]): Array<{ status: string; bugs: T[] }> {
  const known = BUG_STATUSES.map(([k]) => k);
  const extra = [...new Set(bugs.map((b) => b.status).filter((s) => !known.includes(s)))];
  return [...known, ...extra].map((status) => ({ status, bugs: bugs.filter((b) => b.status === status) }));
}

export const splitOpen = <T extends BugLike>(bugs: readonly T[]) => ({
  open: bugs.filter((b) => isOpen(b.status)),
  closed: bugs.filter((b) => !isOpen(b.status)),
});

/** "today" or "{n}d ago" for the side panel. */
export function daysAgo(iso: string | null | undefined, now: Date): string {
  if (!iso) return "—";
  const n = Math.floor((now.getTime() - new Date(iso).getTime()) / 86_400_000);
  return n <= 0 ? "today" : `${n}d ago`;
}

export const bugLink = (projectId: string, bugKey: string) => `corvanta://project/${projectId}/qa/${bugKey}`;

/** An activity line: the action, and for a field change "field: old → new" with "—" for empties. */
export function activityLine(a: { action: string; field?: string | null; oldValue?: string | null; newValue?: string | null }): string {
  const action = a.action.replace(/[._]/g, " ");
  if (!a.field) return action;
  return `${action} ${a.field}: ${a.oldValue || "—"} → ${a.newValue || "—"}`;
}
