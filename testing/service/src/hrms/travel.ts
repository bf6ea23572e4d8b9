// Travel requests: submitted → approved | rejected; approved → booked (with the advance paid out or
// not) → in_progress → completed; booked, in_progress and completed → settled, where the settlement is
// the linked expense claims less the advance paid out. A matching `travel_request` workflow takes over
// the review. A test control links a claim to a trip.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { decide, pendingFor, plugApprovalSource, startApproval } from "./approvals.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import { plusDays } from "./day.ts";
import { hrChanged } from "./events.ts";
import { expenseState } from "./expenses.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Trip {
  id: string;
  organisationId: string;
  employeeId: string;
  destination: string;
  purpose: string | null;
  startDate: string;
  endDate: string;
  estimatedCost: number;
  advanceAmount: number;
  advanceStatus: string | null;
  bookingRef: string | null;
  bookedAt: string | null;
  reviewNote: string | null;
  status: string;
  claimIds: string[];
  settlement: { totalExpenses: number; advanceAmount: number; payableAmount: number; settledAt: string } | null;
  createdAt: string;
  updatedAt: string;
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const money = (v: unknown) => (v == null || v === "" ? 0 : typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : null);

/** Where each state may go by hand (`transition`); review, booking and settlement have their own routes. */
export const MOVES: Record<string, string[]> = {
  booked: ["in_progress", "cancelled"],
  in_progress: ["completed", "cancelled"],
  submitted: ["cancelled"],
  approved: ["cancelled"],
};
const SETTLES = ["booked", "in_progress", "completed"];

export function tripState(ctx: Ctx): Trip[] {
  let s = ctx.store.ext.get("hrms-travel") as Trip[] | undefined;
  if (!s) {
    s = [];
    ctx.store.ext.set("hrms-travel", s);
    seedTravel(ctx, hrData(ctx), s);
  }
  return s;
}

/** Settlement: the linked claims that are neither rejected nor cancelled, less the advance paid out. */
export function settlementOf(ctx: Ctx, t: Trip, at: string): NonNullable<Trip["settlement"]> {
  const claims = expenseState(ctx).claims.filter((x) => t.claimIds.includes(x.id) && x.status !== "rejected" && x.status !== "cancelled");
  const totalExpenses = claims.reduce((a, x) => a + x.amount, 0);
  const advanceAmount = t.advanceStatus && t.advanceStatus !== "requested" ? t.advanceAmount : 0;
  return { totalExpenses, advanceAmount, payableAmount: totalExpenses - advanceAmount, settledAt: at };
}

