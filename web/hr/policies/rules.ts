// The policy rules both pages share: the employee list's sections, labels and banner, days remaining on
// the user's calendar, the signing gate, signature references and file names, the workspace's counts,
// deadlines and CSV exports.
import { addDays, daysBetween, dayIn } from "@/api/timezone";
import { toCsv } from "@/files/csv";
import { firstLine } from "./markup";

export type PolicyStatus = "draft" | "review" | "published" | "archived";
export type Audience = "all" | "department" | "assigned";
export type SignatureMethod = "draw" | "type" | "upload";

export interface PolicyVersion {
  id: string;
  version: number;
  body: string;
  effectiveDate: string | null;
  acknowledgementText: string | null;
  published: boolean;
  createdAt: string;
}

export interface Policy {
  id: string;
  title: string;
  category: string | null;
  audience: Audience;
  departmentId: string | null;
  department?: string | null;
  status: PolicyStatus;
  signatureDueDate: string | null;
  versions: PolicyVersion[];
  createdAt?: string;
}

export interface PolicySignature {
  id: string;
  policyVersionId: string;
  signerName: string;
  signatureMethod: SignatureMethod;
  signedAt: string;
}

export interface PolicyAssignment {
  id: string;
  policy: Pick<Policy, "id" | "title" | "category" | "status" | "versions"> & { audience?: Audience };
  policyId?: string;
  policyVersionId: string;
  employee: {
    id: string;
    firstName: string;
    lastName: string;
    employeeNumber: string | null;
    workEmail: string | null;
    department: { name: string } | null;
  } | null;
  status: string;
  assignedAt: string;
  dueDate: string | null;
  originalDueDate: string | null;
  firstViewedAt: string | null;
  acknowledgedAt: string | null;
  signedAt: string | null;
  lastReminderAt: string | null;
  reminderCount: number;
  signatures: PolicySignature[];
}

export const STATUS_LABEL: Record<PolicyStatus, string> = { draft: "Draft", review: "In Review", published: "Published", archived: "Archived" };
export const AUDIENCE_LABEL: Record<Audience, string> = { all: "All Employees", department: "Department", assigned: "Selected" };

export const isSigned = (a: Pick<PolicyAssignment, "status">) => a.status === "signed" || a.status === "completed";
const ended = (a: Pick<PolicyAssignment, "status">) => a.status === "revoked" || a.status === "withdrawn";
export const isActionable = (a: PolicyAssignment) => !isSigned(a) && a.policy.status !== "archived" && !ended(a);

/** The version an assignment is for, else the newest. */
export const versionOf = (a: PolicyAssignment) => a.policy.versions.find((v) => v.id === a.policyVersionId) ?? a.policy.versions[0];

/** Whole days from today (in `zone`, UTC when none) to the due date; null without one. */
export function daysRemaining(dueDate: string | null, now: Date, zone: string | null): number | null {
  if (!dueDate) return null;
  return daysBetween(dayIn(now, zone || "UTC"), dueDate.slice(0, 10));
}

export const isOverdue = (a: PolicyAssignment, now: Date, zone: string | null) => {
  const d = daysRemaining(a.dueDate, now, zone);
  return isActionable(a) && d !== null && d < 0;
};

export type SectionKey = "all" | "action" | "pending" | "signed" | "overdue";
export const SECTIONS: Array<{ key: SectionKey; label: string }> = [
  { key: "all", label: "All Policies" },
  { key: "action", label: "Action Required" },
  { key: "pending", label: "Pending Signature" },
  { key: "signed", label: "Signed & Completed" },
  { key: "overdue", label: "Overdue" },
];

/** The caller's list: assignments whose version is published. */
export const visibleAssignments = (list: PolicyAssignment[]) => list.filter((a) => versionOf(a)?.published);

export function inSection(a: PolicyAssignment, key: SectionKey, now: Date, zone: string | null): boolean {
  switch (key) {
    case "all":
      return true;
    case "action":
      return isActionable(a);
    case "pending":
      return isActionable(a) && (!!a.firstViewedAt || !!a.acknowledgedAt || a.status === "awaiting_signature");
    case "signed":
      return isSigned(a);
    case "overdue":
      return isOverdue(a, now, zone);
  }
}

export function rowStatusLabel(a: PolicyAssignment, now: Date, zone: string | null): string {
  if (isSigned(a)) return "Signed";
  if (isOverdue(a, now, zone)) return "Overdue";
  if (a.status === "revoked") return "Revoked";
  if (a.status === "withdrawn" || a.policy.status === "archived") return "Withdrawn";
  if (a.acknowledgedAt || a.status === "awaiting_signature") return "Pending Signature";
  if (a.firstViewedAt) return "Viewed";
  return "Action Required";
}

