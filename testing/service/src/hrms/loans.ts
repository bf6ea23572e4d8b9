// Employee loans and salary advances: requested → approved (the instalment schedule is generated) →
// disbursed → closed when repaid or settled early; rejected or cancelled before disbursement. Payments
// cover the earliest scheduled instalments first, then reduce the outstanding principal; the payroll
// run deducts the instalments that fell due. A matching `employee_loan` workflow takes over approval.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { pendingFor, plugApprovalSource, startApproval } from "./approvals.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import { orgDay, plusDays } from "./day.ts";
import { hrChanged } from "./events.ts";
import { payPayrollClaims } from "./expenses.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Installment {
  id: string;
  sequence: number;
  dueDate: string;
  amount: number;
  principalComponent: number;
  interestComponent: number;
  status: "scheduled" | "paid" | "deducted" | "waived";
  paidAt: string | null;
}
export interface Payment {
  id: string;
  kind: "repayment" | "settlement" | "disbursement";
  amount: number;
  method: string;
  reference: string | null;
  createdAt: string;
}
export interface Loan {
  id: string;
  organisationId: string;
  kind: "loan" | "advance";
  employeeId: string;
  principal: number;
  interestRate: number;
  tenureMonths: number;
  emiAmount: number;
  outstanding: number;
  currency: string;
  reason: string | null;
  status: string;
  rejectionReason: string | null;
  disbursementReference: string | null;
  createdAt: string;
  updatedAt: string;
  approvedAt: string | null;
  disbursedAt: string | null;
  closedAt: string | null;
  installments: Installment[];
  payments: Payment[];
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const r2 = (n: number) => Math.round(n * 100) / 100;

/** The day `months` calendar months after `day` (the 31st falls back to the month's last day). */
export function addMonths(day: string, months: number): string {
  const [y, m, d] = day.split("-").map(Number) as [number, number, number];
  const t = new Date(Date.UTC(y, m - 1 + months, 1));
  const last = new Date(Date.UTC(t.getUTCFullYear(), t.getUTCMonth() + 1, 0)).getUTCDate();
  t.setUTCDate(Math.min(d, last));
  return t.toISOString().slice(0, 10);
}

/**
 * Standard amortisation: EMI = P·r·(1+r)^n / ((1+r)^n − 1) with r the monthly rate (rate 0: equal
 * parts), each instalment's interest on the balance left, amounts to the paisa; the last instalment
 * takes what rounding left of the principal.
 */
export function schedule(principal: number, yearlyRate: number, months: number, firstDue: string): { emi: number; installments: Installment[] } {
  const r = yearlyRate / 1200;
  const emi = r2(r === 0 ? principal / months : (principal * r * (1 + r) ** months) / ((1 + r) ** months - 1));
  let balance = principal;
  const installments: Installment[] = [];
  for (let i = 1; i <= months; i++) {
    const interest = r2(balance * r);
    const part = i === months ? r2(balance) : r2(Math.min(balance, emi - interest));
    balance = r2(balance - part);
    installments.push({
      id: newId(),
      sequence: i,
      dueDate: addMonths(firstDue, i - 1),
      amount: r2(part + interest),
      principalComponent: part,
      interestComponent: interest,
      status: "scheduled",
      paidAt: null,
    });
  }
  return { emi, installments };
}

/**
 * Applies a payment: whole scheduled instalments from the earliest while the amount covers them, the
 * rest off the outstanding principal. Closes the loan when nothing is left to repay.
 */
export function applyPayment(l: Loan, value: number, how: "paid" | "deducted", at: string): void {
  let left = value;
  for (const i of l.installments.filter((x) => x.status === "scheduled").sort((a, b) => a.sequence - b.sequence)) {
    if (left + 1e-9 < i.amount) break;
    left = r2(left - i.amount);
    Object.assign(i, { status: how, paidAt: at });
    l.outstanding = r2(Math.max(0, l.outstanding - i.principalComponent));
  }
  if (left > 0) l.outstanding = r2(Math.max(0, l.outstanding - left));
  if (l.outstanding <= 0 || l.installments.every((x) => x.status !== "scheduled")) {
    for (const i of l.installments.filter((x) => x.status === "scheduled")) i.status = "waived";
    l.outstanding = 0;
    l.status = "closed";
    l.closedAt = at;
  }
  l.updatedAt = at;
}

export function loanState(ctx: Ctx): Loan[] {
  let s = ctx.store.ext.get("hrms-loans") as Loan[] | undefined;
  if (!s) {
    s = [];
    ctx.store.ext.set("hrms-loans", s);
    seedLoans(hrData(ctx), s);
  }
  return s;
}

const isoDaysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

function blank(
  org: string,
  employeeId: string,
  kind: Loan["kind"],
  principal: number,
  rate: number,
  months: number,
  reason: string | null,
  createdAt: string,
): Loan {
  return {
    id: newId(),
    organisationId: org,
    kind,
    employeeId,
    principal,
    interestRate: rate,
    tenureMonths: months,
    emiAmount: 0,
    outstanding: principal,
    currency: "INR",
    reason,
    status: "requested",
    rejectionReason: null,
    disbursementReference: null,
    createdAt,
    updatedAt: createdAt,
    approvedAt: null,
    disbursedAt: null,
    closedAt: null,
    installments: [],
    payments: [],
  };
}

function approveLoan(l: Loan, firstDue: string, at: string): void {
  const s = schedule(l.principal, l.interestRate, l.tenureMonths, firstDue);
  Object.assign(l, { status: "approved", emiAmount: s.emi, installments: s.installments, outstanding: l.principal, approvedAt: at, updatedAt: at });
}

function seedLoans(d: HrData, s: Loan[]): void {
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const sam = d.employees.find((e) => e.organisationId === org && e.id === "e-sam");
    const milo = d.employees.find((e) => e.organisationId === org && e.id === "e-member");
    if (!sam || !milo) continue;
    // Sam: disbursed four months ago, two instalments deducted by payroll, one paid by hand.
    const a = blank(org, sam.id, "loan", 120000, 10, 12, "Home repairs", isoDaysAgo(130));
    approveLoan(a, addMonths(isoDaysAgo(95).slice(0, 10), 0), isoDaysAgo(125));
    Object.assign(a, { status: "disbursed", disbursedAt: isoDaysAgo(120), disbursementReference: "NEFT-SEED-1" });
    applyPayment(a, a.installments[0]!.amount, "deducted", isoDaysAgo(95));
    applyPayment(a, a.installments[1]!.amount, "deducted", isoDaysAgo(65));
    applyPayment(a, a.installments[2]!.amount, "paid", isoDaysAgo(35));
    a.payments.push({
      id: newId(),
      kind: "repayment",
      amount: a.installments[2]!.amount,
      method: "bank_transfer",
      reference: "UTR-SEED-3",
      createdAt: isoDaysAgo(35),
    });
    const b = blank(org, milo.id, "advance", 30000, 0, 3, "Relocation", isoDaysAgo(5));
    const c = blank(org, milo.id, "loan", 50000, 8, 6, "Course fees", isoDaysAgo(20));
    approveLoan(c, plusDays(isoDaysAgo(-20).slice(0, 10), 0), isoDaysAgo(18));
    const done = blank(org, sam.id, "advance", 20000, 0, 2, "Festival advance", isoDaysAgo(300));
    approveLoan(done, isoDaysAgo(270).slice(0, 10), isoDaysAgo(298));
    Object.assign(done, { status: "disbursed", disbursedAt: isoDaysAgo(295) });
    applyPayment(done, done.installments[0]!.amount, "deducted", isoDaysAgo(270));
    applyPayment(done, done.installments[1]!.amount, "deducted", isoDaysAgo(240));
    const no = blank(org, milo.id, "loan", 400000, 12, 24, "Car", isoDaysAgo(150));
    Object.assign(no, { status: "rejected", rejectionReason: "Above the policy limit", updatedAt: isoDaysAgo(148) });
    s.push(a, b, c, done, no);
  }
}

