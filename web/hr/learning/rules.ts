// Learning's rules without React: the assessment authoring reducer and what it sends, the best
// attempt, duration texts, certificate states, overdue and the training list's filters and sorts, the
// row action of an assignment, self-enrolment, the cards' quarter changes and deadline badges. Days are
// the organisation's ("YYYY-MM-DD").
import { daysBetween } from "@/api/timezone";
import { changeFromEmpty } from "../kit/change";

export interface Course {
  id: string;
  title: string;
  description: string | null;
  type: "optional" | "mandatory";
  durationMinutes: number | null;
  contentUrl: string | null;
  isActive: boolean;
  skill?: { name: string } | null;
  _count?: { assignments: number; assessments: number };
}
export type AssignmentStatus = "assigned" | "in_progress" | "completed";
export interface Assignment {
  id: string;
  course: { id: string; title: string; type: string; contentUrl: string | null } | null;
  employee: { id: string; firstName: string; lastName: string } | null;
  status: AssignmentStatus;
  progress: number;
  dueDate: string | null;
  score: number | null;
  passed: boolean | null;
  startedAt: string | null;
  completedAt: string | null;
}
export interface Question {
  question: string;
  options: string[];
  answerIndex?: number;
}
export interface Assessment {
  id: string;
  title: string;
  passScore: number;
  courseId: string | null;
  course: { title: string | null } | null;
  isActive: boolean;
  questions: Question[];
  _count?: { attempts: number };
}
export interface Attempt {
  id: string;
  assessmentId: string;
  employee: { id: string; firstName: string; lastName: string } | null;
  score: number;
  passed: boolean;
  createdAt: string;
}
export interface Certification {
  id: string;
  employeeId: string;
  employee: { id: string; firstName: string; lastName: string } | null;
  name: string;
  issuer: string | null;
  issuedAt: string | null;
  expiresAt: string | null;
}

export const STATUS_TEXT: Record<AssignmentStatus, string> = { assigned: "Not Started", in_progress: "In Progress", completed: "Completed" };
export const personName = (p: { firstName: string; lastName: string } | null | undefined) => (p ? `${p.firstName} ${p.lastName}`.trim() : "—");

// ——— Assessment authoring ———

export interface DraftQuestion {
  question: string;
  options: string[];
  answerIndex: number;
}
export type AuthorAction =
  | { type: "add-question" }
  | { type: "remove-question"; q: number }
  | { type: "question-text"; q: number; text: string }
  | { type: "add-option"; q: number }
  | { type: "option-text"; q: number; o: number; text: string }
  | { type: "remove-option"; q: number; o: number }
  | { type: "mark"; q: number; o: number };

/** The question list of the "New assessment" dialog; the mark always stays on the same option. */
export function authorReducer(qs: readonly DraftQuestion[], a: AuthorAction): DraftQuestion[] {
  const edit = (q: number, f: (x: DraftQuestion) => DraftQuestion) => qs.map((x, i) => (i === q ? f(x) : x));
  switch (a.type) {
    case "add-question":
      return [...qs, { question: "", options: ["", ""], answerIndex: 0 }];
    case "remove-question":
      return qs.filter((_, i) => i !== a.q);
    case "question-text":
      return edit(a.q, (x) => ({ ...x, question: a.text }));
    case "add-option":
      return edit(a.q, (x) => ({ ...x, options: [...x.options, ""] }));
    case "option-text":
      return edit(a.q, (x) => ({ ...x, options: x.options.map((o, i) => (i === a.o ? a.text : o)) }));
    case "remove-option":
      return edit(a.q, (x) => {
        if (a.o < 0 || a.o >= x.options.length) return x;
        const options = x.options.filter((_, i) => i !== a.o);
        // An earlier option going moves the mark with its option; the marked one going hands the mark
        // to the option taking its place (the new last when it was last).
        const answerIndex = a.o < x.answerIndex ? x.answerIndex - 1 : Math.max(0, Math.min(x.answerIndex, options.length - 1));
        return { ...x, options, answerIndex };
      });
    case "mark":
      return edit(a.q, (x) => (a.o >= 0 && a.o < x.options.length ? { ...x, answerIndex: a.o } : x));
  }
}

