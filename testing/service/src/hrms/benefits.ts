// Benefits: plans with their active enrollment counts, enrollments (the caller's own; others' only with
// "hrms.benefit.manage"), dependents on active enrollments, claims on the caller's own active
// enrollments, reviewed by benefit managers: submitted → approved → paid, or rejected.
import type { Ctx, Reply } from "../context.ts";
import { IDS } from "../seed.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

const TYPES = ["health_insurance", "life_insurance", "retirement", "meal", "transport", "wellness", "custom"];
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");

export interface BenefitState {
  plans: Array<{
    id: string;
    organisationId: string;
    name: string;
    type: string;
    provider: string | null;
    description: string | null;
    employeeContribution: number;
    employerContribution: number;
    currency: string;
    isActive: boolean;
    createdAt: string;
  }>;
  enrollments: Array<{
    id: string;
    organisationId: string;
    planId: string;
    employeeId: string;
    enrolledAt: string;
    status: string;
    dependents: Array<{ id: string; name: string; relationship: string; dateOfBirth: string | null }>;
  }>;
  claims: Array<{
    id: string;
    organisationId: string;
    enrollmentId: string;
    planId: string;
    employeeId: string;
    amount: number;
    currency: string;
    description: string;
    receiptFileId: string | null;
    reviewNote: string | null;
    status: string;
    createdAt: string;
  }>;
}

export function benefitState(ctx: Ctx): BenefitState {
  let s = ctx.store.ext.get("hrms-benefits") as BenefitState | undefined;
  if (!s) {
    s = { plans: [], enrollments: [], claims: [] };
    ctx.store.ext.set("hrms-benefits", s);
    seedBenefits(hrData(ctx), s);
  }
  return s;
}

/** The stored file of the seeded paid claim's receipt (a PDF; routes/hrms-benefit-files.ts stores it). */
export const RECEIPT_FILE_ID = "file-claim-receipt";

