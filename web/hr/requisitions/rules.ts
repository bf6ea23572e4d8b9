// The requisition page's rules: the reference, which actions a status offers to whom (one table for
// the row menu and the detail panel), the quarter trends of the cards, the filters, the three insight
// panels, the salary band and the approval step states.
import { dayOf, quarterBounds } from "@/api/timezone";
import { quarterTrend } from "@/hr/kit/change";
import { reference } from "@/hr/kit/records";

export type RequisitionStatus = "draft" | "submitted" | "approved" | "open" | "on_hold" | "rejected" | "closed" | "cancelled";

export interface Requisition {
  id: string;
  title: string;
  description?: string | null;
  reason?: string | null;
  status: RequisitionStatus | string;
  departmentId?: string | null;
  department?: { name: string } | null;
  designation?: { title: string } | null;
  locationId?: string | null;
  location?: { name: string } | null;
  grade?: { name: string } | null;
  hiringManagerEmployeeId?: string | null;
  hiringManager?: { firstName: string; lastName: string; avatarFileId?: string | null; designation?: { title: string } | null } | null;
  headcount: number;
  filledCount: number;
  employmentType: string;
  salaryBandMin?: number | null;
  salaryBandMax?: number | null;
  currency?: string | null;
  targetStartDate?: string | null;
  jobOpeningId?: string | null;
  workforcePosition?: { title: string } | null;
  approvedAt?: string | null;
  rejectionReason?: string | null;
  createdAt: string;
  updatedAt: string;
}

export interface ApprovalInstance {
  id: string;
  entityType: string;
  entityId: string;
  status: string;
  currentStep: number;
  createdAt: string;
  decidedAt?: string | null;
  workflow?: { name: string; steps: Array<{ id: string; label: string; approverKind: string; approverRef?: string | null }> } | null;
  requesterEmployee?: { firstName: string; lastName: string } | null;
  actions: Array<{ id: string; stepOrder: number; decision: "approve" | "reject" | string; note?: string | null; actorId?: string | null; createdAt: string }>;
}

export const STATUSES: RequisitionStatus[] = ["draft", "submitted", "approved", "open", "on_hold", "rejected", "closed", "cancelled"];
export const LIVE = new Set(["draft", "submitted", "approved", "open", "on_hold"]);
export const EMPLOYMENT_TYPES: Array<[string, string]> = [
  ["full_time", "Full Time"],
  ["part_time", "Part Time"],
  ["contract", "Contract"],
  ["intern", "Intern"],
];

export const requisitionRef = (r: Pick<Requisition, "id" | "createdAt">, thisYear: number) => reference("REQ", r.id, r.createdAt, thisYear);
export const statusLabel = (s: string) => s.replace(/_/g, " ").replace(/\b\w/g, (c) => c.toUpperCase());
export const employmentLabel = (t: string) => EMPLOYMENT_TYPES.find(([k]) => k === t)?.[1] ?? t.replace(/_/g, " ");
export const managerName = (r: Pick<Requisition, "hiringManager">) =>
  r.hiringManager ? `${r.hiringManager.firstName} ${r.hiringManager.lastName}`.trim() : "";

export type ActionKey = "submit" | "approve" | "reject" | "post" | "hold" | "resume" | "close" | "cancel";
export interface RequisitionAction {
  key: ActionKey;
  menu: string;
  panel: string;
  /** A question asked first; declining does nothing. */
  confirm?: string;
  /** A note asked first (dismissing does nothing). */
  prompt?: string;
}

