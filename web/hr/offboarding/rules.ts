// Offboarding rules: a case's display state and stepper, the day counts of the last working day,
// the default last working date (today of the organisation's calendar plus the notice days, until
// edited), the tabs' task filters, rights to tick a task, handover choices, settlement edits and the
// cases' CSV rows.
import { addDays, dayIn, daysBetween } from "@/api/timezone";
import { toCsv } from "@/files/csv";

export interface ExitTask {
  id: string;
  title: string;
  category?: string | null;
  status: string;
  completedAt?: string | null;
  assigneeUserId?: string | null;
}

export interface SettlementLine {
  key: string;
  label: string;
  kind: "earning" | "deduction";
  amount: number;
  auto: boolean;
}

export interface Settlement {
  status: string;
  currency?: string | null;
  components: SettlementLine[];
  earningsTotal: number;
  deductionsTotal: number;
  netAmount: number;
}

export interface ExitCase {
  id: string;
  employee?: {
    id?: string;
    firstName?: string | null;
    lastName?: string | null;
    userId?: string | null;
    employeeNumber?: string | null;
    designationName?: string | null;
    departmentName?: string | null;
  } | null;
  employeeId?: string | null;
  type: string;
  reason?: string | null;
  status: string;
  lastWorkingDate?: string | null;
  resignationDate?: string | null;
  noticePeriodDays?: number | null;
  noticeWaived?: boolean;
  noticeBuyout?: number | null;
  knowledgeTransferToId?: string | null;
  knowledgeTransferNotes?: string | null;
  knowledgeTransferAt?: string | null;
  exitInterview?: { rating?: number | null; reasonCategory?: string | null; feedback?: string | null; rehireEligible?: boolean } | null;
  exitInterviewAt?: string | null;
  exitInterviewCompletedAt?: string | null;
  exitInterviewNotes?: string | null;
  settlementNotes?: string | null;
  settlement?: Settlement | null;
  exitDocuments?: Array<{ type: string; status: string; issuedAt?: string | null }>;
  tasks: ExitTask[];
  createdAt?: string | null;
  completedAt?: string | null;
}

export const TYPE_LABELS: Record<string, string> = {
  resignation: "Resignation",
  termination: "Termination",
  retirement: "Retirement",
  contract_end: "Contract end",
  mutual_separation: "Mutual separation",
};
export const REASON_LABELS: Record<string, string> = {
  compensation: "Compensation",
  career_growth: "Career growth",
  work_life_balance: "Work-life balance",
  management: "Management",
  relocation: "Relocation",
  personal: "Personal",
  other: "Other",
};
export const DOCUMENT_LABELS: Record<string, string> = {
  relieving_letter: "Relieving letter",
  experience_letter: "Experience letter",
  no_dues_certificate: "No-dues certificate",
  fnf_statement: "F&F statement",
};

export const typeLabel = (t: string) => TYPE_LABELS[t] ?? t.replace(/_/g, " ");
export const isOpen = (x: Pick<ExitCase, "status">) => x.status !== "completed" && x.status !== "cancelled";
export const caseName = (x: Pick<ExitCase, "employee">) => [x.employee?.firstName ?? "", x.employee?.lastName ?? ""].join(" ").trim() || "—";

export type DisplayState = "Cancelled" | "Completed" | "In Progress" | "Scheduled";
export function displayState(x: Pick<ExitCase, "status" | "tasks">): DisplayState {
  if (x.status === "cancelled") return "Cancelled";
  if (x.status === "completed") return "Completed";
  if (x.status === "in_progress" || x.tasks.some((t) => t.status === "completed")) return "In Progress";
  return "Scheduled";
}

export const taskProgress = (tasks: readonly ExitTask[]) => {
  const done = tasks.filter((t) => t.status === "completed").length;
  return { done, total: tasks.length, pct: tasks.length ? Math.round((done / tasks.length) * 100) : 0 };
};

const inCategories = (cats: readonly string[]) => (t: ExitTask) => cats.includes((t.category ?? "").toLowerCase());
const allDone = (tasks: readonly ExitTask[]) => tasks.every((t) => t.status === "completed");
/** Done when every task of those categories is; when there are none, when every task is. */
const groupDone = (tasks: readonly ExitTask[], cats: readonly string[]) => {
  const mine = tasks.filter(inCategories(cats));
  return mine.length ? allDone(mine) : tasks.length > 0 && allDone(tasks);
};

export interface ExitStep {
  label: string;
  detail: string;
  done: boolean;
  current: boolean;
  cancelled?: boolean;
}