export function actionLabel(a: PolicyAssignment): { label: string; disabled: boolean } {
  if (isSigned(a)) return { label: "View Signed Document", disabled: false };
  return { label: a.firstViewedAt ? "Continue Signing" : "Review & Sign", disabled: !isActionable(a) };
}

export function daysLabel(days: number | null): { text: string; amber: boolean } {
  if (days === null) return { text: "Not set", amber: false };
  if (days < 0) return { text: "Overdue", amber: false };
  if (days === 0) return { text: "Due today", amber: true };
  return { text: `${days} days`, amber: days <= 5 };
}

const byDue = (a: PolicyAssignment, b: PolicyAssignment) => (a.dueDate ?? "\uffff").localeCompare(b.dueDate ?? "\uffff");

export interface Banner {
  target: PolicyAssignment | null;
  title: string;
  text: string;
}

export function banner(list: PolicyAssignment[]): Banner {
  const open = list.filter(isActionable);
  if (!open.length) return { target: null, title: "You're all up to date", text: "No company policies currently require your signature." };
  const n = open.length;
  return {
    target: [...open].sort(byDue)[0]!,
    title: `Action Required: ${n} ${n === 1 ? "policy awaits" : "policies await"} your signature`,
    text: "Please review and complete them by the due date to stay compliant.",
  };
}

/** Most recently assigned first, or the nearest due date first (none last). */
export const sortAssignments = (list: PolicyAssignment[], nearestFirst: boolean) =>
  [...list].sort(nearestFirst ? byDue : (a, b) => b.assignedAt.localeCompare(a.assignedAt));

export function matchesSearch(a: PolicyAssignment, search: string, category: string | null): boolean {
  const q = search.trim().toLowerCase();
  if (category && (a.policy.category || "General") !== category) return false;
  return !q || a.policy.title.toLowerCase().includes(q) || (a.policy.category ?? "").toLowerCase().includes(q);
}

export const previewLine = (a: PolicyAssignment) => firstLine(versionOf(a)?.body);

export function deadlineLine(a: PolicyAssignment, now: Date, zone: string | null): { text: string; original: string | null } {
  const days = daysRemaining(a.dueDate, now, zone);
  const original = a.originalDueDate && a.dueDate && a.originalDueDate.slice(0, 10) !== a.dueDate.slice(0, 10) ? a.originalDueDate.slice(0, 10) : null;
  if (days === null) return { text: "HR must set a signature deadline", original };
  if (days < 0) return { text: `${-days} days overdue`, original };
  if (days === 0) return { text: "Signature due today", original };
  return { text: `${days} days remaining`, original };
}

export const ackLabel = (a: PolicyAssignment) => {
  const v = versionOf(a);
  return v?.acknowledgementText || `I have read, understood and agree to comply with ${a.policy.title} (v${v?.version ?? 1}).`;
};

export interface SignGate {
  acknowledged: boolean;
  signerName: string;
  method: SignatureMethod;
  hasImage: boolean;
  documentReady: boolean;
  dueDate: string | null;
  actionable: boolean;
}

/** Whether "Sign & Submit" can be pressed. */
export const canSubmitSignature = (g: SignGate) =>
  g.acknowledged && !!g.signerName.trim() && (g.method === "type" || g.hasImage) && g.documentReady && !!g.dueDate && g.actionable;

/** The signature for the assignment's version, else the first. */
export const signatureOf = (a: Pick<PolicyAssignment, "signatures" | "policyVersionId">) =>
  a.signatures.find((s) => s.policyVersionId === a.policyVersionId) ?? a.signatures[0] ?? null;

export function transactionId(s: Pick<PolicySignature, "id" | "signedAt"> | null): string {
  if (!s) return "—";
  return `POL-SGN-${s.signedAt.slice(0, 10).replace(/-/g, "")}-${s.id.replace(/-/g, "").slice(0, 4).toUpperCase()}`;
}

const fileStem = (title: string) => title.replace(/[^A-Za-z0-9]+/g, "_").replace(/^_+|_+$/g, "");
export const signedFileName = (title: string, version: number) => `${fileStem(title)}_v${version}_Signed.pdf`;
export const assignmentsCsvName = (title: string) => `${fileStem(title)}_assignments.csv`;
export const documentFileName = (assignmentId: string, signed: boolean) => `${signed ? "signed-" : ""}company-policy-${assignmentId}.pdf`;

