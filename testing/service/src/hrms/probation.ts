// Probation: started when a hired candidate is converted or by hand, with its reviews (completed by
// any viewer while the record is open) and the decision (confirm, extend — the end moves by the
// extension — or terminate).
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { hrCaller, reaches, refuse } from "./access.ts";
import { hrChanged } from "./events.ts";
import { addDays, caseOf, employeeOf, employeeRef, invalid, isDay, text, today, visibleCase } from "./lifecycle.ts";
import type { HrData, LifecycleCase } from "./records.ts";
import { hrData } from "./store.ts";

const VIEW = "hrms.probation.view";
const MANAGE = "hrms.probation.manage";
const OPEN = ["active", "extended"];

export interface ProbationReview {
  id: string;
  kind: string;
  dueAt: string;
  completedAt: string | null;
  rating: number | null;
  recommendation: string | null;
  comments: string | null;
}

export interface ProbationRecord extends LifecycleCase {
  startDate: string;
  endDate: string;
  extendedEndDate: string | null;
  durationDays: number;
  reviewerEmployeeId: string | null;
  reviews: ProbationReview[];
  decisionReason?: string | null;
}

const records = (d: HrData) => d.probation as ProbationRecord[];

/** Reviews at 30 and 60 days and a final one a week before the end. */
export function probationReviews(start: string, durationDays: number): ProbationReview[] {
  const review = (kind: string, at: number): ProbationReview => ({
    id: newId(),
    kind,
    dueAt: addDays(start, at),
    completedAt: null,
    rating: null,
    recommendation: null,
    comments: null,
  });
  const marks: ProbationReview[] = [];
  if (durationDays > 30) marks.push(review("30-day", 30));
  if (durationDays > 60) marks.push(review("60-day", 60));
  marks.push(review("Final", Math.max(0, durationDays - 7)));
  return marks;
}

export function startProbationFor(ctx: Ctx, orgId: string, employeeId: string, start: string, durationDays: number, reviewer: string | null): ProbationRecord {
  const p: ProbationRecord = {
    id: newId(),
    organisationId: orgId,
    employeeId,
    status: "active",
    startDate: start,
    endDate: addDays(start, durationDays),
    extendedEndDate: null,
    durationDays,
    reviewerEmployeeId: reviewer,
    reviews: probationReviews(start, durationDays),
    createdAt: now(),
  };
  records(hrData(ctx)).push(p);
  hrChanged(ctx, orgId, "probation.started", p.id);
  return p;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);
  const view = (p: ProbationRecord) => ({ ...p, employee: employeeRef(D(), p.employeeId) });

  r.get("/hrms/probation", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const status = req.query.get("status");
    const employeeId = req.query.get("employeeId");
    const d = D();
    res.json(
      records(d)
        .filter((p) => visibleCase(d, c, p) && (!status || p.status === status) && (!employeeId || p.employeeId === employeeId))
        .map(view),
    );
  });

  r.post("/hrms/probation", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const d = D();
    const b = (req.body ?? {}) as Record<string, unknown>;
    const e = employeeOf(d, b.employeeId);
    if (!e || e.organisationId !== c.orgId) return invalid(res, "Employee not found");
    if (!reaches(d, c, e)) return refuse(res);
    if (e.status === "terminated") return res.error(409, "A terminated employee cannot start a probation", "CONFLICT");
    if (records(d).some((p) => p.employeeId === e.id && OPEN.includes(p.status))) return res.error(409, "This employee is already on probation", "CONFLICT");
    if (b.startDate !== undefined && !isDay(b.startDate)) return invalid(res, "startDate must be a date");
    const days = b.durationDays ?? 90;
    if (!(typeof days === "number" && Number.isInteger(days) && days >= 1)) return invalid(res, "durationDays must be at least 1");
    const reviewer = b.reviewerEmployeeId ?? null;
    if (reviewer !== null && !employeeOf(d, reviewer)) return invalid(res, "Reviewer not found");
    const p = startProbationFor(
      ctx,
      c.orgId,
      e.id,
      isDay(b.startDate) ? b.startDate : today(ctx, c.orgId),
      days,
      (reviewer as string | null) ?? e.managerEmployeeId,
    );
    res.json(view(p), 201);
  });

  // Any viewer completes a review of an open record.
  r.post("/hrms/probation/:id/reviews/:reviewId/complete", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const p = caseOf(ctx, c, res, records(D()), req.params.id, "Probation record");
    if (!p) return;
    const rv = p.reviews.find((x) => x.id === req.params.reviewId);
    if (!rv) return res.error(404, "Review not found", "NOT_FOUND");
    if (!OPEN.includes(p.status)) return res.error(409, "This probation is closed", "CONFLICT");
    if (rv.completedAt) return res.error(409, "This review is already completed", "CONFLICT");
    const b = req.body ?? {};
    if (b.rating !== undefined && b.rating !== null && !(Number.isInteger(b.rating) && b.rating >= 1 && b.rating <= 5))
      return invalid(res, "rating must be between 1 and 5");
    rv.rating = typeof b.rating === "number" ? b.rating : null;
    rv.comments = text(b.comments);
    rv.recommendation = text(b.recommendation);
    rv.completedAt = now();
    hrChanged(ctx, c.orgId, "probation.review", p.id);
    res.json(view(p));
  });

  r.post("/hrms/probation/:id/decision", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const p = caseOf(ctx, c, res, records(D()), req.params.id, "Probation record");
    if (!p) return;
    if (!OPEN.includes(p.status)) return res.error(409, "This probation is closed", "CONFLICT");
    const b = req.body ?? {};
    if (!["confirmed", "extended", "terminated"].includes(b.decision)) return invalid(res, "decision must be confirmed, extended or terminated");
    if (b.decision === "extended") {
      const days = b.extensionDays ?? 30;
      if (!(Number.isInteger(days) && days >= 1)) return invalid(res, "extensionDays must be at least 1");
      p.extendedEndDate = addDays(p.extendedEndDate ?? p.endDate, days);
    }
    if (b.decision === "confirmed") {
      const e = employeeOf(D(), p.employeeId);
      if (e) e.confirmationDate = today(ctx, c.orgId);
    }
    p.status = b.decision;
    p.decisionReason = text(b.reason);
    hrChanged(ctx, c.orgId, "probation.decided", p.id);
    res.json(view(p));
  });
}
