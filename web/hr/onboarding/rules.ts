// Onboarding rules: checklist progress, the names an instance shows, the "Start onboarding" dialog
// (its paths, fields, role choices, button and the calls it makes in order with their toasts), the
// template body, the convert dialog's name split, and the page's cards, tabs, day counts, stepper,
// provisioning tasks and welcome-mail recipient.
import { daysBetween } from "@/api/timezone";
import { errorMessage } from "@/api/errors";

export interface OnboardingTask {
  id: string;
  title: string;
  description?: string | null;
  category?: string | null;
  status: string;
  dueDate?: string | null;
  completedAt?: string | null;
}

export interface OnboardingInstance {
  id: string;
  status: string;
  sourceType?: string | null;
  employeeId?: string | null;
  employee?: { id?: string; firstName?: string | null; lastName?: string | null; employeeNumber?: string | null } | null;
  candidateName?: string | null;
  candidateEmail?: string | null;
  template?: { name?: string | null } | null;
  startDate?: string | null;
  completedAt?: string | null;
  tasks: OnboardingTask[];
}

export interface TemplateTask {
  title: string;
  description?: string | null;
  category?: string | null;
  dueDaysOffset?: number | null;
  sortOrder?: number;
}

export interface OnboardingTemplate {
  id: string;
  name: string;
  description?: string | null;
  isActive?: boolean;
  tasks: TemplateTask[];
}

export const STATUS_LABELS: Record<string, string> = { pending: "Scheduled", in_progress: "In Progress", completed: "Completed", cancelled: "Cancelled" };

export interface Progress {
  done: number;
  total: number;
  pct: number;
}

/** Onboarding counts completed tasks; a completed instance is whole whatever its tasks say. */
export function onboardingProgress(x: Pick<OnboardingInstance, "status" | "tasks">): Progress {
  const total = x.tasks.length;
  const done = x.tasks.filter((t) => t.status === "completed").length;
  if (x.status === "completed") return { done, total, pct: 100 };
  return { done, total, pct: total ? Math.round((done / total) * 100) : 0 };
}

/** The employee's names, else the candidate's name, else his e-mail, else "—". */
export function displayName(x: Pick<OnboardingInstance, "employee" | "candidateName" | "candidateEmail">): string {
  const e = x.employee;
  const name = e ? [e.firstName ?? "", e.lastName ?? ""].join(" ").trim() : "";
  return name || x.candidateName?.trim() || x.candidateEmail || "—";
}

/** First and last name from a candidate's name, split at the first run of spaces. */
export function splitName(name: string | null | undefined): { firstName: string; lastName: string } {
  const s = (name ?? "").trim();
  const m = /^(\S+)\s+([\s\S]*)$/.exec(s);
  return m ? { firstName: m[1]!, lastName: m[2]!.trim() } : { firstName: s, lastName: "" };
}

// ---- Start onboarding ----

export type StartPath = "alumni" | "new" | "record";

export interface AlumniChoice {
  id: string;
  employeeId: string;
  status: string;
  eligibleForRehire: boolean;
  employee: { firstName?: string | null; lastName?: string | null; employeeNumber?: string | null; workEmail?: string | null; personalEmail?: string | null };
}

export interface RoleChoice {
  id: string;
  name: string;
  roleCategory?: string | null;
}

/** Roles a joiner may get: administrative, managerial and member ones; "owner" reads "super admin". */
export function roleChoices(roles: readonly RoleChoice[]): Array<{ id: string; label: string }> {
  return roles
    .filter((r) => ["administrative", "managerial", "member"].includes(r.roleCategory ?? ""))
    .map((r) => ({ id: r.id, label: r.name.toLowerCase() === "owner" ? "super admin" : r.name.replace(/_/g, " ") }));
}

export const alumniEligible = (a: Pick<AlumniChoice, "status" | "eligibleForRehire">) => a.status === "active" && a.eligibleForRehire;

export function alumniOptionLabel(a: AlumniChoice): string {
  const name = [a.employee.firstName ?? "", a.employee.lastName ?? ""].join(" ").trim();
  return alumniEligible(a) ? `${name} — rehire` : `${name} — ${a.status}`;
}

