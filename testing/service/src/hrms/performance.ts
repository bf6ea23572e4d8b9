// Performance: review cycles and their moves, manager and peer reviews (the reviewer writes, the
// reviewed employee acknowledges), peer nominations and declines, one recommendation per review that
// starts a draft compensation revision or an improvement plan, goals with key results, improvement
// plans and the competency catalogue.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reaches, reachesId, type HrCaller } from "./access.ts";
import { compState } from "./compensation.ts";
import { hrChanged } from "./events.ts";
import type { Employee, HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Cycle {
  id: string;
  organisationId: string;
  name: string;
  startDate: string | null;
  endDate: string | null;
  status: "draft" | "active" | "closed" | "archived";
  createdAt: string;
}
export interface Review {
  id: string;
  organisationId: string;
  employeeId: string;
  type: "manager" | "peer";
  cycleId: string | null;
  /** User or employee id of a manager review's reviewer. */
  reviewerId: string | null;
  /** The employee writing a peer review. */
  reviewerEmployeeId: string | null;
  overallRating: number | null;
  ratings: Record<string, number>;
  strengths: string | null;
  improvements: string | null;
  comments: string | null;
  status: "pending" | "in_progress" | "submitted" | "acknowledged" | "cancelled";
  recommendation: "increment" | "promotion" | "pip" | null;
  submittedAt: string | null;
  createdAt: string;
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
  organisationId: string;
  employeeId: string;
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
  createdAt: string;
}
export interface Pip {
  id: string;
  organisationId: string;
  employeeId: string;
  objectives: Array<{ title: string; dueDate: string | null; status: "pending" | "in_progress" | "done" | "missed" }>;
  endDate: string | null;
  notes: string | null;
  status: "active" | "completed" | "terminated";
  closeNote: string | null;
  createdAt: string;
}
export interface Competency {
  id: string;
  organisationId: string;
  name: string;
  category: string | null;
  description: string | null;
  isActive: boolean;
}
export interface PerfState {
  cycles: Cycle[];
  reviews: Review[];
  goals: Goal[];
  pips: Pip[];
  competencies: Competency[];
}

const CRITERIA = ["quality", "productivity", "communication", "teamwork", "initiative"];
const GOAL_STATUSES = ["on_track", "in_progress", "at_risk", "completed", "cancelled"];
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const OPEN: Review["status"][] = ["pending", "in_progress"];
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const day = (v: unknown) => (typeof v === "string" && DAY.test(v) ? v : null);
const num = (v: unknown) =>
  typeof v === "number" && Number.isFinite(v) ? v : typeof v === "string" && v.trim() && Number.isFinite(Number(v)) ? Number(v) : null;
const clamp = (n: number) => Math.max(0, Math.min(100, Math.round(n)));
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const daysFrom = (n: number) => new Date(Date.now() + n * 86_400_000).toISOString().slice(0, 10);

/** Progress of a measured value towards its target, 0–100 (0 without a target). */
export const towards = (current: number | null, target: number | null) => (target && target > 0 ? clamp(((current ?? 0) / target) * 100) : 0);

export function perfState(ctx: Ctx): PerfState {
  let s = ctx.store.ext.get("hrms-performance") as PerfState | undefined;
  if (!s) {
    s = { cycles: [], reviews: [], goals: [], pips: [], competencies: [] };
    ctx.store.ext.set("hrms-performance", s);
    seedPerformance(hrData(ctx), s);
  }
  return s;
}

function seedPerformance(d: HrData, s: PerfState): void {
  const at = (days: number) => new Date(Date.now() + days * 86_400_000).toISOString();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const who = (id: string) => d.employees.find((e) => e.organisationId === org && e.id === id);
    const [sam, milo, lena, tara, nina, jonas, hana] = ["e-sam", "e-member", "e-lena", "e-tara", "e-nina", "e-jonas", "e-hr"].map(who);
    if (!sam || !milo || !lena || !tara || !nina || !jonas || !hana || !lena.userId) continue;
    const cycle = (name: string, status: Cycle["status"], start: number | null, end: number | null) => {
      const c: Cycle = {
        id: newId(),
        organisationId: org,
        name,
        startDate: start === null ? null : daysFrom(start),
        endDate: end === null ? null : daysFrom(end),
        status,
        createdAt: at(start ?? -1),
      };
      s.cycles.push(c);
      return c;
    };
    const archived = cycle("Annual Review 2025", "archived", -400, -220);
    const closed = cycle("H1 Review", "closed", -200, -120);
    // Still active after its end: the cycle page shows it as completed.
    const overrun = cycle("Q3 Check-in", "active", -110, -20);
    const current = cycle("H2 Review", "active", -30, 60);
    cycle("Mid-year Calibration", "draft", null, null);
    cycle("Next Year Planning", "active", 90, 180);
    const review = (x: Partial<Review> & Pick<Review, "employeeId" | "cycleId" | "status">) => {
      const rated = x.status === "submitted" || x.status === "acknowledged";
      const r: Review = {
        id: newId(),
        organisationId: org,
        type: "manager",
        reviewerId: null,
        reviewerEmployeeId: null,
        overallRating: null,
        ratings: {},
        strengths: null,
        improvements: null,
        comments: null,
        recommendation: null,
        submittedAt: rated ? at(-10) : null,
        createdAt: at(-40),
        ...x,
      };
      s.reviews.push(r);
      return r;
    };
    const stars = (q: number, p: number, c: number, t: number, i: number) => ({ quality: q, productivity: p, communication: c, teamwork: t, initiative: i });
    review({
      employeeId: sam.id,
      cycleId: archived.id,
      status: "acknowledged",
      reviewerId: lena.userId,
      overallRating: 3,
      ratings: stars(3, 3, 4, 3, 3),
      submittedAt: at(-230),
      comments: "Solid first year.",
    });
    review({
      employeeId: sam.id,
      cycleId: closed.id,
      status: "acknowledged",
      reviewerId: lena.id,
      overallRating: 4,
      ratings: stars(4, 4, 3, 5, 4),
      strengths: "Owns the release train.",
      improvements: "Write designs down earlier.",
      submittedAt: at(-125),
      recommendation: "increment",
    });
    review({
      employeeId: milo.id,
      cycleId: current.id,
      status: "submitted",
      reviewerId: lena.userId,
      overallRating: 4,
      ratings: stars(4, 4, 4, 3, 4),
      strengths: "Careful reviews.",
    });
    review({
      employeeId: tara.id,
      cycleId: current.id,
      status: "acknowledged",
      reviewerId: lena.id,
      overallRating: 2,
      ratings: stars(2, 2, 3, 2, 2),
      improvements: "Estimates slip.",
    });
    review({ employeeId: nina.id, cycleId: current.id, status: "pending", reviewerId: hana.userId });
    review({ employeeId: jonas.id, cycleId: overrun.id, status: "cancelled", reviewerId: hana.userId });
    review({ employeeId: tara.id, cycleId: overrun.id, status: "in_progress", reviewerId: lena.userId });
    // Peer reviews: one waiting for Sam, one Milo has started.
    review({ employeeId: milo.id, cycleId: current.id, type: "peer", status: "pending", reviewerEmployeeId: sam.id });
    review({ employeeId: tara.id, cycleId: current.id, type: "peer", status: "in_progress", reviewerEmployeeId: milo.id });
    review({
      employeeId: milo.id,
      cycleId: closed.id,
      type: "peer",
      status: "submitted",
      reviewerEmployeeId: tara.id,
      overallRating: 5,
      ratings: stars(5, 4, 5, 5, 4),
    });

    const goal = (x: Partial<Goal> & Pick<Goal, "employeeId" | "title" | "kind">) => {
      const g: Goal = {
        id: newId(),
        organisationId: org,
        description: null,
        cycleId: current.id,
        metric: null,
        targetValue: null,
        currentValue: null,
        targetDate: daysFrom(50),
        progress: 0,
        status: "on_track",
        keyResults: [],
        createdAt: at(-25),
        ...x,
      };
      s.goals.push(g);
      return g;
    };
    goal({ employeeId: sam.id, kind: "goal", title: "Ship the offline mode", progress: 60, status: "in_progress" });
    const kr = (title: string, targetValue: number | null, currentValue: number, unit: string | null): KeyResult => ({
      id: newId(),
      title,
      targetValue,
      currentValue,
      unit,
      progress: towards(currentValue, targetValue),
    });
    const okr = goal({
      employeeId: sam.id,
      kind: "okr",
      title: "Make releases boring",
      keyResults: [kr("Rollbacks a quarter", 2, 1, "count"), kr("Automated checks", 90, 45, "%")],
    });
    okr.progress = clamp(okr.keyResults.reduce((n, k) => n + k.progress, 0) / okr.keyResults.length);
    goal({ employeeId: sam.id, kind: "kpi", title: "Weekly releases", metric: "Release cadence", targetValue: 4, currentValue: 2, progress: 50 });
    goal({ employeeId: milo.id, kind: "goal", title: "Document the sync protocol", progress: 20, status: "at_risk" });
    goal({ employeeId: tara.id, kind: "goal", title: "Pair on estimates", progress: 100, status: "completed", cycleId: closed.id });

    s.pips.push({
      id: newId(),
      organisationId: org,
      employeeId: jonas.id,
      objectives: [
        { title: "Close tickets within two days", dueDate: daysFrom(20), status: "in_progress" },
        { title: "Weekly check-in notes", dueDate: daysFrom(40), status: "done" },
      ],
      endDate: daysFrom(45),
      notes: "Agreed with Jonas.",
      status: "active",
      closeNote: null,
      createdAt: at(-15),
    });
    for (const [name, category, isActive] of [
      ["Code review", "Engineering", true],
      ["Stakeholder communication", "Leadership", true],
      ["Legacy tooling", "Engineering", false],
    ] as const)
      s.competencies.push({ id: newId(), organisationId: org, name, category, description: null, isActive });
  }
}