const A = (key: ActionKey, from: string[], permission: string | null, menu: string, panel = menu, more: Partial<RequisitionAction> = {}) => ({
  key,
  from,
  permission,
  action: { key, menu, panel, ...more },
});
const TABLE = [
  A("submit", ["draft"], "hrms.requisition.create", "Submit for approval", "Submit"),
  A("approve", ["submitted"], "hrms.requisition.approve", "Approve"),
  A("reject", ["submitted"], "hrms.requisition.approve", "Reject", "Reject", { prompt: "Rejection reason (optional):" }),
  A("post", ["approved"], null, "Post opening"),
  A("hold", ["approved", "open"], "hrms.requisition.manage", "Put on hold", "Put on Hold"),
  A("resume", ["on_hold"], "hrms.requisition.manage", "Resume"),
  A("close", ["open", "approved", "on_hold"], "hrms.requisition.manage", "Close", "Close", { confirm: "Close this requisition?" }),
  A("cancel", ["draft", "submitted"], "hrms.requisition.manage", "Cancel requisition", "Cancel Requisition", { confirm: "Cancel this requisition?" }),
];

/** The actions a requisition offers to a viewer holding the permissions `can` answers for. */
export function requisitionActions(r: Pick<Requisition, "status" | "jobOpeningId">, can: (permission: string) => boolean): RequisitionAction[] {
  return TABLE.filter((t) => t.from.includes(r.status) && (t.permission === null || can(t.permission)) && !(t.key === "post" && r.jobOpeningId)).map(
    (t) => t.action,
  );
}

export { rejectWithNote } from "@/hr/kit/review";

export type CardKey = "total" | "pending" | "open" | "hold" | "closed";
export const CARDS: Array<{ key: CardKey; title: string; match: (s: string) => boolean }> = [
  { key: "total", title: "Total Requisitions", match: () => true },
  { key: "pending", title: "Pending Approval", match: (s) => s === "submitted" },
  { key: "open", title: "Open Positions", match: (s) => s === "open" || s === "approved" },
  { key: "hold", title: "On Hold", match: (s) => s === "on_hold" },
  { key: "closed", title: "Closed", match: (s) => s === "closed" },
];

/** Each card's count and quarter trend (total over creation dates, the others over their last update). */
export function cardFigures(list: readonly Requisition[], today: string, zone: string | null) {
  return CARDS.map((c) => {
    const mine = list.filter((r) => c.match(r.status));
    return {
      ...c,
      count: mine.length,
      trend: quarterTrend(
        mine.map((r) => (c.key === "total" ? r.createdAt : r.updatedAt)),
        today,
        zone,
      ),
    };
  });
}

export type DateFilter = "" | "overdue" | "next30" | "next90" | "quarter";

/** The target-date filter; a requisition without a target date fails every one of them. */
export function passesDate(r: Pick<Requisition, "targetStartDate">, f: DateFilter, now: Date, zone: string | null): boolean {
  if (!f) return true;
  if (!r.targetStartDate) return false;
  const t = new Date(r.targetStartDate.length === 10 ? `${r.targetStartDate}T00:00:00` : r.targetStartDate).getTime();
  const n = now.getTime();
  const DAY = 86_400_000;
  switch (f) {
    case "overdue":
      return t < n;
    case "next30":
      return t >= n && t <= n + 30 * DAY;
    case "next90":
      return t >= n && t <= n + 90 * DAY;
    case "quarter": {
      const today = dayOf(now, zone)!;
      const q = quarterBounds(today);
      const d = r.targetStartDate.slice(0, 10);
      return d >= q.first && d <= q.last;
    }
  }
}

export interface Filters {
  search: string;
  departmentId: string;
  status: string;
  locationId: string;
  date: DateFilter;
  employmentType: string;
}

export const NO_FILTERS: Filters = { search: "", departmentId: "", status: "", locationId: "", date: "", employmentType: "" };

export function filterRequisitions(list: readonly Requisition[], f: Filters, now: Date, zone: string | null, thisYear: number): Requisition[] {
  const q = f.search.trim().toLowerCase();
  return list
    .filter(
      (r) =>
        (!q || [requisitionRef(r, thisYear), r.title, r.department?.name, r.location?.name, managerName(r)].some((v) => !!v && v.toLowerCase().includes(q))) &&
        (!f.departmentId || r.departmentId === f.departmentId) &&
        (!f.status || r.status === f.status) &&
        (!f.locationId || r.locationId === f.locationId) &&
        (!f.employmentType || r.employmentType === f.employmentType) &&
        passesDate(r, f.date, now, zone),
    )
    .sort((a, b) => b.createdAt.localeCompare(a.createdAt));
}