/** The paths a user may take: "New hire" needs the create right; everyone has the alumni path. */
export const startPaths = (canCreate: boolean): StartPath[] => (canCreate ? ["alumni", "new"] : ["alumni"]);

export interface StartForm {
  path: StartPath;
  alumniId: string;
  employeeNumber: string;
  newWorkEmail: string;
  newPersonalEmail: string;
  skipChecklist: boolean;
  firstName: string;
  lastName: string;
  workEmail: string;
  personalEmail: string;
  departmentId: string;
  designationId: string;
  joiningDate: string;
  employmentType: string;
  gender: string;
  sendInvite: boolean;
  roleId: string;
  templateId: string;
  startDate: string;
}

export const emptyStartForm = (path: StartPath): StartForm => ({
  path,
  alumniId: "",
  employeeNumber: "",
  newWorkEmail: "",
  newPersonalEmail: "",
  skipChecklist: false,
  firstName: "",
  lastName: "",
  workEmail: "",
  personalEmail: "",
  departmentId: "",
  designationId: "",
  joiningDate: "",
  employmentType: "",
  gender: "",
  sendInvite: false,
  roleId: "",
  templateId: "",
  startDate: "",
});

export const hasEmail = (f: Pick<StartForm, "workEmail" | "personalEmail">) => !!(f.workEmail.trim() || f.personalEmail.trim());

/** What the dialog shows for the form as it stands. */
export function startView(f: StartForm) {
  const alumni = f.path === "alumni";
  return {
    title: f.path === "record" ? "Add employee" : "Start onboarding",
    description:
      f.path === "record"
        ? "Create a record for someone already on staff — no checklist or probation."
        : "Kick off an onboarding checklist for a new hire or alumni rehire.",
    showPersonFields: !alumni,
    showInvite: f.path === "new",
    inviteEnabled: f.path === "new" && hasEmail(f),
    inviteHint: hasEmail(f) ? "(emails credentials to work + personal mailboxes)" : "(needs an email)",
    showRole: alumni ? !!f.alumniId : f.path === "record" || (f.path === "new" && f.sendInvite),
    roleNeedsEmail: f.path === "record" && !hasEmail(f),
    showTemplate: f.path === "new" || (alumni && !f.skipChecklist),
    button: f.path === "record" ? "Add employee" : f.path === "new" ? "Create & start" : f.skipChecklist ? "Done" : "Start",
    enabled: alumni ? !!f.alumniId && !!f.employeeNumber.trim() : !!f.firstName.trim() && !!f.lastName.trim(),
  };
}

/** Clearing both e-mails unticks the invite. */
export function withEmails(f: StartForm, patch: Partial<Pick<StartForm, "workEmail" | "personalEmail">>): StartForm {
  const next = { ...f, ...patch };
  return hasEmail(next) ? next : { ...next, sendInvite: false };
}

const blankless = (o: Record<string, unknown>) => Object.fromEntries(Object.entries(o).filter(([, v]) => v !== "" && v !== null && v !== undefined));

export function employeeBody(f: StartForm): Record<string, unknown> {
  return {
    ...blankless({
      firstName: f.firstName.trim(),
      lastName: f.lastName.trim(),
      workEmail: f.workEmail.trim(),
      personalEmail: f.personalEmail.trim(),
      departmentId: f.departmentId,
      designationId: f.designationId,
      joiningDate: f.joiningDate,
      employmentType: f.employmentType,
      gender: f.gender,
    }),
    suppressLifecycleAutomation: f.path === "record",
  };
}

export function startBody(f: StartForm, employeeId: string): Record<string, unknown> {
  const rehire = f.path === "alumni";
  return blankless({
    employeeId,
    templateId: f.skipChecklist && rehire ? "" : f.templateId,
    startDate: f.skipChecklist && rehire ? "" : f.startDate,
    employeeNumber: rehire ? f.employeeNumber.trim() : "",
    workEmail: rehire ? f.newWorkEmail.trim() : "",
    personalEmail: rehire ? f.newPersonalEmail.trim() : "",
    skipChecklist: rehire && f.skipChecklist ? true : undefined,
  });
}