const HOW = ["bank_transfer", "cash", "cheque", "upi"];

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const L = () => loanState(ctx);
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.loan.manage");
  const sees = (c: HrCaller, l: Loan) =>
    l.organisationId === c.orgId && (l.employeeId === c.self?.id || ((manage(c) || holds(ctx, c, "hrms.loan.view")) && reachesId(D(), c, l.employeeId)));
  const view = (l: Loan) => {
    const e = D().employees.find((x) => x.id === l.employeeId);
    return {
      ...l,
      employee: e ? { id: e.id, firstName: e.firstName, lastName: e.lastName, employeeNumber: e.employeeNumber, userId: e.userId } : null,
    };
  };
  const changed = (l: Loan) => {
    l.updatedAt = now();
    hrChanged(ctx, l.organisationId, `loan.${l.status}`, l.id);
  };
  const loanOf = (c: HrCaller, id: string | undefined) => L().find((l) => l.id === id && sees(c, l));
  const firstDueOf = (c: HrCaller) => addMonths(`${orgDay(ctx, c.orgId).slice(0, 7)}-01`, 1);

  plugApprovalSource(ctx, {
    entityType: "employee_loan",
    decided(c, i, outcome, note) {
      const l = L().find((x) => x.id === i.entityId && x.organisationId === i.organisationId);
      if (!l || l.status !== "requested") return;
      if (outcome === "approved") approveLoan(l, addMonths(`${orgDay(c, l.organisationId).slice(0, 7)}-01`, 1), now());
      else Object.assign(l, { status: "rejected", rejectionReason: note, updatedAt: now() });
      hrChanged(c, l.organisationId, `loan.${l.status}`, l.id);
    },
  });

  r.get("/hrms/loans", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const q = req.query;
    res.json(
      L()
        .filter(
          (l) =>
            sees(c, l) &&
            (!q.get("status") || l.status === q.get("status")) &&
            (!q.get("employeeId") || l.employeeId === q.get("employeeId")) &&
            (!q.get("kind") || l.kind === q.get("kind")),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(view),
    );
  });
  r.get("/hrms/loans/installments/upcoming", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const days = Math.min(Math.max(Number(req.query.get("days") ?? 90) || 90, 1), 3650);
    const until = plusDays(orgDay(ctx, c.orgId), days);
    const out = L()
      .filter((l) => l.status === "disbursed" && sees(c, l))
      .flatMap((l) =>
        l.installments
          .filter((i) => i.status === "scheduled" && i.dueDate <= until)
          .map((i) => ({ ...i, loan: { ...view(l), installments: undefined, payments: undefined } })),
      )
      .sort((a, b) => a.dueDate.localeCompare(b.dueDate));
    res.json(out);
  });
  r.get("/hrms/loans/:id", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const l = loanOf(c, req.params.id);
    if (!l) return res.error(404, "Loan not found", "NOT_FOUND");
    res.json(view(l));
  });

  r.post("/hrms/loans", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const b = req.body ?? {};
    const forOther = b.employeeId != null && b.employeeId !== "" && b.employeeId !== c.self?.id;
    if (forOther && !manage(c)) return res.error(403, "Only loan managers can request a loan for someone else", "FORBIDDEN");
    const employeeId = forOther ? String(b.employeeId) : c.self?.id;
    if (!employeeId) return res.error(403, "You have no employee record in this organisation", "FORBIDDEN");
    if (forOther && !reachesId(D(), c, employeeId)) return invalid(res, "employeeId is not an employee you reach");
    const kind = b.kind ?? "loan";
    if (kind !== "loan" && kind !== "advance") return invalid(res, "kind must be one of loan, advance");
    const principal = b.principal;
    if (typeof principal !== "number" || !Number.isFinite(principal) || principal <= 0) return invalid(res, "principal must be above 0");
    const rate = b.interestRate ?? 0;
    if (typeof rate !== "number" || !Number.isFinite(rate) || rate < 0 || rate > 100) return invalid(res, "interestRate must be between 0 and 100");
    const months = b.tenureMonths;
    if (!Number.isInteger(months) || months < 1 || months > 120) return invalid(res, "tenureMonths must be a whole number from 1 to 120");
    const l = blank(c.orgId, employeeId, kind, r2(principal), rate, months, text(b.reason), now());
    L().push(l);
    startApproval(
      ctx,
      c.orgId,
      "employee_loan",
      l.id,
      employeeId,
      { kind: kind === "advance" ? "Salary Advance" : "Loan", amount: l.principal },
      { entity: { amount: l.principal, kind } },
    );
    changed(l);
    res.json(view(l), 201);
  });

  /** A manager's step on a loan in one of `from`; answers the refusal itself. */
  const step = (path: string, from: string[], act: (c: HrCaller, l: Loan, b: Record<string, unknown>, res: Reply) => boolean) =>
    r.post(`/hrms/loans/:id/${path}`, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.loan.manage");
      if (!c) return;
      const l = loanOf(c, req.params.id);
      if (!l) return res.error(404, "Loan not found", "NOT_FOUND");
      if (!from.includes(l.status)) return res.error(409, `A ${l.status} loan cannot be changed that way`, "INVALID_STATE");
      if (!act(c, l, req.body ?? {}, res)) return;
      changed(l);
      res.json(view(l));
    });
  step("approve", ["requested"], (c, l, b, res) => {
    if (pendingFor(ctx, c.orgId, "employee_loan", l.id)) {
      res.error(409, "This loan is waiting on its approval workflow", "INVALID_STATE");
      return false;
    }
    const first = b.firstDueDate == null || b.firstDueDate === "" ? firstDueOf(c) : String(b.firstDueDate);
    if (!DAY.test(first)) {
      invalid(res, "firstDueDate must be a day (YYYY-MM-DD)");
      return false;
    }
    approveLoan(l, first, now());
    return true;
  });
  step("reject", ["requested"], (c, l, b) => {
    const i = pendingFor(ctx, c.orgId, "employee_loan", l.id);
    if (i) Object.assign(i, { status: "cancelled", decidedAt: now() });
    Object.assign(l, { status: "rejected", rejectionReason: text(b.reason) });
    return true;
  });
  step("disburse", ["approved"], (_c, l, b) => {
    Object.assign(l, { status: "disbursed", disbursedAt: now(), disbursementReference: text(b.reference), outstanding: l.principal });
    return true;
  });
  step("payments", ["disbursed"], (_c, l, b, res) => {
    const value = b.amount;
    if (typeof value !== "number" || !Number.isFinite(value) || value <= 0) {
      invalid(res, "amount must be above 0");
      return false;
    }
    const method = HOW.includes(String(b.method)) ? String(b.method) : "bank_transfer";
    l.payments.push({ id: newId(), kind: "repayment", amount: r2(value), method, reference: text(b.reference), createdAt: now() });
    applyPayment(l, r2(value), "paid", now());
    return true;
  });
  step("settle", ["disbursed"], (_c, l, b) => {
    const at = now();
    l.payments.push({ id: newId(), kind: "settlement", amount: l.outstanding, method: "bank_transfer", reference: text(b.reference), createdAt: at });
    for (const i of l.installments.filter((x) => x.status === "scheduled")) i.status = "waived";
    Object.assign(l, { outstanding: 0, status: "closed", closedAt: at });
    return true;
  });
  // The owner withdraws a request; managers also cancel an approved loan before it is paid out.
  r.post("/hrms/loans/:id/cancel", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const l = loanOf(c, req.params.id);
    if (!l) return res.error(404, "Loan not found", "NOT_FOUND");
    const m = manage(c);
    if (!m && l.employeeId !== c.self?.id) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    const allowed = m ? ["requested", "approved"] : ["requested"];
    if (!allowed.includes(l.status)) return res.error(409, `A ${l.status} loan cannot be cancelled`, "INVALID_STATE");
    const i = pendingFor(ctx, c.orgId, "employee_loan", l.id);
    if (i) Object.assign(i, { status: "cancelled", decidedAt: now() });
    for (const x of l.installments) x.status = "waived";
    l.status = "cancelled";
    changed(l);
    res.json(view(l));
  });
}

/** The payroll run of a period deducts the scheduled instalments of disbursed loans due by its end. */
export function deductInstallments(ctx: Ctx, orgId: string, periodEnd: string): number {
  const at = now();
  let n = 0;
  for (const l of loanState(ctx).filter((x) => x.organisationId === orgId && x.status === "disbursed"))
    for (const i of l.installments.filter((x) => x.status === "scheduled" && x.dueDate <= periodEnd).sort((a, b) => a.sequence - b.sequence)) {
      if (i.status !== "scheduled") continue;
      applyPayment(l, i.amount, "deducted", at);
      n++;
    }
  if (n) hrChanged(ctx, orgId, "loan.deducted", null);
  return n;
}

/** What a paid payroll run settles: its payroll-method claims and the loan instalments due by its end. */
export function payrollPaidOut(ctx: Ctx, orgId: string, periodEnd: string): void {
  payPayrollClaims(ctx, orgId);
  deductInstallments(ctx, orgId, periodEnd);
}
