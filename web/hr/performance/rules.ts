// Performance rules: a cycle's shown status and menu on the cycle page (which reads dates) and on the
// hub tab (which reads the stored status), progress and the page's figures, who may write,
// acknowledge and recommend on a review, the bodies sent, goals and key results, and My
// Performance's figures. "Today" is the organisation's day, passed in.
import { dayStart } from "@/api/timezone";
import { fullName } from "@/hr/kit/records";

export interface Named {
  id: string;
  firstName: string;
  lastName: string;
}
export interface Cycle {
  id: string;
  name: string;
  startDate: string | null;
  endDate: string | null;
  status: string;
}
export type ReviewStatus = "pending" | "in_progress" | "submitted" | "acknowledged" | "cancelled";
export interface Review {
  id: string;
  employee: Named | null;
  type?: "manager" | "peer";
  cycle: { id: string; name: string } | null;
  cycleId?: string | null;
  reviewerId: string | null;
  reviewerEmployee: Named | null;
  overallRating: number | null;
  ratings: Record<string, number>;
  strengths: string | null;
  improvements: string | null;
  comments: string | null;
  status: ReviewStatus;
  recommendation: string | null;
  submittedAt: string | null;
}
export interface KeyResult {
  id: string;
  title: string;
  targetValue: number | null;
  currentValue: number;
  unit: string | null;
  progress: number;
}
export interface Goal {
  id: string;
  employee: Named | null;
  kind: "goal" | "okr" | "kpi";
  title: string;
  description: string | null;
  cycleId: string | null;
  metric: string | null;
  targetValue: number | null;
  currentValue: number | null;
  targetDate: string | null;
  progress: number;
  status: string;
  keyResults: KeyResult[];
}
export interface Objective {
  title: string;
  dueDate: string | null;
  status: string;
}
export interface Pip {
  id: string;
  employee: Named | null;
  objectives: Objective[];
  endDate: string | null;
  notes: string | null;
  status: string;
}
export interface Competency {
  id: string;
  name: string;
  category: string | null;
  description: string | null;
  isActive: boolean;
}

export const CRITERIA = [
  ["quality", "Quality"],
  ["productivity", "Productivity"],
  ["communication", "Communication"],
  ["teamwork", "Teamwork"],
  ["initiative", "Initiative"],
] as const;

export const REVIEW_STATUS: Record<ReviewStatus, string> = {
  pending: "Pending",
  in_progress: "In progress",
  submitted: "Submitted",
  acknowledged: "Acknowledged",
  cancelled: "Cancelled",
};

export const name = (p: Named | null | undefined) => (p ? fullName(p) : "—");

// Cycles.

export type ShownCycleStatus = "Archived" | "Completed" | "Draft" | "Upcoming" | "In Progress";

/** The cycle page's status: stored archive, close and draft win; otherwise the dates decide. */
export function shownCycleStatus(c: Pick<Cycle, "status" | "startDate" | "endDate">, today: string): ShownCycleStatus {
  if (c.status === "archived") return "Archived";
  if (c.status === "closed" || c.status === "completed") return "Completed";
  if (c.status === "draft") return "Draft";
  if (c.endDate && c.endDate < today) return "Completed";
  if (c.startDate && c.startDate > today) return "Upcoming";
  return "In Progress";
}

export type CycleAction = "Activate" | "Close" | "Archive";

/** The cycle page's menu, read from the shown status (an overrun active cycle offers Activate, not Close). */
export function pageCycleMenu(shown: ShownCycleStatus): CycleAction[] {
  const menu: CycleAction[] = [];
  if (shown !== "In Progress" && shown !== "Archived") menu.push("Activate");
  if (shown === "In Progress") menu.push("Close");
  if (shown !== "Archived") menu.push("Archive");
  return menu;
}

/** The hub tab's actions, read from the stored status. */
export function hubCycleActions(status: string): CycleAction[] {
  if (status === "active") return ["Close"];
  if (status === "closed") return [];
  return ["Activate"];
}

export const CYCLE_TARGET: Record<CycleAction, string> = { Activate: "active", Close: "closed", Archive: "archived" };