export interface StartCalls {
  createEmployee(body: Record<string, unknown>): Promise<{ id: string }>;
  startOnboarding(body: Record<string, unknown>): Promise<{ employee?: { id?: string } | null }>;
  inviteEmployee(id: string, body: { email?: string; roleId?: string }): Promise<unknown>;
  toast(kind: "success" | "error", text: string): void;
}

export const START_TEXTS = {
  sameEmails: "Work email and personal email must be different.",
  recordInvited: "Employee added — credentials emailed.",
  recordInviteFailed: "Employee added, but the credentials email couldn't be sent — use Invite on their record.",
  invited: "Login invite sent — credentials emailed.",
  inviteFailed: "Onboarding started, but the login invite couldn't be sent — use Invite on their record.",
  createdNotStarted: "The employee was created, but onboarding couldn't start — find them in the list and start it manually.",
  startFailed: "Couldn't start the onboarding — please try again.",
} as const;

/**
 * Runs the dialog's submit: the calls in order (create, start, invite) with their toasts. True when
 * the dialog may close. A rehire with the same two e-mails stops before any call.
 */
export async function submitStart(f: StartForm, alumni: AlumniChoice | undefined, calls: StartCalls): Promise<boolean> {
  const roleId = f.roleId || undefined;
  if (f.path === "alumni") {
    const w = f.newWorkEmail.trim();
    const p = f.newPersonalEmail.trim();
    if (w && p && w.toLowerCase() === p.toLowerCase()) {
      calls.toast("error", START_TEXTS.sameEmails);
      return false;
    }
  }
  let created: { id: string } | null = null;
  if (f.path !== "alumni") {
    try {
      created = await calls.createEmployee(employeeBody(f));
    } catch (e) {
      calls.toast("error", errorMessage(e, START_TEXTS.startFailed));
      return false;
    }
    if (f.path === "record") {
      const email = f.workEmail.trim() || f.personalEmail.trim();
      if (email) {
        try {
          await calls.inviteEmployee(created.id, { email, roleId });
          calls.toast("success", START_TEXTS.recordInvited);
        } catch {
          calls.toast("error", START_TEXTS.recordInviteFailed);
        }
      }
      return true;
    }
  }
  const employeeId = created?.id ?? alumni?.employeeId ?? "";
  let reply: { employee?: { id?: string } | null };
  try {
    reply = await calls.startOnboarding(startBody(f, employeeId));
  } catch (e) {
    calls.toast("error", created ? START_TEXTS.createdNotStarted : errorMessage(e, START_TEXTS.startFailed));
    return false;
  }
  let invite: { id: string; body: { email?: string; roleId?: string } } | null = null;
  if (f.path === "new" && f.sendInvite && created) invite = { id: created.id, body: { email: f.workEmail.trim() || f.personalEmail.trim(), roleId } };
  if (f.path === "alumni" && reply.employee?.id) invite = { id: reply.employee.id, body: { roleId } };
  if (invite) {
    try {
      await calls.inviteEmployee(invite.id, invite.body);
      calls.toast("success", START_TEXTS.invited);
    } catch {
      calls.toast("error", START_TEXTS.inviteFailed);
    }
  }
  return true;
}

// ---- Templates ----

export interface TemplateRow {
  title: string;
  category: string;
  description: string;
  dueDays: string;
}

export const templateSavable = (name: string, rows: readonly TemplateRow[]) => !!name.trim() && rows.every((r) => !!r.title.trim());

export function templateBody(name: string, description: string, rows: readonly TemplateRow[]): Record<string, unknown> {
  return {
    name: name.trim(),
    ...(description.trim() ? { description: description.trim() } : {}),
    tasks: rows.map((r, i) => ({
      title: r.title.trim(),
      description: r.description.trim(),
      ...(r.category.trim() ? { category: r.category.trim() } : {}),
      ...(r.dueDays.trim() !== "" && Number.isFinite(Number(r.dueDays)) ? { dueDaysOffset: Number(r.dueDays) } : {}),
      sortOrder: i,
    })),
  };
}

export const templateCountText = (t: OnboardingTemplate) =>
  `${t.tasks.length} task${t.tasks.length === 1 ? "" : "s"}${t.isActive === false ? " · Inactive" : " · Active"}`;

// ---- The "Employee Onboarding" page ----

const dayPart = (v: string | null | undefined) => (v ? v.slice(0, 10) : null);