export interface Counts {
  total: number;
  signed: number;
  pending: number;
  overdue: number;
  /** Rounded percent signed; null without assignments. */
  compliance: number | null;
}

/** Counts without revoked and withdrawn assignments. */
export function countAssignments(list: Array<Pick<PolicyAssignment, "status">>): Counts {
  const live = list.filter((a) => !ended(a));
  const signed = live.filter(isSigned).length;
  const overdue = live.filter((a) => a.status === "overdue").length;
  const total = live.length;
  return { total, signed, overdue, pending: total - signed - overdue, compliance: total ? Math.round((signed / total) * 100) : null };
}

export const complianceText = (c: Counts) => (c.compliance === null ? "—" : `${c.compliance}%`);

export interface Deadline {
  policy: Policy;
  due: string;
  open: number;
  days: number;
}

/** Per policy the earliest due date not in the past among its open assignments, soonest first. */
export function upcomingDeadlines(policies: Policy[], assignments: PolicyAssignment[], today: string): Deadline[] {
  const out: Deadline[] = [];
  for (const p of policies) {
    const open = assignments.filter((a) => (a.policyId ?? a.policy.id) === p.id && !isSigned(a) && !ended(a) && a.dueDate && a.dueDate.slice(0, 10) >= today);
    if (!open.length) continue;
    const due = open.map((a) => a.dueDate!.slice(0, 10)).sort()[0]!;
    out.push({ policy: p, due, open: open.length, days: daysBetween(today, due) });
  }
  return out.sort((a, b) => a.due.localeCompare(b.due));
}

export const deadlineDays = (days: number) => (days === 0 ? "Today" : `${days} day${days === 1 ? "" : "s"}`);

export function assignedWithin(assignments: PolicyAssignment[], policyId: string, window: number | null, today: string): boolean {
  if (window === null) return true;
  const from = addDays(today, -window);
  return assignments.some((a) => (a.policyId ?? a.policy.id) === policyId && a.assignedAt.slice(0, 10) >= from);
}

/** "just now", "{n} min ago", "{n} hr(s) ago", "1 day ago", "{n} days ago". */
export function ago(at: string, now: Date): string {
  const mins = Math.floor((now.getTime() - Date.parse(at)) / 60_000);
  if (mins < 1) return "just now";
  if (mins < 60) return `${mins} min ago`;
  const hrs = Math.floor(mins / 60);
  if (hrs < 24) return `${hrs} ${hrs === 1 ? "hr" : "hrs"} ago`;
  const days = Math.floor(hrs / 24);
  return days === 1 ? "1 day ago" : `${days} days ago`;
}

export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

const CSV = { quoting: "always", eol: "\r\n" } as const;
const name = (a: PolicyAssignment) => (a.employee ? `${a.employee.firstName} ${a.employee.lastName}`.trim() : "");
export const employeeCode = (a: PolicyAssignment) => a.employee?.employeeNumber || (a.employee?.id ?? "").slice(0, 8);

export function policiesCsv(rows: Array<{ policy: Policy; counts: Counts; audience: string }>): string {
  return toCsv(
    ["Policy", "Category", "Version", "Audience", "Status", "Due Date", "Assigned", "Signed", "Compliance %"],
    rows.map(({ policy: p, counts: c, audience }) => [
      p.title,
      p.category || "General",
      `v${p.versions[0]?.version ?? 1}.0`,
      audience,
      STATUS_LABEL[p.status],
      p.signatureDueDate ?? "",
      c.total,
      c.signed,
      c.compliance === null ? "" : c.compliance,
    ]),
    CSV,
  );
}

export function assignmentsCsv(list: PolicyAssignment[]): string {
  return toCsv(
    ["Employee", "Employee ID", "Department", "Status", "Assigned", "Due", "Signed At", "Transaction ID"],
    list.map((a) => [
      name(a),
      employeeCode(a),
      a.employee?.department?.name ?? "",
      a.status,
      a.assignedAt.slice(0, 10),
      a.dueDate?.slice(0, 10) ?? "",
      a.signedAt ?? "",
      transactionId(isSigned(a) ? signatureOf(a) : null),
    ]),
    CSV,
  );
}

/** Page numbers to show: all when five or fewer, else 1–4, "…", last. */
export const pageList = (pages: number): Array<number | "…"> => (pages <= 5 ? Array.from({ length: pages }, (_, i) => i + 1) : [1, 2, 3, 4, "…", pages]);