export function cycleConfirmation(action: CycleAction, cycleName: string): string | null {
  if (action === "Close") return `Close cycle "${cycleName}"?`;
  if (action === "Archive") return `Archive cycle "${cycleName}"?`;
  return null;
}

export const cycleDescription = (c: Cycle, date: (day: string) => string) => (c.startDate ? `${date(c.startDate)} review cycle` : "No period set");
export const cyclePeriod = (c: Cycle, date: (day: string) => string) => (c.startDate ? `${date(c.startDate)} – ${c.endDate ? date(c.endDate) : "—"}` : "—");

/** Reviews by cycle id, made once for a whole list (never per row). */
export function reviewsByCycle(reviews: readonly Review[]): Map<string, Review[]> {
  const m = new Map<string, Review[]>();
  for (const r of reviews) {
    const id = r.cycle?.id ?? r.cycleId;
    if (!id) continue;
    const list = m.get(id);
    if (list) list.push(r);
    else m.set(id, [r]);
  }
  return m;
}

const done = (r: Review) => r.status === "submitted" || r.status === "acknowledged";

/** Share of a cycle's reviews submitted or acknowledged, in whole percent. */
export function cycleProgress(reviews: readonly Review[]): number {
  return reviews.length ? Math.round((reviews.filter(done).length / reviews.length) * 100) : 0;
}

const share = (n: number, total: number) => (total ? Math.round((n / total) * 100) : 0);

export function pageCards(reviews: readonly Review[], employeeCount: number) {
  // One pass: the list can hold every review of the organisation.
  const counts = new Map<string, number>();
  for (const r of reviews) counts.set(r.status, (counts.get(r.status) ?? 0) + 1);
  const count = (s: ReviewStatus) => counts.get(s) ?? 0;
  const total = reviews.length;
  return {
    employees: employeeCount,
    inProgress: { n: count("submitted"), share: share(count("submitted"), total) },
    completed: { n: count("acknowledged"), share: share(count("acknowledged"), total) },
    pending: { n: count("pending"), share: share(count("pending"), total) },
  };
}

/** The cycle "Current Cycle Progress" follows: the first in progress, else the first upcoming, else the first. */
export function currentCycle<C extends Cycle>(cycles: readonly C[], today: string): C | null {
  return cycles.find((c) => shownCycleStatus(c, today) === "In Progress") ?? cycles.find((c) => shownCycleStatus(c, today) === "Upcoming") ?? cycles[0] ?? null;
}

export function cycleFigures(reviews: readonly Review[], employeeCount: number) {
  const completed = reviews.filter((r) => r.status === "acknowledged").length;
  const inProgress = reviews.filter((r) => r.status === "submitted").length;
  const notStarted = Math.max(0, Math.max(employeeCount, reviews.length) - completed - inProgress);
  const all = completed + inProgress + notStarted;
  return { completed, inProgress, notStarted, inProgressShare: share(inProgress, all) };
}

/** Days left to a cycle's end day (its start in the organisation's zone): "{n} days remaining", "Ends today" or "Ended". */
export function daysLeftText(endDate: string | null, now: Date, zone: string | null): string | null {
  if (!endDate) return null;
  const n = Math.ceil((dayStart(endDate, zone).getTime() - now.getTime()) / 86_400_000);
  if (n > 0) return `${n} days remaining`;
  return n === 0 ? "Ends today" : "Ended";
}

export const needingAttention = (reviews: readonly Review[]) => reviews.filter((r) => r.status === "pending" || r.status === "submitted").slice(0, 6);

export const CYCLE_TABS = ["All Cycles", "Draft", "In Progress", "Upcoming", "Completed", "Archived"] as const;
export type CycleTab = (typeof CYCLE_TABS)[number];
export const CYCLE_SORTS = ["Latest", "Oldest", "Name A–Z"] as const;
export type CycleSort = (typeof CYCLE_SORTS)[number];
export const CYCLE_PAGE = 8;

export interface CycleRow<C extends Cycle = Cycle> {
  cycle: C;
  shown: ShownCycleStatus;
  description: string;
}