export function pageCards(list: readonly OnboardingInstance[], today: string, completedDay: (x: OnboardingInstance) => string | null) {
  const shown = list.filter((x) => x.status !== "cancelled");
  const month = today.slice(0, 8) + "01";
  return {
    inProgress: shown.filter((x) => x.status === "in_progress").length,
    completedThisMonth: shown.filter((x) => x.status === "completed" && (completedDay(x) ?? "") >= month).length,
    scheduled: shown.filter((x) => x.status === "pending").length,
    overdue: shown.filter((x) => x.status !== "completed" && !!x.startDate && daysBetween(today, dayPart(x.startDate)!) < 0).length,
  };
}

export type PageTab = "in_progress" | "pending" | "completed";
export const PAGE_TABS: Array<[PageTab, string]> = [
  ["in_progress", "In Progress"],
  ["pending", "Scheduled"],
  ["completed", "Completed"],
];

export interface PageEntry {
  x: OnboardingInstance;
  name: string;
  designation: string | null;
  department: string | null;
}

export function tabList(entries: readonly PageEntry[], tab: PageTab, search: string): PageEntry[] {
  const q = search.trim().toLowerCase();
  return entries.filter((e) => e.x.status === tab && (!q || [e.name, e.designation ?? "", e.department ?? ""].some((v) => v.toLowerCase().includes(q))));
}

/** "3 days left", "1 day left", "Starts today" or "Start date passed". */
export function daysLeftText(startDate: string | null | undefined, today: string): string {
  if (!startDate) return "—";
  const n = daysBetween(today, startDate.slice(0, 10));
  if (n === 0) return "Starts today";
  if (n < 0) return "Start date passed";
  return `${n} day${n === 1 ? "" : "s"} left`;
}

export interface Step {
  label: string;
  state: "done" | "current" | "todo";
}

/** The categories in order of first appearance, then "Completion" (or "Checklist", "Completion"). */
export function categoriesOf(tasks: readonly OnboardingTask[]): string[] {
  const seen: string[] = [];
  for (const t of tasks) if (t.category && !seen.includes(t.category)) seen.push(t.category);
  return seen;
}

export function stepper(tasks: readonly OnboardingTask[]): Step[] {
  const cats = categoriesOf(tasks);
  const steps = cats.length ? cats : ["Checklist"];
  const open = (c: string) => tasks.some((t) => t.status !== "completed" && (cats.length ? t.category === c : true));
  const current = steps.findIndex(open);
  const at = current < 0 ? steps.length : current;
  return [...steps, "Completion"].map((label, i) => ({ label, state: i < at ? "done" : i === at ? "current" : "todo" }));
}

export function taskStatusText(t: OnboardingTask, today: string): string {
  if (t.status === "completed") return "Completed";
  return t.dueDate && daysBetween(today, t.dueDate.slice(0, 10)) < 0 ? "In Progress" : "Pending";
}

const KEYWORDS = [
  "access",
  "account",
  "email",
  "laptop",
  "device",
  "vpn",
  "github",
  "jira",
  "slack",
  "teams",
  "tool",
  "software",
  "provision",
  "password",
  "credential",
];

/** The access and account tasks, each "Ready" when done. */
export function provisioning(tasks: readonly OnboardingTask[]): Array<{ task: OnboardingTask; ready: boolean }> {
  return tasks
    .filter((t) => KEYWORDS.some((k) => t.title.toLowerCase().includes(k) || (t.category ?? "").toLowerCase().includes(k)))
    .map((task) => ({ task, ready: task.status === "completed" }));
}

/** A rehire is written to his personal address first; others to the work one first. */
export function welcomeRecipient(
  x: Pick<OnboardingInstance, "sourceType" | "candidateEmail">,
  e: { workEmail?: string | null; personalEmail?: string | null } | null | undefined,
): string | null {
  const order = x.sourceType === "rehire" ? [e?.personalEmail, e?.workEmail] : [e?.workEmail, e?.personalEmail, x.candidateEmail];
  return order.find((v): v is string => !!v) ?? null;
}

/** Open tasks, in checklist order: "Mark All Complete" completes them one call at a time. */
export const openTasks = (tasks: readonly OnboardingTask[]) => tasks.filter((t) => t.status !== "completed");