const person = (e: Employee | undefined) => (e ? { id: e.id, firstName: e.firstName, lastName: e.lastName } : null);

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => perfState(ctx);
  const D = () => hrData(ctx);
  const emp = (id: string | null | undefined) => (id ? D().employees.find((e) => e.id === id) : undefined);
  const manager = (c: HrCaller) => holds(ctx, c, "hrms.performance.manage");
  const viewer = (c: HrCaller) => manager(c) || holds(ctx, c, "hrms.performance.view");
  const changed = (c: HrCaller, tag: string, id: string) => hrChanged(ctx, c.orgId, `performance.${tag}`, id);
  const mine = <T extends { organisationId: string; id: string }>(list: T[], c: HrCaller, id: string | undefined) =>
    list.find((x) => x.id === id && x.organisationId === c.orgId);

  // A list of many looks people and cycles up by id once for the answer, not once per item: an
  // organisation's reviews run to tens of thousands.
  interface Lookup {
    emp(id: string | null | undefined): Employee | undefined;
    cycle(id: string | null): Cycle | undefined;
  }
  const single: Lookup = { emp, cycle: (id) => S().cycles.find((y) => y.id === id) };
  const firstById = <T extends { id: string }>(list: readonly T[]) => {
    const m = new Map<string, T>();
    for (const x of list) if (!m.has(x.id)) m.set(x.id, x);
    return m;
  };
  const indexed = (): Lookup => {
    const people = firstById(D().employees);
    const cycles = firstById(S().cycles);
    return { emp: (id) => (id ? people.get(id) : undefined), cycle: (id) => (id === null ? undefined : cycles.get(id)) };
  };

  // Cycles.
  const cycleView = (x: Cycle, counts?: ReadonlyMap<string | null, number>) => ({
    ...x,
    _count: { reviews: counts ? (counts.get(x.id) ?? 0) : S().reviews.filter((v) => v.cycleId === x.id).length },
  });
  r.get("/hrms/performance/cycles", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const counts = new Map<string | null, number>();
    for (const v of S().reviews) counts.set(v.cycleId, (counts.get(v.cycleId) ?? 0) + 1);
    res.json(
      S()
        .cycles.filter((x) => x.organisationId === c.orgId)
        .sort((a, b) => (b.startDate ?? "").localeCompare(a.startDate ?? ""))
        .map((x) => cycleView(x, counts)),
    );
  });
  r.post("/hrms/performance/cycles", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    if (!name) return invalid(res, "name should not be empty");
    const startDate = day(b.startDate);
    const endDate = day(b.endDate);
    if (startDate && endDate && endDate < startDate) return invalid(res, "endDate must not be before startDate");
    const x: Cycle = { id: newId(), organisationId: c.orgId, name, startDate, endDate, status: "draft", createdAt: now() };
    S().cycles.push(x);
    changed(c, "cycle.created", x.id);
    res.json(cycleView(x), 201);
  });
  // draft → active → closed → archived; archive from any state but archived; an overrun cycle may be re-activated.
  const MOVES: Record<string, Cycle["status"][]> = { active: ["draft", "closed", "active"], closed: ["active"], archived: ["draft", "active", "closed"] };
  r.patch("/hrms/performance/cycles/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const x = mine(S().cycles, c, req.params.id);
    if (!x) return res.error(404, "Review cycle not found", "NOT_FOUND");
    const to = String(req.body?.status ?? "");
    const from = MOVES[to];
    if (!from) return invalid(res, "status must be one of active, closed, archived");
    if (!from.includes(x.status)) return res.error(409, `A ${x.status} cycle cannot become ${to}`, "INVALID_STATE");
    x.status = to as Cycle["status"];
    changed(c, `cycle.${to}`, x.id);
    res.json(cycleView(x));
  });

  // Reviews.
  const isReviewer = (c: HrCaller, x: Review) =>
    (!!x.reviewerId && (x.reviewerId === c.user.id || x.reviewerId === c.self?.id)) || (!!x.reviewerEmployeeId && x.reviewerEmployeeId === c.self?.id);
  const isReviewed = (c: HrCaller, x: Review) => !!c.self && x.employeeId === c.self.id;
  const sees = (c: HrCaller, x: Review, at: Lookup = single, mayView = () => viewer(c)) => {
    if (x.organisationId !== c.orgId) return false;
    if (isReviewer(c, x) || isReviewed(c, x)) return true;
    const e = at.emp(x.employeeId);
    return mayView() && !!e && reaches(D(), c, e);
  };
  const reviewView = (x: Review, at: Lookup = single) => {
    const cyc = at.cycle(x.cycleId);
    const { employeeId: _e, cycleId: _c, reviewerEmployeeId, ...rest } = x;
    return {
      ...rest,
      cycleId: x.cycleId,
      employee: person(at.emp(x.employeeId)),
      cycle: cyc ? { id: cyc.id, name: cyc.name } : null,
      reviewerEmployee: person(at.emp(reviewerEmployeeId)),
    };
  };
  r.get("/hrms/performance/reviews", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const q = req.query;
    const pending = q.get("pendingMyReview") === "true";
    const at = indexed();
    const mayView = viewer(c);
    res.json(
      S()
        .reviews.filter(
          (x) =>
            sees(c, x, at, () => mayView) &&
            (!q.get("cycleId") || x.cycleId === q.get("cycleId")) &&
            (!q.get("employeeId") || x.employeeId === q.get("employeeId")) &&
            (!q.get("type") || x.type === q.get("type")) &&
            (!pending || (x.type === "peer" && !!c.self && x.reviewerEmployeeId === c.self.id && OPEN.includes(x.status))),
        )
        // Instants in one format order as text; a collator's compare costs seconds over tens of thousands.
        .sort((a, b) => (a.createdAt < b.createdAt ? 1 : a.createdAt > b.createdAt ? -1 : 0))
        .map((x) => reviewView(x, at)),
    );
  });
  r.post("/hrms/performance/reviews", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const b = req.body ?? {};
    const cyc = mine(S().cycles, c, text(b.cycleId) ?? undefined);
    if (!cyc) return invalid(res, "cycleId is not a cycle of this organisation");
    if (!reachesId(D(), c, b.employeeId)) return invalid(res, "employeeId is not an employee you reach");
    const type = b.type === "peer" ? "peer" : "manager";
    const reviewerEmployeeId = type === "peer" ? text(b.reviewerEmployeeId) : null;
    if (type === "peer" && (!reviewerEmployeeId || reviewerEmployeeId === b.employeeId || !emp(reviewerEmployeeId)))
      return invalid(res, "reviewerEmployeeId must be another employee");
    // A manager review without a reviewer goes to the employee's line manager.
    const reviewerId = type === "manager" ? (text(b.reviewerId) ?? emp(b.employeeId)?.managerEmployeeId ?? null) : null;
    const x: Review = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: b.employeeId,
      type,
      cycleId: cyc.id,
      reviewerId,
      reviewerEmployeeId,
      overallRating: null,
      ratings: {},
      strengths: null,
      improvements: null,
      comments: null,
      status: "pending",
      recommendation: null,
      submittedAt: null,
      createdAt: now(),
    };
    S().reviews.push(x);
    changed(c, "review.created", x.id);
    res.json(reviewView(x), 201);
  });
  const reviewOf = (c: HrCaller, id: string | undefined) => S().reviews.find((x) => x.id === id && sees(c, x));
  r.patch("/hrms/performance/reviews/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const x = reviewOf(c, req.params.id);
    if (!x) return res.error(404, "Review not found", "NOT_FOUND");
    if (!manager(c) && !isReviewer(c, x)) return res.error(403, "Only the reviewer can write this review", "FORBIDDEN");
    if (!OPEN.includes(x.status)) return res.error(409, `A ${x.status} review cannot be changed`, "INVALID_STATE");
    const b = req.body ?? {};
    const star = (v: unknown) =>
      v === null || v === undefined ? null : Number.isInteger(v) && (v as number) >= 1 && (v as number) <= 5 ? (v as number) : undefined;
    const overall = star(b.overallRating);
    if (overall === undefined) return invalid(res, "overallRating must be 1–5 or null");
    const ratings: Record<string, number> = {};
    for (const [k, v] of Object.entries((b.ratings ?? {}) as Record<string, unknown>)) {
      if (!CRITERIA.includes(k)) return invalid(res, `ratings.${k} is not a criterion`);
      const n = star(v);
      if (n === undefined) return invalid(res, `ratings.${k} must be 1–5`);
      if (n !== null) ratings[k] = n;
    }
    Object.assign(x, { overallRating: overall, ratings, strengths: text(b.strengths), improvements: text(b.improvements), comments: text(b.comments) });
    x.status = "submitted";
    x.submittedAt = now();
    changed(c, "review.submitted", x.id);
    res.json(reviewView(x));
  });
  r.post("/hrms/performance/reviews/:id/acknowledge", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const x = reviewOf(c, req.params.id);
    if (!x) return res.error(404, "Review not found", "NOT_FOUND");
    if (!isReviewed(c, x)) return res.error(403, "Only the reviewed employee can acknowledge", "FORBIDDEN");
    if (x.status !== "submitted") return res.error(409, "Only a submitted review can be acknowledged", "INVALID_STATE");
    x.status = "acknowledged";
    changed(c, "review.acknowledged", x.id);
    res.json(reviewView(x));
  });
  r.post("/hrms/performance/peer-requests", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const b = req.body ?? {};
    if (!reachesId(D(), c, b.employeeId)) return invalid(res, "employeeId is not an employee you reach");
    const cycleId = text(b.cycleId);
    if (cycleId && !mine(S().cycles, c, cycleId)) return invalid(res, "cycleId is not a cycle of this organisation");
    const ids = Array.isArray(b.reviewerEmployeeIds) ? [...new Set<string>(b.reviewerEmployeeIds.map(String))] : [];
    if (!ids.length) return invalid(res, "reviewerEmployeeIds should not be empty");
    if (ids.some((id) => id === b.employeeId || emp(id)?.organisationId !== c.orgId))
      return invalid(res, "reviewerEmployeeIds must be other employees of this organisation");
    const made = ids.map((reviewerEmployeeId): Review => ({
      id: newId(),
      organisationId: c.orgId,
      employeeId: b.employeeId,
      type: "peer",
      cycleId,
      reviewerId: null,
      reviewerEmployeeId,
      overallRating: null,
      ratings: {},
      strengths: null,
      improvements: null,
      comments: null,
      status: "pending",
      recommendation: null,
      submittedAt: null,
      createdAt: now(),
    }));
    S().reviews.push(...made);
    changed(c, "review.nominated", b.employeeId);
    res.json(
      made.map((x) => reviewView(x)),
      201,
    );
  });
  r.post("/hrms/performance/peer-requests/:id/decline", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const x = reviewOf(c, req.params.id);
    if (!x || x.type !== "peer") return res.error(404, "Peer review not found", "NOT_FOUND");
    if (!c.self || x.reviewerEmployeeId !== c.self.id) return res.error(403, "Only the nominated reviewer can decline", "FORBIDDEN");
    if (!OPEN.includes(x.status)) return res.error(409, `A ${x.status} review cannot be declined`, "INVALID_STATE");
    x.status = "cancelled";
    changed(c, "review.declined", x.id);
    res.json(reviewView(x));
  });
  r.post("/hrms/performance/reviews/:id/recommend", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const x = reviewOf(c, req.params.id);
    if (!x) return res.error(404, "Review not found", "NOT_FOUND");
    if (x.status !== "submitted" && x.status !== "acknowledged") return res.error(409, "Only a submitted review takes a recommendation", "INVALID_STATE");
    if (x.recommendation) return res.error(409, "This review already has a recommendation", "CONFLICT");
    const b = req.body ?? {};
    const kind = String(b.recommendation ?? "");
    const e = emp(x.employeeId)!;
    const note = text(b.note);
    if (kind === "increment" || kind === "promotion") {
      const ctc = num(b.proposedSalary?.ctc);
      if (!ctc || ctc <= 0) return invalid(res, "proposedSalary.ctc must be above 0");
      const reviewer = emp(x.reviewerEmployeeId) ?? emp(x.reviewerId) ?? D().employees.find((y) => y.userId === x.reviewerId && y.organisationId === c.orgId);
      const sal = e.salary;
      compState(ctx).revisions.push({
        id: newId(),
        organisationId: c.orgId,
        employeeId: e.id,
        type: kind,
        cycleId: null,
        currentSalary: { base: sal?.base ?? 0, hra: sal?.hra ?? 0, specialAllowance: sal?.specialAllowance ?? 0, otherAllowances: sal?.otherAllowances ?? 0 },
        // The proposal is a yearly CTC; salaries are kept monthly.
        proposedSalary: { base: Math.round(ctc / 12), hra: 0, specialAllowance: 0, otherAllowances: 0 },
        bonusAmount: null,
        currency: String(b.proposedSalary?.currency ?? "INR"),
        effectiveDate: day(b.effectiveDate),
        reason: note ?? `Recommended in a performance review`,
        reviewNote: null,
        recommendedBy: reviewer ? { firstName: reviewer.firstName, lastName: reviewer.lastName } : null,
        status: "draft",
        createdAt: now(),
      });
      hrChanged(ctx, c.orgId, "compensation.revision.created", e.id);
    } else if (kind === "pip") {
      const objectives = (Array.isArray(b.objectives) ? b.objectives : [])
        .map((o: { title?: unknown }) => text(o?.title))
        .filter((t: string | null): t is string => !!t);
      if (!objectives.length) return invalid(res, "objectives should not be empty");
      S().pips.push({
        id: newId(),
        organisationId: c.orgId,
        employeeId: e.id,
        objectives: objectives.map((title: string) => ({ title, dueDate: null, status: "pending" as const })),
        endDate: day(b.effectiveDate),
        notes: note,
        status: "active",
        closeNote: null,
        createdAt: now(),
      });
    } else return invalid(res, "recommendation must be one of increment, promotion, pip");
    x.recommendation = kind;
    changed(c, "review.recommended", x.id);
    res.json(reviewView(x));
  });

  // Goals: anyone with a record keeps their own; others' need the manage right.
  const goalView = (g: Goal) => ({ ...g, employee: person(emp(g.employeeId)) });
  const ownsOrManages = (c: HrCaller, employeeId: string) => (!!c.self && c.self.id === employeeId) || (manager(c) && reachesId(D(), c, employeeId));
  r.get("/hrms/goals", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const q = req.query;
    res.json(
      S()
        .goals.filter(
          (g) =>
            g.organisationId === c.orgId &&
            ((!!c.self && g.employeeId === c.self.id) || (viewer(c) && reachesId(D(), c, g.employeeId))) &&
            (!q.get("cycleId") || g.cycleId === q.get("cycleId")) &&
            (!q.get("employeeId") || g.employeeId === q.get("employeeId")),
        )
        .map(goalView),
    );
  });
  r.post("/hrms/goals", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const b = req.body ?? {};
    const employeeId = text(b.employeeId) ?? c.self?.id;
    if (!employeeId) return invalid(res, "employeeId is required");
    if (!ownsOrManages(c, employeeId)) return res.error(403, "Only managers set goals for others", "FORBIDDEN");
    const kind = ["goal", "okr", "kpi"].includes(b.kind) ? b.kind : "goal";
    const title = text(b.title);
    if (!title) return invalid(res, "title should not be empty");
    const cycleId = text(b.cycleId);
    if (cycleId && !mine(S().cycles, c, cycleId)) return invalid(res, "cycleId is not a cycle of this organisation");
    const metric = text(b.metric);
    const targetValue = num(b.targetValue);
    if (kind === "kpi" && (!metric || targetValue === null)) return invalid(res, "a KPI needs a metric and a target");
    const keyResults: KeyResult[] = [];
    for (const k of kind === "okr" && Array.isArray(b.keyResults) ? b.keyResults : []) {
      const t = text(k?.title);
      if (!t) return invalid(res, "every key result needs a title");
      keyResults.push({ id: newId(), title: t, targetValue: num(k.targetValue), currentValue: 0, unit: text(k.unit), progress: 0 });
    }
    const g: Goal = {
      id: newId(),
      organisationId: c.orgId,
      employeeId,
      kind,
      title,
      description: text(b.description),
      cycleId,
      metric: kind === "kpi" ? metric : null,
      targetValue: kind === "kpi" ? targetValue : null,
      currentValue: kind === "kpi" ? 0 : null,
      targetDate: day(b.targetDate),
      progress: 0,
      status: "on_track",
      keyResults,
      createdAt: now(),
    };
    S().goals.push(g);
    changed(c, "goal.created", g.id);
    res.json(goalView(g), 201);
  });
  const goalOf = (c: HrCaller, id: string | undefined, res: Reply) => {
    const g = S().goals.find((x) => x.id === id && x.organisationId === c.orgId);
    if (!g || !((!!c.self && g.employeeId === c.self.id) || (viewer(c) && reachesId(D(), c, g.employeeId)))) {
      res.error(404, "Goal not found", "NOT_FOUND");
      return undefined;
    }
    if (!ownsOrManages(c, g.employeeId)) {
      res.error(403, "Only the goal's owner or a manager can change it", "FORBIDDEN");
      return undefined;
    }
    return g;
  };
  r.patch("/hrms/goals/key-results/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const owner = S().goals.find((g) => g.organisationId === c.orgId && g.keyResults.some((k) => k.id === req.params.id));
    const g = owner && goalOf(c, owner.id, res);
    if (!owner) return res.error(404, "Key result not found", "NOT_FOUND");
    if (!g) return;
    const v = num(req.body?.currentValue);
    if (v === null || v < 0) return invalid(res, "currentValue must be a number of 0 or more");
    const k = g.keyResults.find((x) => x.id === req.params.id)!;
    k.currentValue = v;
    k.progress = towards(v, k.targetValue);
    g.progress = clamp(g.keyResults.reduce((n, x) => n + x.progress, 0) / g.keyResults.length);
    changed(c, "goal.updated", g.id);
    res.json(goalView(g));
  });
  r.patch("/hrms/goals/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    const g = goalOf(c, req.params.id, res);
    if (!g) return;
    const b = req.body ?? {};
    if (b.progress !== undefined) {
      const p = num(b.progress);
      if (p === null) return invalid(res, "progress must be a number");
      g.progress = clamp(p);
    }
    if (b.status !== undefined) {
      if (!GOAL_STATUSES.includes(b.status)) return invalid(res, `status must be one of ${GOAL_STATUSES.join(", ")}`);
      g.status = b.status;
    }
    if (b.currentValue !== undefined) {
      const v = num(b.currentValue);
      if (v === null || v < 0 || g.kind !== "kpi") return invalid(res, "currentValue is a KPI's number of 0 or more");
      g.currentValue = v;
      g.progress = towards(v, g.targetValue);
    }
    changed(c, "goal.updated", g.id);
    res.json(goalView(g));
  });

  // Improvement plans.
  const pipView = (p: Pip) => ({ ...p, employee: person(emp(p.employeeId)) });
  const objectivesOf = (v: unknown) =>
    (Array.isArray(v) ? v : [])
      .map((o: Record<string, unknown>) => ({
        title: text(o?.title) ?? "",
        dueDate: day(o?.dueDate),
        status: (["pending", "in_progress", "done", "missed"].includes(String(o?.status)) ? o.status : "pending") as Pip["objectives"][number]["status"],
      }))
      .filter((o) => o.title);
  r.get("/hrms/performance/pips", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage");
    if (!c) return;
    const q = req.query;
    res.json(
      S()
        .pips.filter(
          (p) =>
            p.organisationId === c.orgId &&
            reachesId(D(), c, p.employeeId) &&
            (!q.get("status") || p.status === q.get("status")) &&
            (!q.get("employeeId") || p.employeeId === q.get("employeeId")),
        )
        .map(pipView),
    );
  });
  r.post("/hrms/performance/pips", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const b = req.body ?? {};
    if (!reachesId(D(), c, b.employeeId)) return invalid(res, "employeeId is not an employee you reach");
    const objectives = objectivesOf(b.objectives);
    if (!objectives.length) return invalid(res, "objectives should not be empty");
    const p: Pip = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: b.employeeId,
      objectives,
      endDate: day(b.endDate),
      notes: text(b.notes),
      status: "active",
      closeNote: null,
      createdAt: now(),
    };
    S().pips.push(p);
    changed(c, "pip.created", p.id);
    res.json(pipView(p), 201);
  });
  const pipOf = (c: HrCaller, id: string | undefined) => S().pips.find((p) => p.id === id && p.organisationId === c.orgId && reachesId(D(), c, p.employeeId));
  r.patch("/hrms/performance/pips/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const p = pipOf(c, req.params.id);
    if (!p) return res.error(404, "Improvement plan not found", "NOT_FOUND");
    if (p.status !== "active") return res.error(409, "Only an active plan can be edited", "INVALID_STATE");
    const b = req.body ?? {};
    if (b.objectives !== undefined) {
      const objectives = objectivesOf(b.objectives);
      if (!objectives.length) return invalid(res, "at least one objective must remain");
      p.objectives = objectives;
    }
    if (b.endDate !== undefined) p.endDate = day(b.endDate);
    if (b.notes !== undefined) p.notes = text(b.notes);
    changed(c, "pip.updated", p.id);
    res.json(pipView(p));
  });
  r.post("/hrms/performance/pips/:id/close", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const p = pipOf(c, req.params.id);
    if (!p) return res.error(404, "Improvement plan not found", "NOT_FOUND");
    const to = req.body?.status;
    if (to !== "completed" && to !== "terminated") return invalid(res, "status must be one of completed, terminated");
    if (p.status !== "active") return res.error(409, "Only an active plan can be closed", "INVALID_STATE");
    p.status = to;
    p.closeNote = text(req.body?.note);
    changed(c, `pip.${to}`, p.id);
    res.json(pipView(p));
  });

  // Competencies.
  r.get("/hrms/competencies", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.view", "hrms.performance.manage", "hrms.access");
    if (!c) return;
    res.json(S().competencies.filter((x) => x.organisationId === c.orgId));
  });
  const competencyFields = (b: Record<string, unknown>, x: Partial<Competency>) => {
    if (b.name !== undefined) x.name = text(b.name) ?? "";
    if (b.category !== undefined) x.category = text(b.category);
    if (b.description !== undefined) x.description = text(b.description);
    if (b.isActive !== undefined) x.isActive = b.isActive === true;
  };
  // Names are unique in an organisation regardless of case; a renamed competency may keep its own.
  const nameTaken = (orgId: string, name: string, self?: string) =>
    S().competencies.some((y) => y.organisationId === orgId && y.id !== self && y.name.toLowerCase() === name.toLowerCase());
  r.post("/hrms/competencies", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const x: Competency = { id: newId(), organisationId: c.orgId, name: "", category: null, description: null, isActive: true };
    competencyFields(req.body ?? {}, x);
    if (!x.name) return invalid(res, "name should not be empty");
    if (nameTaken(c.orgId, x.name)) return res.error(409, "A competency of that name exists", "CONFLICT");
    S().competencies.push(x);
    changed(c, "competency.created", x.id);
    res.json(x, 201);
  });
  r.patch("/hrms/competencies/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.performance.manage");
    if (!c) return;
    const x = mine(S().competencies, c, req.params.id);
    if (!x) return res.error(404, "Competency not found", "NOT_FOUND");
    const next = { ...x };
    competencyFields(req.body ?? {}, next);
    if (!next.name) return invalid(res, "name should not be empty");
    if (nameTaken(c.orgId, next.name, x.id)) return res.error(409, "A competency of that name exists", "CONFLICT");
    Object.assign(x, next);
    changed(c, "competency.updated", x.id);
    res.json(x);
  });
}