const openOf = (r: Pick<Requisition, "headcount" | "filledCount">) => Math.max(0, r.headcount - r.filledCount);

/** Open roles per department over live requisitions: zeros dropped, largest first, top five and "Other". */
export function openingsByDepartment(list: readonly Requisition[]): { total: number; rows: Array<{ name: string; count: number; share: number }> } {
  const sums = new Map<string, number>();
  for (const r of list) if (LIVE.has(r.status)) sums.set(r.department?.name ?? "Unassigned", (sums.get(r.department?.name ?? "Unassigned") ?? 0) + openOf(r));
  const sorted = [...sums].filter(([, n]) => n > 0).sort((a, b) => b[1] - a[1]);
  const total = sorted.reduce((s, [, n]) => s + n, 0);
  const rest = sorted.slice(5).reduce((s, [, n]) => s + n, 0);
  const rows = [...sorted.slice(0, 5), ...(rest ? ([["Other", rest]] as Array<[string, number]>) : [])];
  return { total, rows: rows.map(([name, count]) => ({ name, count, share: total ? Math.round((count / total) * 100) : 0 })) };
}

/** Filled and open positions over live requisitions, with the filled percentage. */
export function hiringProgress(list: readonly Requisition[]): { filled: number; open: number; pct: number } | null {
  const live = list.filter((r) => LIVE.has(r.status));
  const filled = live.reduce((s, r) => s + r.filledCount, 0);
  const open = live.reduce((s, r) => s + openOf(r), 0);
  if (filled + open === 0) return null;
  return { filled, open, pct: Math.round((filled / (filled + open)) * 100) };
}

export interface ActivityRow {
  at: string;
  action: string;
  details: string;
  by: string;
}

const BY_STATUS: Record<string, string> = {
  rejected: "Requisition Rejected",
  closed: "Requisition Closed",
  cancelled: "Requisition Cancelled",
  on_hold: "Put on Hold",
};
const DECISION: Record<string, string> = { approve: "Approval Step Approved", reject: "Approval Step Rejected" };

/** The six newest events of the requisitions and, when given, of their approval requests. */
export function recentActivity(
  list: readonly Requisition[],
  instances: readonly ApprovalInstance[] | null,
  nameOfUser: (userId: string) => string,
): ActivityRow[] {
  const rows: ActivityRow[] = [];
  const byId = new Map(list.map((r) => [r.id, r]));
  for (const r of list) {
    const by = managerName(r) || "—";
    rows.push({ at: r.createdAt, action: "Requisition Created", details: r.title, by });
    if (r.approvedAt) rows.push({ at: r.approvedAt, action: "Requisition Approved", details: r.title, by });
    if (BY_STATUS[r.status]) rows.push({ at: r.updatedAt, action: BY_STATUS[r.status], details: r.title, by });
    if (r.jobOpeningId) rows.push({ at: r.updatedAt, action: "Posted to Job Openings", details: r.title, by });
  }
  for (const i of instances ?? []) {
    const details = byId.get(i.entityId)?.title ?? i.workflow?.name ?? "";
    const requester = i.requesterEmployee ? `${i.requesterEmployee.firstName} ${i.requesterEmployee.lastName}`.trim() : "—";
    rows.push({ at: i.createdAt, action: "Submitted for Approval", details, by: requester });
    for (const a of i.actions)
      rows.push({ at: a.createdAt, action: DECISION[a.decision] ?? "Approval Step Updated", details, by: (a.actorId && nameOfUser(a.actorId)) || "—" });
  }
  return rows.sort((a, b) => b.at.localeCompare(a.at)).slice(0, 6);
}