/**
 * The questions as sent: blank options dropped, only questions with a text and two non-blank options,
 * the answer at the marked option's place among those kept. A question whose marked option was blank
 * has no answer among them and is not sent either.
 */
export function questionsToSend(qs: readonly DraftQuestion[]): Array<{ question: string; options: string[]; answerIndex: number }> {
  const out: Array<{ question: string; options: string[]; answerIndex: number }> = [];
  for (const q of qs) {
    const question = q.question.trim();
    const kept = q.options.map((o, i) => ({ o: o.trim(), i })).filter((x) => x.o);
    const answerIndex = kept.findIndex((x) => x.i === q.answerIndex);
    if (!question || kept.length < 2 || answerIndex < 0) continue;
    out.push({ question, options: kept.map((x) => x.o), answerIndex });
  }
  return out;
}

/** What "Create" sends, or the reason it cannot. */
export function assessmentBody(
  f: { title: string; passScore: string; courseId: string },
  qs: readonly DraftQuestion[],
): { body: { title: string; passScore: number; courseId: string | null; questions: ReturnType<typeof questionsToSend> } } | { error: string } {
  if (!f.title.trim()) return { error: "Title is required." };
  const questions = questionsToSend(qs);
  if (!questions.length) return { error: "Add at least one question." };
  const pass = f.passScore.trim() === "" ? 0 : Math.round(Number(f.passScore));
  return { body: { title: f.title.trim(), passScore: Number.isFinite(pass) ? Math.min(100, Math.max(0, pass)) : 0, courseId: f.courseId || null, questions } };
}

// ——— Attempts ———

/** The user's best attempt of an assessment (highest score), if any. */
export function bestAttempt(attempts: readonly Attempt[], assessmentId: string, employeeId: string | null | undefined): Attempt | null {
  let best: Attempt | null = null;
  for (const a of attempts) if (a.assessmentId === assessmentId && a.employee?.id === employeeId && (!best || a.score > best.score)) best = a;
  return best;
}

export const verdictText = (r: { score: number; passed: boolean }) => `You scored ${r.score}% — ${r.passed ? "passed" : "not passed"}.`;

// ——— Courses ———

/** "45 min", "1h 30m", "2 hours", "1 hour"; "—" when unknown. */
export function durationText(min: number | null | undefined): string {
  if (min == null || !Number.isFinite(min) || min <= 0) return "—";
  if (min < 60) return `${min} min`;
  const h = Math.floor(min / 60);
  const m = min % 60;
  if (m) return `${h}h ${m}m`;
  return `${h} ${h === 1 ? "hour" : "hours"}`;
}

/** Enrolment is the user's own step only for optional, active courses not yet theirs. */
export const canEnroll = (c: Course, mine: readonly Assignment[]) => c.type === "optional" && c.isActive && !mine.some((a) => a.course?.id === c.id);

/** The catalogue card's button: its text and whether it can be pressed. */
export function enrollButton(c: Course, mine: readonly Assignment[], pending: boolean): { text: string; disabled: boolean } {
  if (c.type === "mandatory") return { text: "Assigned by HR", disabled: true };
  if (mine.some((a) => a.course?.id === c.id)) return { text: "Enrolled", disabled: true };
  if (pending) return { text: "Enrolling…", disabled: true };
  return { text: "Self Enroll", disabled: !c.isActive };
}

// ——— Certificates ———

/** My Learning's state (60 days ahead); the administrator page has its own three words (30 days). */
export function certificateState(expiresAt: string | null | undefined, today: string): string {
  if (!expiresAt) return "Active";
  const left = daysBetween(today, expiresAt.slice(0, 10));
  if (left < 0) return "Expired";
  if (left <= 60) return `Expires in ${left} ${left === 1 ? "day" : "days"}`;
  return "Active";
}
export function adminCertificateState(expiresAt: string | null | undefined, today: string): "Expired" | "Expiring soon" | "Valid" {
  if (!expiresAt) return "Valid";
  const left = daysBetween(today, expiresAt.slice(0, 10));
  return left < 0 ? "Expired" : left <= 30 ? "Expiring soon" : "Valid";
}

