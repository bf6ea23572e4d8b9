// Leave: the leave policy (types), holidays, balances counted from approved requests and
// encashments, requests with two approval levels (the employee's manager, then HR) and
// encashments through their states; reads narrowed to the employees the caller's scope reaches.
// An active `leave_request` workflow that matches a new request takes over its approval instead.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachesId, refuse, type HrCaller } from "./access.ts";
import { decide, pendingFor, plugApprovalSource, startApproval } from "./approvals.ts";
import { spanDays } from "./day.ts";
import { hrChanged } from "./events.ts";
import { fullName, type Encashment, type HrData, type LeaveRequest, type LeaveType } from "./records.ts";
import { hrData } from "./store.ts";

const ACCRUALS = ["monthly", "quarterly", "half_yearly", "upfront", "none", "annual"];
const PENDING = ["pending", "manager_approved"];
const DAY_RE = /^\d{4}-\d{2}-\d{2}$/;

const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const typeName = (d: HrData, id: string) => d.leaveTypes.find((t) => t.id === id)?.name ?? null;

export const requestView = (d: HrData, l: LeaveRequest) => {
  const name = typeName(d, l.leaveTypeId);
  // `leaveType` as a name is what the home's cards read.
  return { ...l, leaveTypeName: name, leaveType: name };
};
const encashmentView = (d: HrData, x: Encashment) => ({ ...x, leaveType: { name: typeName(d, x.leaveTypeId) } });

/** An employee's balances: the allocation, less approved leave and encashments approved or paid. */
export function balancesOf(d: HrData, employeeId: string) {
  return d.leaveBalances
    .filter((b) => b.employeeId === employeeId)
    .map((b) => {
      const taken = d.leaveRequests.filter((l) => l.employeeId === employeeId && l.leaveTypeId === b.leaveTypeId && l.status === "approved");
      const cashed = d.encashments.filter((x) => x.employeeId === employeeId && x.leaveTypeId === b.leaveTypeId && ["approved", "paid"].includes(x.status));
      const used = b.openingUsed + taken.reduce((s, l) => s + l.days, 0) + cashed.reduce((s, x) => s + x.days, 0);
      const name = typeName(d, b.leaveTypeId);
      return { leaveTypeId: b.leaveTypeId, leaveTypeName: name, leaveType: name, entitled: b.entitled, used, remaining: b.entitled - used };
    });
}