/** Tab counts over the whole list, then the rows of the tab, search and sort. */
export function cycleTable<C extends Cycle>(rows: readonly CycleRow<C>[], tab: CycleTab, search: string, sort: CycleSort) {
  const counts = Object.fromEntries(CYCLE_TABS.map((t) => [t, t === "All Cycles" ? rows.length : rows.filter((r) => r.shown === t).length])) as Record<
    CycleTab,
    number
  >;
  const q = search.trim().toLowerCase();
  const picked = rows.filter(
    (r) => (tab === "All Cycles" || r.shown === tab) && (!q || r.cycle.name.toLowerCase().includes(q) || r.description.toLowerCase().includes(q)),
  );
  const start = (r: CycleRow<C>) => r.cycle.startDate ?? "";
  picked.sort((a, b) =>
    sort === "Name A–Z" ? a.cycle.name.localeCompare(b.cycle.name) : sort === "Oldest" ? start(a).localeCompare(start(b)) : start(b).localeCompare(start(a)),
  );
  return { counts, rows: picked };
}

// Reviews.

export interface Me {
  userId: string;
  employeeId: string | null;
}

const CLOSED: ReviewStatus[] = ["submitted", "acknowledged", "cancelled"];

/** Managers and the review's reviewer (by user id, employee id or as the peer reviewer) write an open review. */
export function maySubmit(r: Review, me: Me, isManager: boolean): boolean {
  if (CLOSED.includes(r.status)) return false;
  if (isManager) return true;
  const ids = [me.userId, me.employeeId].filter(Boolean);
  return (!!r.reviewerId && ids.includes(r.reviewerId)) || (!!me.employeeId && r.reviewerEmployee?.id === me.employeeId);
}

export const mayAcknowledge = (r: Review, me: Me) => r.status === "submitted" && !!me.employeeId && r.employee?.id === me.employeeId;
export const mayRecommend = (r: Review, isManager: boolean) => isManager && !r.recommendation && (r.status === "submitted" || r.status === "acknowledged");

export interface ReviewForm {
  overall: number;
  ratings: Record<string, number>;
  strengths: string;
  improvements: string;
  comments: string;
}

const orNull = (s: string) => (s.trim() ? s.trim() : null);

/** A star left at 0 is no rating: null overall, left out per criterion; empty texts null. */
export function reviewBody(f: ReviewForm) {
  return {
    overallRating: f.overall > 0 ? f.overall : null,
    ratings: Object.fromEntries(Object.entries(f.ratings).filter(([, v]) => v > 0)),
    strengths: orNull(f.strengths),
    improvements: orNull(f.improvements),
    comments: orNull(f.comments),
  };
}

export type Recommendation = "increment" | "promotion" | "pip";
export const RECOMMENDATIONS: ReadonlyArray<readonly [Recommendation, string]> = [
  ["increment", "Increment"],
  ["promotion", "Promotion"],
  ["pip", "Performance improvement plan"],
];

export interface RecommendForm {
  kind: Recommendation;
  ctc: string;
  effectiveDate: string;
  objectives: string;
  note: string;
}

/** The body of a recommendation, or the reason it cannot be sent. */
export function recommendBody(f: RecommendForm): { body: Record<string, unknown> } | { error: string } {
  const note = orNull(f.note);
  if (f.kind === "pip") {
    const objectives = f.objectives
      .split("\n")
      .map((l) => l.trim())
      .filter(Boolean)
      .map((title) => ({ title }));
    if (!objectives.length) return { error: "Enter at least one objective." };
    return { body: { recommendation: "pip", note, objectives } };
  }
  const ctc = Number(f.ctc);
  if (!f.ctc.trim() || !Number.isFinite(ctc) || ctc <= 0) return { error: "Enter a proposed CTC above 0." };
  return { body: { recommendation: f.kind, note, proposedSalary: { ctc, currency: "INR" }, effectiveDate: f.effectiveDate || null } };
}

export const nominateLabel = (n: number) => `Nominate (${n})`;
export const peerCandidates = <E extends { id: string }>(employees: readonly E[], reviewedId: string) => employees.filter((e) => e.id !== reviewedId);