// ——— Assignments ———

export const isOverdue = (a: Pick<Assignment, "status" | "dueDate">, today: string) =>
  a.status !== "completed" && !!a.dueDate && a.dueDate.slice(0, 10) < today;
/** The word shown for an assignment: "Overdue" in place of its status. */
export const shownStatus = (a: Assignment, today: string) => (isOverdue(a, today) ? "Overdue" : STATUS_TEXT[a.status]);

export type StatusFilter = "all" | AssignmentStatus | "overdue";
export type Sort = "due-asc" | "due-desc" | "progress-asc" | "progress-desc";
export interface TrainingFilter {
  search: string;
  status: StatusFilter;
  type: "all" | "mandatory" | "optional";
  sort: Sort;
}
export const NO_FILTER: TrainingFilter = { search: "", status: "all", type: "all", sort: "due-asc" };
export const SORTS: ReadonlyArray<readonly [Sort, string]> = [
  ["due-asc", "Due Date (oldest)"],
  ["due-desc", "Due Date (newest)"],
  ["progress-asc", "Progress (low → high)"],
  ["progress-desc", "Progress (high → low)"],
];
export const LIST_SIZES = [5, 10, 20] as const;

/** The training list: search, status (overdue ones only under "Overdue"), type, then the sort; no due date sorts last either way. */
export function filterTraining(list: readonly Assignment[], f: TrainingFilter, today: string): Assignment[] {
  const q = f.search.trim().toLowerCase();
  const out = list.filter((a) => {
    if (q && !(a.course?.title ?? "").toLowerCase().includes(q)) return false;
    if (f.type !== "all" && a.course?.type !== f.type) return false;
    if (f.status === "all") return true;
    const late = isOverdue(a, today);
    return f.status === "overdue" ? late : !late && a.status === f.status;
  });
  const due = (a: Assignment) => a.dueDate?.slice(0, 10) ?? null;
  const cmp: Record<Sort, (a: Assignment, b: Assignment) => number> = {
    "due-asc": (a, b) => byDue(due(a), due(b), 1),
    "due-desc": (a, b) => byDue(due(a), due(b), -1),
    "progress-asc": (a, b) => a.progress - b.progress,
    "progress-desc": (a, b) => b.progress - a.progress,
  };
  return out.sort(cmp[f.sort]);
}
function byDue(a: string | null, b: string | null, dir: 1 | -1): number {
  if (a === b) return 0;
  if (a === null) return 1;
  if (b === null) return -1;
  return a < b ? -dir : dir;
}

export type RowAction =
  | { label: "Start"; open: null; status: "in_progress" }
  | { label: "Continue" | "Review"; open: string; status: "in_progress" | null }
  | { label: "Continue" | "Retake"; open: null; status: "completed" };

/**
 * The row's button: "Start" starts; "Continue" opens the material (starting a course not yet started)
 * or, without any, completes; a completed course is reviewed at its material, else retaken.
 */
export function rowAction(a: Assignment): RowAction {
  const url = a.course?.contentUrl || null;
  if (a.status === "assigned") return { label: "Start", open: null, status: "in_progress" };
  if (a.status === "in_progress") return url ? { label: "Continue", open: url, status: null } : { label: "Continue", open: null, status: "completed" };
  return url ? { label: "Review", open: url, status: null } : { label: "Retake", open: null, status: "completed" };
}

// ——— Cards and figures ———

/** The "vs last quarter" change of dates (quarter number year × 4 + floor(month / 3)). */
export function quarterChange(dates: ReadonlyArray<string | null | undefined>, today: string): string {
  const qn = (d: string) => Number(d.slice(0, 4)) * 4 + Math.floor((Number(d.slice(5, 7)) - 1) / 3);
  const now = qn(today);
  let cur = 0;
  let prev = 0;
  for (const d of dates) {
    if (!d) continue;
    const q = qn(d.slice(0, 10));
    if (q === now) cur++;
    else if (q === now - 1) prev++;
  }
  return changeFromEmpty(cur, prev);
}