export function exitStepper(x: ExitCase, fmt: (iso: string | null | undefined) => string): ExitStep[] {
  const p = taskProgress(x.tasks);
  const cancelled = x.status === "cancelled";
  const raw: Array<Omit<ExitStep, "current">> = [
    { label: "Initiated", detail: fmt(x.createdAt), done: true },
    { label: "Approvals", detail: typeLabel(x.type), done: x.status !== "initiated" || x.tasks.some((t) => t.status === "completed") },
    { label: "Task Completion", detail: `${p.done}/${p.total} tasks`, done: p.total > 0 && p.done === p.total },
    { label: "Asset Return", detail: "", done: groupDone(x.tasks, ["assets", "equipment"]) },
    { label: "Access Revocation", detail: "", done: groupDone(x.tasks, ["access", "accounts"]) },
    { label: cancelled ? "Cancelled" : "Completed", detail: fmt(x.completedAt), done: x.status === "completed", cancelled },
  ];
  const current = raw.findIndex((s) => !s.done);
  return raw.map((s, i) => ({ ...s, current: i === current }));
}

/** While open: "3 days overdue", "Today" or "2 days left", counted in whole calendar days. */
export function lastDayText(x: Pick<ExitCase, "status" | "lastWorkingDate">, today: string): string | null {
  if (!isOpen(x) || !x.lastWorkingDate) return null;
  const n = daysBetween(today, x.lastWorkingDate.slice(0, 10));
  if (n === 0) return "Today";
  const d = Math.abs(n);
  return `${d} day${d === 1 ? "" : "s"} ${n < 0 ? "overdue" : "left"}`;
}

export function pageCards(list: readonly ExitCase[], today: string, dayOf: (iso: string | null | undefined) => string | null) {
  const month = today.slice(0, 8) + "01";
  return {
    inProgress: list.filter((x) => displayState(x) === "In Progress").length,
    completedThisMonth: list.filter((x) => x.status === "completed" && (dayOf(x.completedAt) ?? "") >= month).length,
    scheduled: list.filter((x) => displayState(x) === "Scheduled").length,
    overdue: list.filter((x) => isOpen(x) && !!x.lastWorkingDate && daysBetween(today, x.lastWorkingDate.slice(0, 10)) < 0).length,
  };
}

export const LIST_TABS: DisplayState[] = ["In Progress", "Scheduled", "Completed", "Cancelled"];

export function filterCases(list: readonly ExitCase[], tab: DisplayState, search: string, type: string): ExitCase[] {
  const q = search.trim().toLowerCase();
  return list.filter(
    (x) =>
      displayState(x) === tab &&
      (!type || x.type === type) &&
      (!q || caseName(x).toLowerCase().includes(q) || (x.employee?.designationName ?? "").toLowerCase().includes(q)),
  );
}

export type TaskTab = "tasks" | "access" | "assets" | "approvals";
export const TASK_TABS: Record<TaskTab, { label: string; categories: string[] | null }> = {
  tasks: { label: "Tasks", categories: null },
  access: { label: "Access & Accounts", categories: ["access", "accounts"] },
  assets: { label: "Assets", categories: ["assets", "equipment"] },
  approvals: { label: "Approvals", categories: ["settlement", "exit_interview", "approvals"] },
};
export const tabTasks = (tasks: readonly ExitTask[], tab: TaskTab) => {
  const cats = TASK_TABS[tab].categories;
  return cats ? tasks.filter(inCategories(cats)) : [...tasks];
};
/** "Mark All Complete" completes every open task of the case, whichever tab it is pressed on. */
export const markAllTargets = (x: ExitCase) => x.tasks.filter((t) => t.status !== "completed");

/** A manager, the leaver or the task's assignee may tick it while the case is open. */
export function canToggle(x: ExitCase, t: ExitTask, userId: string | null | undefined, manager: boolean): boolean {
  if (!isOpen(x)) return false;
  return manager || (!!userId && (x.employee?.userId === userId || t.assigneeUserId === userId));
}

export const capitalWords = (s: string) =>
  s
    .replace(/_/g, " ")
    .split(" ")
    .map((w) => (w ? w[0]!.toUpperCase() + w.slice(1) : w))
    .join(" ");

export function ownerText(t: ExitTask, nameOfUser: (id: string) => string | null): string {
  return (t.assigneeUserId && nameOfUser(t.assigneeUserId)) || (t.category ? capitalWords(t.category) : "—");
}

/** Tasks by category in order of first appearance ("General" without one). */
export function byCategory(tasks: readonly ExitTask[]): Array<[string, ExitTask[]]> {
  const groups = new Map<string, ExitTask[]>();
  for (const t of tasks) {
    const c = t.category || "General";
    groups.set(c, [...(groups.get(c) ?? []), t]);
  }
  return [...groups];
}