// Goals.

export const GOAL_STATUS: ReadonlyArray<readonly [string, string]> = [
  ["on_track", "On track"],
  ["in_progress", "In progress"],
  ["at_risk", "At risk"],
  ["completed", "Completed"],
  ["cancelled", "Cancelled"],
];
/** Unknown statuses read as on track. */
export const goalStatus = (s: string) => (GOAL_STATUS.some(([k]) => k === s) ? s : "on_track");

export const clampProgress = (n: number | null | undefined) => (typeof n === "number" && Number.isFinite(n) ? Math.max(0, Math.min(100, Math.round(n))) : 0);

/** "title | target | unit" per line; a missing or non-numeric target and an empty unit are left out. */
export function parseKeyResults(text: string): Array<{ title: string; targetValue?: number; unit?: string }> {
  const out: Array<{ title: string; targetValue?: number; unit?: string }> = [];
  for (const line of text.split("\n")) {
    const [title = "", target = "", unit = ""] = line.split("|").map((p) => p.trim());
    if (!title) continue;
    const kr: { title: string; targetValue?: number; unit?: string } = { title };
    const n = Number(target);
    if (target && Number.isFinite(n)) kr.targetValue = n;
    if (unit) kr.unit = unit;
    out.push(kr);
  }
  return out;
}

export interface GoalForm {
  employeeId: string | null;
  kind: "goal" | "okr" | "kpi";
  cycleId: string;
  title: string;
  description: string;
  metric: string;
  target: string;
  keyResults: string;
  targetDate: string;
}

export function goalBody(f: GoalForm): { body: Record<string, unknown> } | { error: string } {
  const title = f.title.trim();
  if (!title) return { error: "Enter a title." };
  const body: Record<string, unknown> = {
    kind: f.kind,
    title,
    description: orNull(f.description),
    cycleId: f.cycleId || null,
    targetDate: f.targetDate || null,
  };
  if (f.employeeId) body.employeeId = f.employeeId;
  if (f.kind === "kpi") {
    const target = Number(f.target);
    if (!f.metric.trim() || !f.target.trim() || !Number.isFinite(target)) return { error: "A KPI needs a metric and a target." };
    Object.assign(body, { metric: f.metric.trim(), targetValue: target });
  }
  if (f.kind === "okr") body.keyResults = parseKeyResults(f.keyResults);
  return { body };
}

export interface CompetencyForm {
  name: string;
  category: string;
  description: string;
  isActive: boolean;
}

/** The competency editor's body: a name is needed; blank category and description are cleared. */
export function competencyBody(f: CompetencyForm): { body: Record<string, unknown> } | { error: string } {
  const name = f.name.trim();
  if (!name) return { error: "Enter a name." };
  return { body: { name, category: orNull(f.category), description: orNull(f.description), isActive: f.isActive } };
}

const num = (n: number | null | undefined) => (n === null || n === undefined ? "—" : String(n));
export const kpiText = (g: Goal) => `${num(g.currentValue)}/${num(g.targetValue)} ${g.metric ?? ""}`.trim();
export const keyResultText = (k: KeyResult) => `${k.title} · ${num(k.currentValue)}/${num(k.targetValue)} ${k.unit ?? ""}`.trim();

/** The current value to send on leaving the field: only a changed, valid number. */
export function changedValue(typed: string, stored: number | null): number | null {
  if (!typed.trim()) return null;
  const n = Number(typed);
  return Number.isFinite(n) && n >= 0 && n !== stored ? n : null;
}

/**
 * Sends a range's value when the user lets go (pointer up, key up, blur), never while it moves: at
 * most one request in flight, and the latest value is the last one sent.
 */
export function releaseSender(send: (value: number) => Promise<unknown>, initial: number) {
  let value = initial;
  let sent = initial;
  let flying = false;
  const flush = async (): Promise<void> => {
    if (flying || value === sent) return;
    flying = true;
    const v = value;
    try {
      await send(v);
      sent = v;
    } catch {
      // A refused value is not kept: the next release tries the latest again.
    } finally {
      flying = false;
    }
    if (value !== sent) await flush();
  };
  return {
    input(v: number) {
      value = v;
    },
    release: flush,
    /** The stored value changed elsewhere (a refetch): it is what was sent. */
    reset(v: number) {
      if (!flying) value = sent = v;
    },
  };
}

