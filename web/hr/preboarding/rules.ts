// Preboarding rules: progress (skipped tasks count as done), labels, filters, the side panels, the portal link's expiry text, what "Mark Complete" completes,
// who may tick a task, documents, activity and the CSV rows.
import { addDays, daysBetween, withinLastDays } from "@/api/timezone";
import { toCsv } from "@/files/csv";

export interface PreTask {
  id: string;
  title: string;
  category: string;
  assigneeRole: string;
  dueDate?: string | null;
  status: string;
  completedAt?: string | null;
  completedBy?: string | null;
  metadata?: { attachments?: Array<{ fileId: string; name: string }> } | null;
}

export interface Preboarding {
  id: string;
  status: string;
  employeeId?: string | null;
  employee?: {
    userId?: string | null;
    firstName?: string | null;
    lastName?: string | null;
    designationName?: string | null;
    designation?: { title?: string | null } | null;
    departmentName?: string | null;
    department?: { name?: string | null } | null;
    phone?: string | null;
    joiningDate?: string | null;
  } | null;
  candidateName?: string | null;
  candidateEmail?: string | null;
  startedAt: string;
  completedAt?: string | null;
  tasks: PreTask[];
}

export const CATEGORY_LABELS: Record<string, string> = {
  personal_info: "Personal Information",
  documents: "Documents",
  bank_details: "Bank Details",
  tax_details: "Tax Information",
  emergency_contact: "Emergency Contact",
  policy_acceptance: "Policy Acceptance",
  e_signature: "Contract & E-Sign",
  background_verification: "Background Verify",
  equipment_request: "Equipment Request",
  account_preparation: "Account Preparation",
};
export const ROLE_LABELS: Record<string, string> = { employee: "Candidate", hr: "HR", it: "IT" };
const STATUS_LABELS: Record<string, string> = { in_progress: "In Progress", completed: "Completed", blocked: "Blocked", cancelled: "Cancelled" };

const words = (s: string) =>
  s
    .split("_")
    .map((w) => (w ? w[0]!.toUpperCase() + w.slice(1) : w))
    .join(" ");
export const statusLabel = (s: string) => STATUS_LABELS[s] ?? words(s);
export const categoryLabel = (c: string) => CATEGORY_LABELS[c] ?? words(c);

export const isOpen = (x: Pick<Preboarding, "status">) => x.status === "in_progress" || x.status === "blocked";

export function progress(tasks: readonly PreTask[]) {
  const done = tasks.filter((t) => t.status === "completed" || t.status === "skipped").length;
  return { done, total: tasks.length, pct: tasks.length ? Math.round((done / tasks.length) * 100) : 0 };
}

export function nameOf(x: Pick<Preboarding, "employee" | "candidateName" | "candidateEmail">): string {
  const n = x.employee ? [x.employee.firstName ?? "", x.employee.lastName ?? ""].join(" ").trim() : "";
  return n || x.candidateName?.trim() || x.candidateEmail || "—";
}
export const positionOf = (x: Preboarding) => x.employee?.designationName || x.employee?.designation?.title || null;
export const departmentOf = (x: Preboarding) => x.employee?.departmentName || x.employee?.department?.name || null;

export interface PreFilters {
  search: string;
  status: string;
  department: string;
  hired: "" | "7" | "30" | "90";
  assignee: "" | "employee" | "hr" | "it";
}

export function filterList(list: readonly Preboarding[], f: PreFilters, now: Date, zone: string | null): Preboarding[] {
  const q = f.search.trim().toLowerCase();
  return list.filter(
    (x) =>
      (!q || [nameOf(x), x.candidateEmail ?? "", positionOf(x) ?? "", departmentOf(x) ?? ""].some((v) => v.toLowerCase().includes(q))) &&
      (!f.status || x.status === f.status) &&
      (!f.department || departmentOf(x) === f.department) &&
      (!f.hired || withinLastDays(x.startedAt, Number(f.hired), now, zone)) &&
      (!f.assignee || x.tasks.some((t) => t.assigneeRole === f.assignee)),
  );
}

/** "Expires 31 Dec 2026 (14 days)": the remaining whole days rounded up, never negative. */
export function expiryText(expiresAt: string, now: Date, fmt: (iso: string) => string): string {
  const days = Math.max(0, Math.ceil((Date.parse(expiresAt) - now.getTime()) / 86_400_000));
  return `Expires ${fmt(expiresAt)} (${days} days)`;
}