/** The body of a leave type, checked; a message when it is not usable. */
function typeBody(b: Record<string, unknown>, was?: LeaveType): Partial<LeaveType> | string {
  const name = b.name === undefined && was ? was.name : text(b.name);
  const code = b.code === undefined && was ? was.code : text(b.code);
  if (!name) return "name should not be empty";
  if (!code) return "code should not be empty";
  const quota = b.annualQuota === undefined ? (was?.annualQuota ?? null) : b.annualQuota;
  if (quota !== null && !(typeof quota === "number" && Number.isFinite(quota) && quota >= 0)) return "annualQuota must be a number of days";
  const quotaPeriod = b.quotaPeriod === undefined ? (was?.quotaPeriod ?? "year") : b.quotaPeriod;
  if (quotaPeriod !== "month" && quotaPeriod !== "year") return "quotaPeriod must be month or year";
  const accrual = b.accrual === undefined ? (was?.accrual ?? "monthly") : b.accrual;
  if (typeof accrual !== "string" || !ACCRUALS.includes(accrual)) return "accrual is not known";
  const flag = (k: "isPaid" | "isActive" | "encashable", dflt: boolean) => (typeof b[k] === "boolean" ? (b[k] as boolean) : (was?.[k] ?? dflt));
  const n = (k: "encashmentCap" | "carryForward" | "maxConsecutiveDays", dflt: number | null) =>
    typeof b[k] === "number" && Number.isFinite(b[k]) && (b[k] as number) >= 0 ? (b[k] as number) : (was?.[k] ?? dflt);
  return {
    name,
    code,
    annualQuota: quota as number | null,
    quotaPeriod,
    accrual,
    isPaid: flag("isPaid", true),
    isActive: flag("isActive", true),
    encashable: flag("encashable", false),
    encashmentCap: n("encashmentCap", null),
    carryForward: n("carryForward", 0) ?? 0,
    maxConsecutiveDays: n("maxConsecutiveDays", null),
  };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.leave.manage");

  // The engine's steps map onto the two levels: a request past its first step is "awaiting hr".
  const engineRequest = (orgId: string, id: string) => D().leaveRequests.find((l) => l.organisationId === orgId && l.id === id);
  plugApprovalSource(ctx, {
    entityType: "leave_request",
    advanced(c, i) {
      const l = engineRequest(i.organisationId, i.entityId);
      if (!l || l.status !== "pending") return;
      l.status = "manager_approved";
      hrChanged(c, l.organisationId, `leave.${l.status}`, l.id);
    },
    decided(c, i, outcome, note) {
      const l = engineRequest(i.organisationId, i.entityId);
      if (!l || !PENDING.includes(l.status)) return;
      l.status = outcome;
      l.reviewNote = note ?? l.reviewNote;
      hrChanged(c, l.organisationId, `leave.${l.status}`, l.id);
    },
  });

  // Leave types: read by every member (the apply form), written by leave managers.
  r.get("/hrms/leave/types", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (c) res.json(D().leaveTypes.filter((t) => t.organisationId === c.orgId));
  });
  r.post("/hrms/leave/types", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.manage");
    if (!c) return;
    const b = typeBody(req.body ?? {});
    if (typeof b === "string") return invalid(res, b);
    if (D().leaveTypes.some((t) => t.organisationId === c.orgId && t.code.toLowerCase() === b.code!.toLowerCase()))
      return res.error(409, "A leave type with this code already exists", "CONFLICT");
    const t = { id: newId(), organisationId: c.orgId, createdAt: now(), ...b } as LeaveType;
    D().leaveTypes.push(t);
    hrChanged(ctx, c.orgId, "leave.type_created", t.id);
    res.json(t, 201);
  });
  const typeOf = (c: HrCaller, id: string | undefined) => D().leaveTypes.find((t) => t.organisationId === c.orgId && t.id === id);
  r.patch("/hrms/leave/types/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.manage");
    if (!c) return;
    const t = typeOf(c, req.params.id);
    if (!t) return res.error(404, "Leave type not found", "NOT_FOUND");
    const b = typeBody(req.body ?? {}, t);
    if (typeof b === "string") return invalid(res, b);
    Object.assign(t, b);
    hrChanged(ctx, c.orgId, "leave.type_updated", t.id);
    res.json(t);
  });
  r.delete("/hrms/leave/types/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.manage");
    if (!c) return;
    const t = typeOf(c, req.params.id);
    if (!t) return res.error(404, "Leave type not found", "NOT_FOUND");
    const d = D();
    // A type with balances, requests or encashments keeps its history: it is deactivated instead.
    const used = [d.leaveBalances, d.leaveRequests, d.encashments].some((list) => list.some((x) => x.leaveTypeId === t.id));
    if (used) t.isActive = false;
    else d.leaveTypes.splice(d.leaveTypes.indexOf(t), 1);
    hrChanged(ctx, c.orgId, used ? "leave.type_deactivated" : "leave.type_deleted", t.id);
    res.json({ deactivated: used });
  });

  // Holidays.
  r.get("/hrms/holidays", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (c)
      res.json(
        D()
          .holidays.filter((h) => h.organisationId === c.orgId)
          .sort((a, b) => a.date.localeCompare(b.date)),
      );
  });
  const holidayBody = (b: Record<string, unknown>) => {
    const name = text(b.name);
    const date = typeof b.date === "string" && DAY_RE.test(b.date) ? b.date : null;
    if (!name) return "name should not be empty";
    if (!date) return "date must be a day (YYYY-MM-DD)";
    return { name, date, isRecurring: b.isRecurring === true };
  };
  r.post("/hrms/holidays", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.manage");
    if (!c) return;
    const b = holidayBody(req.body ?? {});
    if (typeof b === "string") return invalid(res, b);
    const h = { id: newId(), organisationId: c.orgId, createdAt: now(), ...b };
    D().holidays.push(h);
    hrChanged(ctx, c.orgId, "holiday.created", h.id);
    res.json(h, 201);
  });
  const holidayOf = (c: HrCaller, id: string | undefined) => D().holidays.find((h) => h.organisationId === c.orgId && h.id === id);
  r.patch("/hrms/holidays/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.manage");
    if (!c) return;
    const h = holidayOf(c, req.params.id);
    if (!h) return res.error(404, "Holiday not found", "NOT_FOUND");
    const b = holidayBody({ ...h, ...(req.body ?? {}) });
    if (typeof b === "string") return invalid(res, b);
    Object.assign(h, b);
    hrChanged(ctx, c.orgId, "holiday.updated", h.id);
    res.json(h);
  });
  r.delete("/hrms/holidays/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.manage");
    if (!c) return;
    const h = holidayOf(c, req.params.id);
    if (!h) return res.error(404, "Holiday not found", "NOT_FOUND");
    D().holidays.splice(D().holidays.indexOf(h), 1);
    hrChanged(ctx, c.orgId, "holiday.deleted", h.id);
    res.json({ deleted: true });
  });

  // Balances: one's own, or someone else's for those who see leave.
  r.get("/hrms/leave/balances", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const employeeId = req.query.get("employeeId") ?? c.self?.id;
    if (!employeeId) return res.json([]);
    if (employeeId !== c.self?.id && !(holds(ctx, c, "hrms.leave.view") && reachesId(D(), c, employeeId))) return refuse(res);
    res.json(balancesOf(D(), employeeId));
  });

  r.get("/hrms/leave/requests", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const status = req.query.get("status");
    const employeeId = req.query.get("employeeId");
    const mine = req.query.get("mine") === "true";
    // Anyone reads their own requests; everyone's are for those who see or decide leave.
    const wide = ["hrms.leave.view", "hrms.leave.approve", "hrms.leave.reject"].some((w) => holds(ctx, c, w));
    if (!mine && !wide && !(employeeId && employeeId === c.self?.id)) return refuse(res);
    res.json(
      D()
        .leaveRequests.filter(
          (l) =>
            reachesId(D(), c, l.employeeId) &&
            (!status || l.status === status) &&
            (!mine || l.employeeId === c.self?.id) &&
            (!employeeId || l.employeeId === employeeId),
        )
        .map((l) => requestView(D(), l)),
    );
  });
  r.post("/hrms/leave/requests", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.apply");
    if (!c) return;
    if (!c.self) return res.error(404, "No employee record", "NOT_FOUND");
    const b = req.body ?? {};
    const t = typeOf(c, b.leaveTypeId);
    if (!t || !t.isActive) return invalid(res, "Choose an active leave type");
    const startDate = typeof b.startDate === "string" && DAY_RE.test(b.startDate) ? b.startDate : null;
    const endDate = typeof b.endDate === "string" && DAY_RE.test(b.endDate) ? b.endDate : null;
    if (!startDate || !endDate) return invalid(res, "startDate and endDate must be days (YYYY-MM-DD)");
    const span = spanDays(startDate, endDate);
    if (span < 1) return invalid(res, "End date must be on or after the start date.");
    const days = typeof b.days === "number" && Number.isFinite(b.days) && b.days > 0 && b.days <= span ? b.days : span;
    if (t.maxConsecutiveDays && days > t.maxConsecutiveDays) return invalid(res, `${t.name} allows at most ${t.maxConsecutiveDays} days per request`);
    const self = c.self;
    const overlaps = D().leaveRequests.some(
      (l) => l.employeeId === self.id && ["pending", "manager_approved", "approved"].includes(l.status) && l.startDate <= endDate && l.endDate >= startDate,
    );
    if (overlaps) return res.error(409, "You already have leave requested on these days", "CONFLICT");
    const l: LeaveRequest = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: self.id,
      employeeName: fullName(self),
      leaveTypeId: t.id,
      startDate,
      endDate,
      days,
      reason: text(b.reason),
      status: "pending",
      reviewNote: null,
      createdAt: now(),
    };
    D().leaveRequests.push(l);
    startApproval(
      ctx,
      c.orgId,
      "leave_request",
      l.id,
      self.id,
      { title: `${t.name} leave`, employeeName: l.employeeName, leaveType: t.name, startDate, endDate, days, reason: l.reason },
      { entity: { ...l, leaveTypeCode: t.code, isPaid: t.isPaid } },
    );
    hrChanged(ctx, c.orgId, "leave.requested", l.id);
    res.json(requestView(D(), l), 201);
  });
  r.post("/hrms/leave/requests/:id/:action", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const action = req.params.action;
    const d = D();
    const l = d.leaveRequests.find((x) => x.id === req.params.id && reachesId(d, c, x.employeeId));
    if (!l) return res.error(404, "Leave request not found", "NOT_FOUND");
    const note = text(req.body?.reviewNote);
    if (action === "cancel") {
      if (l.employeeId !== c.self?.id || !holds(ctx, c, "hrms.leave.apply")) return refuse(res);
      if (l.status !== "pending") return res.error(409, "Only a pending request can be cancelled", "CONFLICT");
      l.status = "cancelled";
      const i = pendingFor(ctx, c.orgId, "leave_request", l.id);
      if (i) Object.assign(i, { status: "cancelled", decidedAt: now() });
    } else if (action === "approve" || action === "reject") {
      if (!holds(ctx, c, action === "approve" ? "hrms.leave.approve" : "hrms.leave.reject")) return refuse(res);
      if (l.employeeId === c.self?.id) return res.error(403, "You cannot review your own request", "FORBIDDEN");
      if (!PENDING.includes(l.status)) return res.error(409, "This request was already decided", "CONFLICT");
      // A workflow holds it: only the current step's approvers decide, through the engine.
      const i = pendingFor(ctx, c.orgId, "leave_request", l.id);
      if (i) {
        if (decide(ctx, c, i, action, note, res)) res.json(requestView(d, l));
        return;
      }
      const hr = manage(c);
      const employee = d.employees.find((e) => e.id === l.employeeId);
      const isManager = !!c.self && employee?.managerEmployeeId === c.self.id;
      // The manager decides the first level, HR the last; anyone else may not decide.
      if (!hr && !(isManager && l.status === "pending")) return res.error(403, "Waiting for the approval of the employee's manager or HR", "FORBIDDEN");
      if (action === "reject") l.status = "rejected";
      else l.status = hr ? "approved" : "manager_approved";
    } else return res.error(404, "Not found", "NOT_FOUND");
    l.reviewNote = note ?? l.reviewNote;
    hrChanged(ctx, c.orgId, `leave.${l.status}`, l.id);
    res.json(requestView(d, l));
  });

  // Encashments: requested by the employee, reviewed by leave managers.
  r.get("/hrms/leave/encashments", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const status = req.query.get("status");
    const employeeId = req.query.get("employeeId");
    const wide = manage(c) || holds(ctx, c, "hrms.leave.view");
    res.json(
      D()
        .encashments.filter(
          (x) =>
            (wide ? reachesId(D(), c, x.employeeId) : x.employeeId === c.self?.id) &&
            (!status || x.status === status) &&
            (!employeeId || x.employeeId === employeeId),
        )
        .map((x) => encashmentView(D(), x)),
    );
  });
  r.post("/hrms/leave/encashments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.apply");
    if (!c) return;
    if (!c.self) return res.error(404, "No employee record", "NOT_FOUND");
    const b = req.body ?? {};
    const t = typeOf(c, b.leaveTypeId);
    if (!t || !t.isActive || !t.encashable) return invalid(res, "Choose an encashable leave type");
    const days = b.days;
    if (typeof days !== "number" || !(days > 0) || Math.round(days * 2) !== days * 2) return invalid(res, "days must be a positive multiple of 0.5");
    if (t.encashmentCap && days > t.encashmentCap) return invalid(res, `At most ${t.encashmentCap} days of ${t.name} can be encashed`);
    const balance = balancesOf(D(), c.self.id).find((x) => x.leaveTypeId === t.id);
    const waiting = D()
      .encashments.filter((x) => x.employeeId === c.self!.id && x.leaveTypeId === t.id && x.status === "pending")
      .reduce((s, x) => s + x.days, 0);
    if (!balance || balance.remaining - waiting < days) return invalid(res, `Not enough ${t.name} balance to encash`);
    const x: Encashment = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: c.self.id,
      employeeName: fullName(c.self),
      leaveTypeId: t.id,
      days,
      reason: text(b.reason),
      status: "pending",
      reviewNote: null,
      createdAt: now(),
    };
    D().encashments.push(x);
    hrChanged(ctx, c.orgId, "leave.encashment_requested", x.id);
    res.json(encashmentView(D(), x), 201);
  });
  const NEXT: Record<string, string[]> = { pending: ["approved", "rejected"], approved: ["paid"] };
  r.post("/hrms/leave/encashments/:id/review", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.leave.manage");
    if (!c) return;
    const x = D().encashments.find((y) => y.id === req.params.id && reachesId(D(), c, y.employeeId));
    if (!x) return res.error(404, "Encashment not found", "NOT_FOUND");
    if (x.employeeId === c.self?.id) return res.error(403, "You cannot review your own encashment", "FORBIDDEN");
    const action = req.body?.action;
    if (!(NEXT[x.status] ?? []).includes(action)) return res.error(409, `An encashment that is ${x.status} cannot become ${String(action)}`, "CONFLICT");
    x.status = action;
    x.reviewNote = text(req.body?.reviewNote) ?? x.reviewNote;
    hrChanged(ctx, c.orgId, `leave.encashment_${action}`, x.id);
    res.json(encashmentView(D(), x));
  });
}