function seedBenefits(d: HrData, s: BenefitState): void {
  const year = new Date().getUTCFullYear();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const k = (id: string) => `${id}-${org.slice(0, 4)}`;
    const plan = (id: string, name: string, type: string, provider: string | null, ee: number, er: number, isActive = true) =>
      s.plans.push({
        id: k(id),
        organisationId: org,
        name,
        type,
        provider,
        description: null,
        employeeContribution: ee,
        employerContribution: er,
        currency: "INR",
        isActive,
        createdAt: `${year - 1}-01-02T09:00:00.000Z`,
      });
    plan("bp-health", "Family Health Cover", "health_insurance", "Star Health", 500, 2500);
    plan("bp-life", "Term Life", "life_insurance", "LIC", 0, 800);
    plan("bp-meal", "Meal Card", "meal", "Sodexo", 0, 2200);
    plan("bp-gym", "Gym Membership", "wellness", null, 300, 700);
    plan("bp-old", "Old Transport Pass", "transport", "City Metro", 0, 1000, false);
    // Sam: one enrollment from last year with a spouse, one this year; claims across both years.
    const sam = d.employees.find((e) => e.organisationId === org && e.id === "e-sam") ?? d.employees.find((e) => e.organisationId === org);
    if (!sam) continue;
    // Ids like the service's: the references the app shows are made from their last characters.
    const health = newId();
    s.enrollments.push(
      {
        id: health,
        organisationId: org,
        planId: k("bp-health"),
        employeeId: sam.id,
        enrolledAt: `${year - 1}-03-01T09:00:00.000Z`,
        status: "active",
        dependents: [{ id: newId(), name: "Maya Ortiz", relationship: "Spouse", dateOfBirth: "1990-06-12" }],
      },
      {
        id: newId(),
        organisationId: org,
        planId: k("bp-meal"),
        employeeId: sam.id,
        enrolledAt: `${year}-02-01T09:00:00.000Z`,
        status: "active",
        dependents: [],
      },
    );
    const other = d.employees.find((e) => e.organisationId === org && e.id !== sam.id && e.status === "active");
    if (other)
      s.enrollments.push({
        id: newId(),
        organisationId: org,
        planId: k("bp-health"),
        employeeId: other.id,
        enrolledAt: `${year}-01-15T09:00:00.000Z`,
        status: "cancelled",
        dependents: [],
      });
    const claim = (id: string, amount: number, description: string, status: string, createdAt: string, receipt: string | null = null) =>
      s.claims.push({
        id: `${id}-${newId()}`,
        organisationId: org,
        enrollmentId: health,
        planId: k("bp-health"),
        employeeId: sam.id,
        amount,
        currency: "INR",
        description,
        receiptFileId: receipt,
        reviewNote: status === "rejected" ? "Not covered" : null,
        status,
        createdAt,
      });
    claim("cl-last", 12000, "Dental treatment", "paid", `${year - 1}-07-10T09:00:00.000Z`);
    claim("cl-paid", 8000, "Physiotherapy", "paid", `${year}-03-10T09:00:00.000Z`, org === IDS.orgMain ? RECEIPT_FILE_ID : null);
    claim("cl-open", 4500, "Eye test and glasses", "submitted", `${year}-09-02T09:00:00.000Z`);
    claim("cl-no", 3000, "Spa day", "rejected", `${year}-05-02T09:00:00.000Z`);
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => benefitState(ctx);
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.benefit.manage");
  const emp = (d: HrData, id: string) => {
    const e = d.employees.find((x) => x.id === id);
    return e ? { id: e.id, firstName: e.firstName, lastName: e.lastName } : null;
  };
  const planView = (s: BenefitState) => (p: BenefitState["plans"][number]) => ({
    ...p,
    _count: { enrollments: s.enrollments.filter((x) => x.planId === p.id && x.status === "active").length },
  });
  const enrollmentView = (d: HrData, s: BenefitState) => (x: BenefitState["enrollments"][number]) => {
    const p = s.plans.find((y) => y.id === x.planId);
    return { ...x, plan: p ? planView(s)(p) : null, employee: emp(d, x.employeeId) };
  };
  const claimView = (d: HrData, s: BenefitState) => (x: BenefitState["claims"][number]) => ({
    ...x,
    plan: { name: s.plans.find((p) => p.id === x.planId)?.name ?? null },
    employee: emp(d, x.employeeId),
  });
  /** Whose records a caller reaches: managers everyone in scope, others only themselves. */
  const sees = (c: HrCaller, employeeId: string) => (manage(c) ? reachesId(D(), c, employeeId) : employeeId === c.self?.id);
  const enrollmentOf = (c: HrCaller, id: string | undefined) =>
    S().enrollments.find((x) => x.id === id && x.organisationId === c.orgId && sees(c, x.employeeId));

  r.get("/hrms/benefits/plans", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const all = req.query.get("includeInactive") === "true";
    res.json(
      S()
        .plans.filter((p) => p.organisationId === c.orgId && (all || p.isActive))
        .map(planView(S())),
    );
  });
  const planBody = (b: Record<string, unknown>): Partial<BenefitState["plans"][number]> | string => {
    const name = text(b.name);
    if (!name) return "name should not be empty";
    if (!TYPES.includes(String(b.type))) return "type is not known";
    const ee = num(b.employeeContribution ?? 0);
    const er = num(b.employerContribution ?? 0);
    if (ee === null || er === null) return "contributions must be amounts of 0 or more";
    return { name, type: String(b.type), provider: text(b.provider), description: text(b.description), employeeContribution: ee, employerContribution: er };
  };
  r.post("/hrms/benefits/plans", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.benefit.manage");
    if (!c) return;
    const body = planBody(req.body ?? {});
    if (typeof body === "string") return invalid(res, body);
    const p = { id: newId(), organisationId: c.orgId, currency: "INR", isActive: true, createdAt: now(), ...body } as BenefitState["plans"][number];
    S().plans.push(p);
    res.json(planView(S())(p), 201);
  });
  r.patch("/hrms/benefits/plans/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.benefit.manage");
    if (!c) return;
    const p = S().plans.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!p) return res.error(404, "Plan not found", "NOT_FOUND");
    const body = planBody({ ...p, ...(req.body ?? {}) });
    if (typeof body === "string") return invalid(res, body);
    Object.assign(p, body, typeof req.body?.isActive === "boolean" ? { isActive: req.body.isActive } : {});
    res.json(planView(S())(p));
  });

  r.get("/hrms/benefits/enrollments", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const q = (k: string) => req.query.get(k);
    if (q("employeeId") && !sees(c, q("employeeId")!)) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    res.json(
      S()
        .enrollments.filter((x) => x.organisationId === c.orgId && sees(c, x.employeeId))
        .filter(
          (x) =>
            (!q("employeeId") || x.employeeId === q("employeeId")) && (!q("planId") || x.planId === q("planId")) && (!q("status") || x.status === q("status")),
        )
        .map(enrollmentView(D(), S())),
    );
  });
  r.post("/hrms/benefits/enrollments", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const b = req.body ?? {};
    const employeeId = text(b.employeeId) ?? c.self?.id;
    if (!employeeId) return res.error(403, "No employee record", "FORBIDDEN");
    if (employeeId !== c.self?.id && !(manage(c) && reachesId(D(), c, employeeId))) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    const p = S().plans.find((x) => x.id === b.planId && x.organisationId === c.orgId && x.isActive);
    if (!p) return invalid(res, "planId is not an active plan");
    if (S().enrollments.some((x) => x.planId === p.id && x.employeeId === employeeId && x.status === "active"))
      return res.error(409, "Already enrolled in this plan", "CONFLICT");
    const x = { id: newId(), organisationId: c.orgId, planId: p.id, employeeId, enrolledAt: now(), status: "active", dependents: [] };
    S().enrollments.push(x);
    res.json(enrollmentView(D(), S())(x), 201);
  });
  r.post("/hrms/benefits/enrollments/:id/cancel", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = enrollmentOf(c, req.params.id);
    if (!x) return res.error(404, "Enrollment not found", "NOT_FOUND");
    if (x.status !== "active") return res.error(409, "Only an active enrollment can be cancelled", "CONFLICT");
    x.status = "cancelled";
    res.json(enrollmentView(D(), S())(x));
  });
  r.post("/hrms/benefits/enrollments/:id/dependents", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = enrollmentOf(c, req.params.id);
    if (!x) return res.error(404, "Enrollment not found", "NOT_FOUND");
    if (x.status !== "active") return res.error(409, "Dependents can only be added to an active enrollment", "CONFLICT");
    const b = req.body ?? {};
    const name = text(b.name);
    const relationship = text(b.relationship);
    if (!name || !relationship) return invalid(res, "name and relationship should not be empty");
    const dob = typeof b.dateOfBirth === "string" && /^\d{4}-\d{2}-\d{2}$/.test(b.dateOfBirth) ? b.dateOfBirth : null;
    const dep = { id: newId(), name, relationship, dateOfBirth: dob };
    x.dependents.push(dep);
    res.json(dep, 201);
  });
  r.delete("/hrms/benefits/dependents/:id", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = S().enrollments.find((y) => y.organisationId === c.orgId && sees(c, y.employeeId) && y.dependents.some((dep) => dep.id === req.params.id));
    if (!x) return res.error(404, "Dependent not found", "NOT_FOUND");
    if (x.status !== "active") return res.error(409, "Dependents can only be removed from an active enrollment", "CONFLICT");
    x.dependents = x.dependents.filter((dep) => dep.id !== req.params.id);
    res.empty(204);
  });

  r.get("/hrms/benefits/claims", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const q = (k: string) => req.query.get(k);
    if (q("employeeId") && !sees(c, q("employeeId")!)) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    res.json(
      S()
        .claims.filter((x) => x.organisationId === c.orgId && sees(c, x.employeeId))
        .filter((x) => (!q("employeeId") || x.employeeId === q("employeeId")) && (!q("status") || x.status === q("status")))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(claimView(D(), S())),
    );
  });
  // Claims are filed on the caller's own active enrollments only, managers included.
  r.post("/hrms/benefits/claims", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const b = req.body ?? {};
    const x = S().enrollments.find((y) => y.id === b.enrollmentId && y.organisationId === c.orgId);
    if (!x || x.employeeId !== c.self?.id) return invalid(res, "enrollmentId is not one of your enrollments");
    if (x.status !== "active") return res.error(409, "Claims can only be filed on an active enrollment", "CONFLICT");
    const amount = num(b.amount);
    const description = text(b.description);
    if (amount === null) return invalid(res, "amount must be a number of 0 or more");
    if (!description) return invalid(res, "description should not be empty");
    const p = S().plans.find((y) => y.id === x.planId);
    const claim = {
      id: newId(),
      organisationId: c.orgId,
      enrollmentId: x.id,
      planId: x.planId,
      employeeId: x.employeeId,
      amount,
      currency: p?.currency ?? "INR",
      description,
      receiptFileId: text(b.receiptFileId),
      reviewNote: null,
      status: "submitted",
      createdAt: now(),
    };
    S().claims.push(claim);
    res.json(claimView(D(), S())(claim), 201);
  });
  r.post("/hrms/benefits/claims/:id/review", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.benefit.manage");
    if (!c) return;
    const x = S().claims.find((y) => y.id === req.params.id && y.organisationId === c.orgId && reachesId(D(), c, y.employeeId));
    if (!x) return res.error(404, "Claim not found", "NOT_FOUND");
    const to = req.body?.status;
    const ok = (x.status === "submitted" && (to === "approved" || to === "rejected")) || (x.status === "approved" && to === "paid");
    if (!ok) return res.error(409, `A ${x.status} claim cannot become ${String(to)}`, "CONFLICT");
    x.status = to;
    const note = text(req.body?.reviewNote);
    if (note) x.reviewNote = note;
    res.json(claimView(D(), S())(x));
  });
}