/** Anyone but the leaver, terminated staff and people with an exit case of their own. */
export function handoverChoices<E extends { id: string; status?: string | null }>(
  employees: readonly E[],
  leaverId: string | null | undefined,
  cases: readonly ExitCase[],
): E[] {
  const leaving = new Set(cases.map((c) => c.employee?.id ?? c.employeeId));
  return employees.filter((e) => e.id !== leaverId && e.status !== "terminated" && !leaving.has(e.id));
}

export const lineEditable = (s: Settlement | null | undefined) => !!s && (s.status === "draft" || s.status === "calculated");
export const withoutLine = (s: Settlement, key: string) => s.components.filter((l) => l.auto || l.key !== key);
export function withLine(s: Settlement, label: string, kind: "earning" | "deduction", amount: string): SettlementLine[] | null {
  const n = Number(amount);
  if (!label.trim() || amount.trim() === "" || !Number.isFinite(n)) return null;
  return [...s.components, { key: `manual-${Date.now()}`, label: label.trim(), kind, amount: n, auto: false }];
}

export function noticeBody(days: string, buyout: string, waived: boolean, lastWorkingDate: string): Record<string, unknown> {
  return {
    ...(days.trim() !== "" ? { noticePeriodDays: Number(days) } : {}),
    ...(buyout.trim() !== "" ? { noticeBuyout: Number(buyout) } : {}),
    noticeWaived: waived,
    ...(lastWorkingDate ? { lastWorkingDate } : {}),
  };
}

/**
 * The last working date of the initiate and resign dialogs: today (of the organisation) plus the
 * notice days, followed while the user has not typed a date himself.
 */
export interface LastDayState {
  /** Today on the organisation's calendar when the dialog opened. */
  today: string;
  notice: string;
  date: string;
  edited: boolean;
}
const defaultLastDay = (today: string, notice: string) => {
  const n = Number(notice);
  return notice.trim() !== "" && Number.isFinite(n) ? addDays(today, n) : today;
};
/** Opens on today of the organisation's zone, not the UTC date (a day behind in India before 05:30). */
export function initialLastDay(now: Date, zone: string | null, notice = "30"): LastDayState {
  const today = dayIn(now, zone);
  return { today, notice, date: defaultLastDay(today, notice), edited: false };
}
export const noticeChanged = (s: LastDayState, notice: string): LastDayState => ({ ...s, notice, date: s.edited ? s.date : defaultLastDay(s.today, notice) });
export const dateEdited = (s: LastDayState, date: string): LastDayState => ({ ...s, date, edited: true });

export function caseBody(employeeId: string, type: string, reason: string, s: LastDayState): Record<string, unknown> {
  return {
    employeeId,
    type,
    ...(reason.trim() ? { reason: reason.trim() } : {}),
    ...(s.date ? { lastWorkingDate: s.date } : {}),
    ...(s.notice.trim() !== "" ? { noticePeriodDays: Number(s.notice) } : {}),
  };
}

export const CSV_HEADER = ["Employee", "Type", "Status", "Last working day", "Tasks done", "Total tasks"] as const;
export function csvRows(list: readonly ExitCase[]): string[][] {
  return list.map((x) => {
    const p = taskProgress(x.tasks);
    return [caseName(x), typeLabel(x.type), displayState(x), (x.lastWorkingDate ?? "").slice(0, 10), String(p.done), String(p.total)];
  });
}

/** offboarding-cases.csv: every cell quoted; a name typed as a formula is disarmed by the core writer. */
export const casesCsv = (list: readonly ExitCase[]) => toCsv(CSV_HEADER, csvRows(list), { quoting: "always" });

/** Activity lines, newest first. */
export function activity(x: ExitCase): Array<{ at: string; text: string }> {
  const lines: Array<{ at: string; text: string }> = [];
  if (x.createdAt) lines.push({ at: x.createdAt, text: `Offboarding initiated (${typeLabel(x.type)})` });
  for (const t of x.tasks) if (t.status === "completed" && t.completedAt) lines.push({ at: t.completedAt, text: `Completed: ${t.title}` });
  if (x.status === "completed") lines.push({ at: x.completedAt ?? "", text: "Offboarding completed" });
  if (x.status === "cancelled") lines.push({ at: x.completedAt ?? x.createdAt ?? "", text: "Offboarding cancelled" });
  return lines.sort((a, b) => (a.at < b.at ? 1 : a.at > b.at ? -1 : 0));
}

export const pdfName = (type: string) => `${type.replace(/_/g, "-")}.pdf`;