function seedTravel(ctx: Ctx, d: HrData, s: Trip[]): void {
  const today = new Date().toISOString().slice(0, 10);
  const at = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const sam = d.employees.find((e) => e.organisationId === org && e.id === "e-sam");
    const milo = d.employees.find((e) => e.organisationId === org && e.id === "e-member");
    if (!sam || !milo) continue;
    const claims = expenseState(ctx).claims.filter((x) => x.organisationId === org && x.employeeId === sam.id);
    const link = (title: string) => claims.filter((x) => x.title === title).map((x) => x.id);
    const trip = (
      who: string,
      destination: string,
      purpose: string,
      start: number,
      days: number,
      cost: number,
      advance: number,
      status: string,
      created: number,
      more: Partial<Trip> = {},
    ) => {
      const startDate = plusDays(today, start);
      const booked = ["booked", "in_progress", "completed", "settled"].includes(status);
      s.push({
        id: newId(),
        organisationId: org,
        employeeId: who,
        destination,
        purpose,
        startDate,
        endDate: plusDays(startDate, days - 1),
        estimatedCost: cost,
        advanceAmount: advance,
        advanceStatus: advance > 0 ? (booked ? "disbursed" : "requested") : null,
        bookingRef: booked ? `SG-${40000 + s.length}` : null,
        bookedAt: booked ? at(created - 1) : null,
        reviewNote: status === "rejected" ? "Please combine with the March visit" : null,
        status,
        claimIds: [],
        settlement: null,
        createdAt: at(created),
        updatedAt: at(Math.max(0, created - 1)),
        ...more,
      });
      return s[s.length - 1]!;
    };
    trip(sam.id, "Bengaluru", "Client workshop", 10, 3, 45000, 10000, "submitted", 2);
    trip(milo.id, "Hyderabad", "Hiring drive", 20, 2, 30000, 0, "submitted", 1);
    trip(milo.id, "Chennai", "Vendor audit", 4, 2, 22000, 5000, "approved", 6);
    trip(sam.id, "Mumbai", "Quarterly review", 2, 2, 38000, 8000, "booked", 12);
    trip(milo.id, "Goa", "Offsite planning", -1, 3, 52000, 0, "in_progress", 20);
    const done = trip(sam.id, "Delhi", "Partner summit", -112, 3, 60000, 12000, "completed", 125);
    done.claimIds = link("Hotel in Delhi");
    const settled = trip(sam.id, "Mumbai", "Release planning", -45, 2, 25000, 5000, "settled", 60);
    settled.claimIds = [...link("Train to Mumbai"), ...link("Cab to airport")];
    settled.settlement = settlementOf(ctx, settled, at(30));
    trip(milo.id, "Kolkata", "Conference", -80, 2, 70000, 15000, "rejected", 100);
    trip(sam.id, "Pune", "Team visit", -150, 1, 8000, 0, "cancelled", 160);
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const T = () => tripState(ctx);
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.travel.manage");
  const sees = (c: HrCaller, t: Trip) =>
    t.organisationId === c.orgId && (t.employeeId === c.self?.id || ((manage(c) || holds(ctx, c, "hrms.travel.view")) && reachesId(D(), c, t.employeeId)));
  const view = (t: Trip) => {
    const e = D().employees.find((x) => x.id === t.employeeId);
    const m = D().employees.find((x) => x.id === e?.managerEmployeeId);
    const dep = D().departments.find((x) => x.id === e?.departmentId);
    const { claimIds, ...rest } = t;
    return {
      ...rest,
      employee: e ? { id: e.id, firstName: e.firstName, lastName: e.lastName, department: dep ? { id: dep.id, name: dep.name } : null } : null,
      manager: m ? { id: m.id, firstName: m.firstName, lastName: m.lastName } : null,
      expenses: expenseState(ctx)
        .claims.filter((x) => claimIds.includes(x.id))
        .map((x) => ({ id: x.id, title: x.title, expenseDate: x.expenseDate, amount: x.amount, status: x.status })),
    };
  };
  const changed = (t: Trip) => {
    t.updatedAt = now();
    hrChanged(ctx, t.organisationId, `travel.${t.status}`, t.id);
  };
  const tripOf = (c: HrCaller, id: string | undefined) => T().find((t) => t.id === id && sees(c, t));

  plugApprovalSource(ctx, {
    entityType: "travel_request",
    decided(c, i, outcome, note) {
      const t = T().find((x) => x.id === i.entityId && x.organisationId === i.organisationId);
      if (!t || t.status !== "submitted") return;
      Object.assign(t, { status: outcome, reviewNote: note ?? t.reviewNote, updatedAt: now() });
      hrChanged(c, t.organisationId, `travel.${t.status}`, t.id);
    },
  });

  r.get("/hrms/travel/requests", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const q = req.query;
    res.json(
      T()
        .filter((t) => sees(c, t) && (!q.get("status") || t.status === q.get("status")) && (!q.get("employeeId") || t.employeeId === q.get("employeeId")))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(view),
    );
  });
  r.get("/hrms/travel/requests/:id", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const t = tripOf(c, req.params.id);
    if (!t) return res.error(404, "Travel request not found", "NOT_FOUND");
    res.json(view(t));
  });
  r.post("/hrms/travel/requests", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!c.self) return res.error(403, "You have no employee record in this organisation", "FORBIDDEN");
    const b = req.body ?? {};
    const destination = text(b.destination);
    if (!destination) return invalid(res, "destination should not be empty");
    if (!DAY.test(String(b.startDate ?? "")) || !DAY.test(String(b.endDate ?? ""))) return invalid(res, "startDate and endDate must be days (YYYY-MM-DD)");
    if (String(b.endDate) < String(b.startDate)) return invalid(res, "endDate cannot be before startDate");
    const cost = money(b.estimatedCost);
    const advance = money(b.advanceAmount);
    if (cost === null || advance === null) return invalid(res, "amounts must be 0 or more");
    const at = now();
    const t: Trip = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: c.self.id,
      destination,
      purpose: text(b.purpose),
      startDate: String(b.startDate),
      endDate: String(b.endDate),
      estimatedCost: cost,
      advanceAmount: advance,
      advanceStatus: advance > 0 ? "requested" : null,
      bookingRef: null,
      bookedAt: null,
      reviewNote: null,
      status: "submitted",
      claimIds: [],
      settlement: null,
      createdAt: at,
      updatedAt: at,
    };
    T().push(t);
    startApproval(
      ctx,
      c.orgId,
      "travel_request",
      t.id,
      t.employeeId,
      { title: `Trip to ${destination}`, amount: cost },
      { entity: { amount: cost, advanceAmount: advance } },
    );
    changed(t);
    res.json(view(t), 201);
  });

  /** A manager's move of a visible request; answers the refusal itself. */
  const managed = (path: string, act: (c: HrCaller, t: Trip, b: Record<string, unknown>, res: Reply) => boolean) =>
    r.post(`/hrms/travel/requests/:id/${path}`, (req, res) => {
      const c = hrCaller(ctx, req, res);
      if (!c) return;
      const t = tripOf(c, req.params.id);
      if (!t) return res.error(404, "Travel request not found", "NOT_FOUND");
      if (!act(c, t, req.body ?? {}, res)) return;
      changed(t);
      res.json(view(t));
    });
  const wrong = (res: Reply, t: Trip, what: string) => {
    res.error(409, `A ${t.status.replace(/_/g, " ")} request cannot be ${what}`, "INVALID_STATE");
    return false;
  };
  const denied = (res: Reply) => {
    res.error(403, "Insufficient permissions", "FORBIDDEN");
    return false;
  };
  managed("review", (c, t, b, res) => {
    if (b.action !== "approved" && b.action !== "rejected") {
      invalid(res, "action must be one of approved, rejected");
      return false;
    }
    if (t.status !== "submitted") return wrong(res, t, "reviewed");
    const i = pendingFor(ctx, c.orgId, "travel_request", t.id);
    if (i) {
      decide(ctx, c, i, b.action === "approved" ? "approve" : "reject", b.note, res);
      // The engine answered a refusal; a decision that did not end the workflow leaves it submitted.
      return !res.sent;
    }
    if (!manage(c)) return denied(res);
    if (t.employeeId === c.self?.id) {
      res.error(403, "You cannot review your own request", "FORBIDDEN");
      return false;
    }
    Object.assign(t, { status: b.action, reviewNote: text(b.note) ?? t.reviewNote });
    return true;
  });
  managed("book", (c, t, b, res) => {
    if (!manage(c)) return denied(res);
    if (t.status !== "approved") return wrong(res, t, "booked");
    const ref = text(b.bookingRef);
    if (!ref) {
      invalid(res, "bookingRef should not be empty");
      return false;
    }
    Object.assign(t, { status: "booked", bookingRef: ref, bookedAt: now() });
    if (b.advanceDisbursed === true && t.advanceAmount > 0) t.advanceStatus = "disbursed";
    return true;
  });
  managed("transition", (c, t, b, res) => {
    if (!manage(c)) return denied(res);
    const to = String(b.status);
    if (!(MOVES[t.status] ?? []).includes(to)) return wrong(res, t, `moved to ${to.replace(/_/g, " ")}`);
    const i = to === "cancelled" ? pendingFor(ctx, c.orgId, "travel_request", t.id) : undefined;
    if (i) Object.assign(i, { status: "cancelled", decidedAt: now() });
    t.status = to;
    return true;
  });
  managed("settle", (c, t, _b, res) => {
    if (!manage(c)) return denied(res);
    if (!SETTLES.includes(t.status)) return wrong(res, t, "settled");
    t.settlement = settlementOf(ctx, t, now());
    t.status = "settled";
    return true;
  });

  // Test control: links an expense claim to a trip (the service links them when a claim names its trip).
  r.post("/__control/hrms/travel/link", (req, res) => {
    const t = tripState(ctx).find((x) => x.id === req.body?.requestId);
    const x = expenseState(ctx).claims.find((y) => y.id === req.body?.claimId);
    if (!t || !x || t.organisationId !== x.organisationId) return res.error(404, "Trip or claim not found", "NOT_FOUND");
    if (!t.claimIds.includes(x.id)) t.claimIds.push(x.id);
    hrChanged(ctx, t.organisationId, "travel.linked", t.id);
    res.json({ requestId: t.id, claimIds: t.claimIds });
  });
}