/** "Mark Complete" completes pending and blocked tasks; skipped ones stay skipped. */
export const markCompleteTargets = (x: Preboarding) =>
  x.status === "in_progress" ? x.tasks.filter((t) => t.status === "pending" || t.status === "blocked") : [];

/** A manager, or the joiner himself, while the checklist is open. */
export const canTick = (x: Preboarding, userId: string | null | undefined, manager: boolean) =>
  isOpen(x) && (manager || (!!userId && x.employee?.userId === userId));

export function byCategory(list: readonly Preboarding[]) {
  const groups = new Map<string, { total: number; done: number }>();
  let total = 0;
  let done = 0;
  for (const x of list)
    for (const t of x.tasks) {
      const label = categoryLabel(t.category);
      const g = groups.get(label) ?? { total: 0, done: 0 };
      const d = t.status === "completed" || t.status === "skipped";
      g.total++;
      total++;
      if (d) {
        g.done++;
        done++;
      }
      groups.set(label, g);
    }
  const rows = [...groups].map(([label, g]) => ({ label, total: g.total, pct: Math.round((g.done / g.total) * 100) })).sort((a, b) => b.total - a.total);
  return { overall: total ? Math.round((done / total) * 100) : 0, rows };
}

export function statusShares(list: readonly Preboarding[]) {
  const counts = new Map<string, number>();
  for (const x of list) counts.set(x.status, (counts.get(x.status) ?? 0) + 1);
  return [...counts].map(([status, n]) => ({ status, label: statusLabel(status), count: n, share: Math.round((n / list.length) * 100) }));
}

export function upcoming(list: readonly Preboarding[], today: string): Preboarding[] {
  const last = addDays(today, 30);
  return list
    .filter(
      (x) =>
        x.status !== "cancelled" &&
        !!x.employee?.joiningDate &&
        daysBetween(today, x.employee.joiningDate.slice(0, 10)) >= 0 &&
        daysBetween(x.employee.joiningDate.slice(0, 10), last) >= 0,
    )
    .sort((a, b) => (a.employee!.joiningDate! < b.employee!.joiningDate! ? -1 : 1))
    .slice(0, 6);
}

export const documents = (x: Preboarding) => x.tasks.flatMap((t) => (t.metadata?.attachments ?? []).map((a) => ({ ...a, task: t.title })));

export const assignedTo = (x: Preboarding) => [...new Set(x.tasks.map((t) => ROLE_LABELS[t.assigneeRole] ?? t.assigneeRole))];

export function lastUpdated(x: Preboarding): string {
  const times = [...x.tasks.map((t) => t.completedAt), x.completedAt].filter((v): v is string => !!v).sort();
  return times.at(-1) ?? x.startedAt;
}

/** Activity lines, newest first. */
export function activity(x: Preboarding): Array<{ at: string; text: string; by: string | null }> {
  const lines: Array<{ at: string; text: string; by: string | null }> = [{ at: x.startedAt, text: "Preboarding started", by: null }];
  for (const t of x.tasks)
    if ((t.status === "completed" || t.status === "skipped") && t.completedAt)
      lines.push({
        at: t.completedAt,
        text: `${t.status === "completed" ? "Completed" : "Skipped"}: ${t.title}`,
        by: t.completedBy?.startsWith("guest:") ? "Candidate portal" : "Team member",
      });
  if (x.status === "completed" && x.completedAt) lines.push({ at: x.completedAt, text: "Preboarding completed", by: null });
  return lines.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
}

export const CSV_HEADER = ["Candidate", "Email", "Position", "Department", "Hired On", "Start Date", "Progress %", "Status"] as const;
export function csvRows(list: readonly Preboarding[], day: (iso: string | null | undefined) => string): string[][] {
  return list.map((x) => [
    nameOf(x),
    x.candidateEmail ?? "",
    positionOf(x) ?? "",
    departmentOf(x) ?? "",
    day(x.startedAt),
    day(x.employee?.joiningDate),
    String(progress(x.tasks).pct),
    statusLabel(x.status),
  ]);
}

/** preboarding.csv: every cell quoted; names and e-mails candidates typed pass the formula guard. */
export const preboardingCsv = (list: readonly Preboarding[], day: (iso: string | null | undefined) => string) =>
  toCsv(CSV_HEADER, csvRows(list, day), { quoting: "always" });