/** The currency's symbol as en-IN writes it; the code itself when that fails. */
export function currencySymbol(code: string): string {
  try {
    return new Intl.NumberFormat("en-IN", { style: "currency", currency: code }).formatToParts(0).find((p) => p.type === "currency")?.value ?? code;
  } catch {
    return code;
  }
}

export function salaryBand(r: Pick<Requisition, "salaryBandMin" | "salaryBandMax" | "currency">): string {
  const sym = currencySymbol(r.currency || "INR");
  const f = (n: number) => n.toLocaleString("en-IN");
  const lo = r.salaryBandMin ?? null;
  const hi = r.salaryBandMax ?? null;
  if (lo !== null && hi !== null) return `${sym} ${f(lo)} – ${f(hi)}`;
  if (lo !== null || hi !== null) return `${sym} ${f((lo ?? hi)!)}+`;
  return "—";
}

export function headcountProgress(r: Pick<Requisition, "headcount" | "filledCount">): { text: string; pct: number } {
  return { text: `${r.filledCount}/${r.headcount} filled`, pct: r.headcount > 0 ? Math.min(100, Math.round((r.filledCount / r.headcount) * 100)) : 0 };
}

/** Each step's state: its recorded decision, else Awaiting / Done / Queued. */
export function stepStates(i: Pick<ApprovalInstance, "status" | "currentStep" | "actions" | "workflow">): string[] {
  return (i.workflow?.steps ?? []).map((_, n) => {
    const decided = [...i.actions].reverse().find((a) => a.stepOrder === n);
    if (decided) return decided.decision === "approve" ? "approved" : decided.decision === "reject" ? "rejected" : decided.decision;
    if (i.status !== "pending") return "Done";
    if (n === i.currentStep) return "Awaiting";
    return n < i.currentStep ? "Done" : "Queued";
  });
}

export const approverText = (s: { approverKind: string; approverRef?: string | null }) =>
  (s.approverKind === "manager" ? "Requester's manager" : s.approverKind) + (s.approverRef ? ` · ${s.approverRef}` : "");

export const CSV_HEADER = ["Requisition", "Title", "Department", "Location", "Type", "Headcount", "Filled", "Target Start", "Status"];

export function csvRows(list: readonly Requisition[], thisYear: number): string[][] {
  return list.map((r) => [
    requisitionRef(r, thisYear),
    r.title,
    r.department?.name ?? "",
    r.location?.name ?? "",
    employmentLabel(r.employmentType),
    String(r.headcount),
    String(r.filledCount),
    r.targetStartDate ?? "",
    statusLabel(r.status),
  ]);
}

export interface RequisitionDraft {
  title: string;
  departmentId: string;
  designationId: string;
  locationId: string;
  hiringManagerEmployeeId: string;
  headcount: string;
  employmentType: string;
  salaryBandMin: string;
  salaryBandMax: string;
  targetStartDate: string;
  reason: string;
}

const numberOr = <T>(text: string, fallback: T): number | T => (text.trim() !== "" && Number.isFinite(Number(text)) ? Number(text) : fallback);

/** "Create draft"'s body: ids or null, the headcount or 1, band numbers or null, the reason only when given. */
export function requisitionBody(d: RequisitionDraft): Record<string, unknown> {
  const headcount = numberOr(d.headcount, 1);
  return {
    title: d.title.trim(),
    departmentId: d.departmentId || null,
    designationId: d.designationId || null,
    locationId: d.locationId || null,
    hiringManagerEmployeeId: d.hiringManagerEmployeeId || null,
    headcount: headcount >= 1 ? headcount : 1,
    employmentType: d.employmentType,
    salaryBandMin: numberOr(d.salaryBandMin, null),
    salaryBandMax: numberOr(d.salaryBandMax, null),
    ...(d.reason.trim() ? { reason: d.reason.trim() } : {}),
    targetStartDate: d.targetStartDate || null,
  };
}