// Improvement plans.

/** Objective rows of the edit dialog: empty titles dropped, at least one must remain. */
export function pipEditBody(endDate: string, notes: string, rows: readonly Objective[]): { body: Record<string, unknown> } | { error: string } {
  const objectives = rows.filter((r) => r.title.trim()).map((r) => ({ title: r.title.trim(), dueDate: r.dueDate || null, status: r.status }));
  if (!objectives.length) return { error: "Keep at least one objective with a title." };
  return { body: { endDate: endDate || null, notes: orNull(notes), objectives } };
}

export const objectiveLines = (text: string) =>
  text
    .split("\n")
    .map((l) => l.trim())
    .filter(Boolean)
    .map((title) => ({ title }));

export const pipDone = (p: Pip) => `${p.objectives.filter((o) => o.status === "done").length}/${p.objectives.length} done`;

// My Performance.

const rated = (reviews: readonly Review[]) => reviews.filter((r) => typeof r.overallRating === "number" && r.overallRating > 0);

export function overallRating(reviews: readonly Review[]) {
  const list = rated(reviews);
  if (!list.length) return { rating: null, label: "No rating yet", text: "Your overall rating appears once a review is submitted.", n: 0 };
  const rating = Math.round((list.reduce((s, r) => s + r.overallRating!, 0) / list.length) * 10) / 10;
  return {
    rating,
    label: rating >= 3 ? "On Track" : "Needs Focus",
    text: `Average of ${list.length} rated ${list.length === 1 ? "review" : "reviews"} in this cycle.`,
    n: list.length,
  };
}

export function goalFigures(goals: readonly Goal[]) {
  const live = goals.filter((g) => g.status !== "cancelled");
  return {
    progress: live.length ? Math.round(live.reduce((s, g) => s + clampProgress(g.progress), 0) / live.length) : 0,
    completed: goals.filter((g) => g.status === "completed").length,
    onTrack: goals.filter((g) => goalStatus(g.status) === "on_track").length,
    total: goals.length,
  };
}

export function greeting(firstName: string | null | undefined, progress: number) {
  return {
    title: `Keep Going, ${firstName?.trim() || "there"}!`,
    text:
      progress >= 75
        ? "You're making strong progress this cycle."
        : progress >= 40
          ? "You're steadily moving towards your goals."
          : "Every small step counts — keep at it.",
  };
}

/** Rated reviews by submission time on a 1–5 scale: x in 0–1 (a single point in the middle), y the rating. */
export function trendPoints(reviews: readonly Review[]) {
  const list = rated(reviews).sort((a, b) => (a.submittedAt ?? "").localeCompare(b.submittedAt ?? ""));
  return list.map((r, i) => ({
    x: list.length === 1 ? 0.5 : i / (list.length - 1),
    y: r.overallRating!,
    label: r.cycle?.name || `Review ${i + 1}`,
  }));
}

export function ratingBreakdown(reviews: readonly Review[]) {
  const latest = rated(reviews).sort((a, b) => (b.submittedAt ?? "").localeCompare(a.submittedAt ?? ""))[0];
  if (!latest) return [];
  return CRITERIA.filter(([k]) => (latest.ratings[k] ?? 0) > 0).map(([k, label]) => ({
    key: k,
    label,
    value: latest.ratings[k]!,
    text: `${latest.ratings[k]}/5`,
  }));
}

/** "Action Needed" for the first submitted review, else the first active cycle. */
export function focusPanel<C extends Cycle>(
  reviews: readonly Review[],
  cycles: readonly C[],
): { kind: "review"; review: Review } | { kind: "cycle"; cycle: C | null } {
  const r = reviews.find((x) => x.status === "submitted");
  return r ? { kind: "review", review: r } : { kind: "cycle", cycle: cycles.find((c) => c.status === "active") ?? null };
}