export function myCards(list: readonly Assignment[], certs: readonly Certification[], today: string, dayOf: (v: string) => string) {
  return {
    assigned: list.length,
    inProgress: list.filter((a) => a.status === "in_progress").length,
    completed: list.filter((a) => a.status === "completed").length,
    completedChange: quarterChange(
      list.map((a) => (a.completedAt ? dayOf(a.completedAt) : null)),
      today,
    ),
    overdue: list.filter((a) => isOverdue(a, today)).length,
    certifications: certs.length,
    certificationsChange: quarterChange(
      certs.map((c) => c.issuedAt),
      today,
    ),
  };
}

/** "{n}d overdue", "Due today", "Due in 1 day", "Due in {n} days"; red at seven days or fewer. */
export function deadlineBadge(due: string, today: string): { text: string; red: boolean } {
  const n = daysBetween(today, due.slice(0, 10));
  const text = n < 0 ? `${-n}d overdue` : n === 0 ? "Due today" : n === 1 ? "Due in 1 day" : `Due in ${n} days`;
  return { text, red: n <= 7 };
}

/** Per course, the earliest future due date among its open assignments and its learners; the five soonest. */
export function upcomingDeadlines(list: readonly Assignment[], today: string): Array<{ courseId: string; title: string; due: string; learners: number }> {
  const by = new Map<string, { courseId: string; title: string; due: string; learners: number }>();
  for (const a of list) {
    const due = a.dueDate?.slice(0, 10);
    if (!a.course || a.status === "completed" || !due || due < today) continue;
    const cur = by.get(a.course.id);
    if (!cur) by.set(a.course.id, { courseId: a.course.id, title: a.course.title, due, learners: 1 });
    else {
      cur.learners++;
      if (due < cur.due) cur.due = due;
    }
  }
  return [...by.values()].sort((a, b) => a.due.localeCompare(b.due) || a.title.localeCompare(b.title)).slice(0, 5);
}

/** The administrator page's four cards and the progress ring's parts. */
export function adminFigures(courses: readonly Course[], list: readonly Assignment[], certs: readonly Certification[], today: string) {
  const completed = list.filter((a) => a.status === "completed").length;
  const overdue = list.filter((a) => isOverdue(a, today)).length;
  const inProgress = list.filter((a) => a.status === "in_progress" && !isOverdue(a, today)).length;
  const notStarted = list.filter((a) => a.status === "assigned" && !isOverdue(a, today)).length;
  const expiring = certs.filter((c) => adminCertificateState(c.expiresAt, today) === "Expiring soon").length;
  return {
    courses: courses.length,
    active: courses.filter((c) => c.isActive).length,
    learners: new Set(list.map((a) => a.employee?.id).filter(Boolean)).size,
    rate: list.length ? Math.round((completed / list.length) * 100) : 0,
    completed,
    total: list.length,
    certifications: certs.length,
    expiring,
    ring: { completed, inProgress, overdue, notStarted },
  };
}

/** Per course: completed / assigned in percent, by percentage then number assigned; the top five. */
export function topCourses(list: readonly Assignment[]): Array<{ title: string; assigned: number; completed: number; percent: number }> {
  const by = new Map<string, { title: string; assigned: number; completed: number; percent: number }>();
  for (const a of list) {
    if (!a.course) continue;
    const cur = by.get(a.course.id) ?? { title: a.course.title, assigned: 0, completed: 0, percent: 0 };
    cur.assigned++;
    if (a.status === "completed") cur.completed++;
    by.set(a.course.id, cur);
  }
  for (const v of by.values()) v.percent = Math.round((v.completed / v.assigned) * 100);
  return [...by.values()].sort((a, b) => b.percent - a.percent || b.assigned - a.assigned).slice(0, 5);
}

/** "Upcoming Development": the four open assignments with the nearest due dates. */
export const upcomingDevelopment = (list: readonly Assignment[]) =>
  list
    .filter((a) => a.status !== "completed" && a.dueDate)
    .sort((a, b) => a.dueDate!.localeCompare(b.dueDate!))
    .slice(0, 4);
