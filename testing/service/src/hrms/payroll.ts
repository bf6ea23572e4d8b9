// Payroll: periods through draft → processing → processed → HR review → finance review → approved →
// paid → locked (a locked period refuses everything), payslips computed by payroll-calc.ts, the summary,
// audit entries per transition, one-off adjustments, payroll reimbursements, tax documents, the policy,
// the CSV export, the bank advice and payslip PDFs. Callers without a payroll staff right reach only their
// own payslips, reimbursements and tax documents.
import { PDFDocument, StandardFonts } from "pdf-lib";
import type { Ctx, Reply } from "../context.ts";
import { sendMail } from "../outbox.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reaches, reachesId, refuse, type HrCaller } from "./access.ts";
import { hrChanged } from "./events.ts";
import { payrollPaidOut } from "./loans.ts";
import { computePayslip, INDIAN_POLICY, policyFault, type PayrollPolicy } from "./payroll-calc.ts";
import { effectiveStatus, fullName, type Employee, type HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Period {
  id: string;
  organisationId: string;
  name: string | null;
  startDate: string;
  endDate: string;
  status: string;
  createdAt: string;
}

export interface Payslip {
  id: string;
  organisationId: string;
  employeeId: string;
  employeeName: string;
  payrollPeriodId: string;
  currency: string;
  status: string;
  createdAt: string;
  earnings: Record<string, unknown>;
  deductions: Record<string, unknown>;
  // Either spelling: older runs wrote the long one.
  gross?: number;
  net?: number;
  grossPay?: number;
  netPay?: number;
}

export interface PayState {
  policies: Map<string, PayrollPolicy>;
  periods: Period[];
  payslips: Payslip[];
  audit: Array<{ id: string; organisationId: string; periodId: string; createdAt: string; action: string; note: string | null; actorId: string | null }>;
  adjustments: Array<{
    id: string;
    organisationId: string;
    employeeId: string;
    payrollPeriodId: string | null;
    kind: "earning" | "deduction";
    component: string;
    amount: number;
    currency: string;
    note: string | null;
    sourceType: string | null;
    status: string;
    createdAt: string;
  }>;
  reimbursements: Array<{
    id: string;
    organisationId: string;
    employeeId: string;
    category: string;
    description: string;
    amount: number;
    currency: string;
    expenseDate: string;
    receiptFileId: string | null;
    reviewNote: string | null;
    status: string;
    createdAt: string;
  }>;
  taxDocuments: Array<{
    id: string;
    organisationId: string;
    employeeId: string;
    financialYear: string;
    category: string;
    fileId: string;
    name: string;
    declaredAmount: number | null;
    status: string;
    createdAt: string;
  }>;
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const amountOf = (p: Payslip) => ({ gross: p.gross ?? p.grossPay ?? 0, net: p.net ?? p.netPay ?? 0 });

/** Which transition leads from which states. */
export const TRANSITIONS: Record<string, { from: string[]; to: string; action: string }> = {
  "hr-review": { from: ["processed"], to: "hr_review", action: "hr_review" },
  "finance-review": { from: ["hr_review"], to: "finance_review", action: "finance_review" },
  approve: { from: ["processed", "hr_review", "finance_review"], to: "approved", action: "approved" },
  "mark-paid": { from: ["approved"], to: "paid", action: "paid" },
  lock: { from: ["paid"], to: "locked", action: "locked" },
};
const REPROCESSABLE = ["draft", "processed", "hr_review", "finance_review", "approved"];
const SLIP_STATUS: Record<string, string> = {
  processing: "draft",
  processed: "processed",
  hr_review: "processed",
  finance_review: "processed",
  approved: "approved",
  paid: "paid",
  locked: "paid",
};

const monthOf = (day: string) => day.slice(0, 7);
const prevMonth = (ym: string) => {
  const [y, m] = ym.split("-").map(Number) as [number, number];
  return m === 1 ? `${y - 1}-12` : `${y}-${String(m - 1).padStart(2, "0")}`;
};

/** Why an employee cannot be paid for a period; empty when he can. */
export function eligibility(d: HrData, e: Employee, startDate: string, endDate: string): string[] {
  const reasons: string[] = [];
  if (!e.salary || !(e.salary.base > 0)) reasons.push("no_salary");
  if (e.joiningDate && e.joiningDate >= startDate && e.joiningDate <= endDate) reasons.push("joined_in_period_month");
  if (effectiveStatus(d, e) === "terminated") reasons.push("exited_before_period");
  // Only where attendance is kept for the employee: records earlier, none in the month before.
  const prior = prevMonth(monthOf(startDate));
  const own = d.attendance.filter((a) => a.employeeId === e.id && a.date < startDate);
  if (own.length && !own.some((a) => monthOf(a.date) === prior) && (!e.joiningDate || monthOf(e.joiningDate) < prior)) reasons.push("missing_prior_records");
  return reasons;
}

export function payState(ctx: Ctx): PayState {
  let s = ctx.store.ext.get("hrms-pay") as PayState | undefined;
  if (!s) {
    s = { policies: new Map(), periods: [], payslips: [], audit: [], adjustments: [], reimbursements: [], taxDocuments: [] };
    ctx.store.ext.set("hrms-pay", s);
    seedPayroll(hrData(ctx), s);
  }
  return s;
}

export const policyOf = (s: PayState, orgId: string) => s.policies.get(orgId) ?? INDIAN_POLICY;

/** Computes the period's payslips for the employees named (all active ones when none); returns who was skipped. */
export function runPeriod(d: HrData, s: PayState, p: Period, employeeIds: string[] | null, at: string): Array<{ employeeId: string; reasons: string[] }> {
  const staff = d.employees.filter((e) => e.organisationId === p.organisationId && e.status === "active" && (!employeeIds || employeeIds.includes(e.id)));
  const skipped: Array<{ employeeId: string; reasons: string[] }> = [];
  s.payslips = s.payslips.filter((x) => x.payrollPeriodId !== p.id);
  let n = 0;
  for (const e of staff) {
    const reasons = eligibility(d, e, p.startDate, p.endDate);
    if (reasons.length) {
      skipped.push({ employeeId: e.id, reasons });
      continue;
    }
    const adj = s.adjustments.filter((a) => a.employeeId === e.id && a.status === "pending" && (!a.payrollPeriodId || a.payrollPeriodId === p.id));
    const sum = (kind: string) => {
      const out: Record<string, number> = {};
      for (const a of adj.filter((x) => x.kind === kind)) out[a.component] = (out[a.component] ?? 0) + a.amount;
      return out;
    };
    const reimbursement = s.reimbursements.filter((r) => r.employeeId === e.id && r.status === "approved").reduce((a, r) => a + r.amount, 0);
    const days = Number(p.endDate.slice(8, 10));
    const c = computePayslip(e.salary!, policyOf(s, p.organisationId), {
      earnings: sum("earning"),
      deductions: sum("deduction"),
      reimbursement,
      scheduledDays: days,
      payableDays: days,
    });
    const slip: Payslip = {
      id: `ps-${p.id}-${e.id}`,
      organisationId: p.organisationId,
      employeeId: e.id,
      employeeName: fullName(e),
      payrollPeriodId: p.id,
      currency: e.salary!.currency ?? "INR",
      status: SLIP_STATUS[p.status] ?? "processed",
      createdAt: at,
      earnings: c.earnings,
      deductions: c.deductions,
    };
    // Every third payslip of a seeded run carries the long spelling, as older runs wrote it.
    if (at === SEEDED && n % 3 === 2) Object.assign(slip, { grossPay: c.gross, netPay: c.net });
    else Object.assign(slip, { gross: c.gross, net: c.net });
    n++;
    s.payslips.push(slip);
    for (const a of adj) a.payrollPeriodId = p.id;
  }
  return skipped;
}

const SEEDED = "seeded";

function seedPayroll(d: HrData, s: PayState): void {
  const orgs = [...new Set(d.employees.map((e) => e.organisationId))];
  const today = new Date();
  for (const org of orgs) {
    // The current month in draft, then one period a month back in every later state; the oldest locked.
    const states = ["draft", "processing", "processed", "hr_review", "finance_review", "approved", "paid", "locked"];
    states.forEach((status, i) => {
      const first = new Date(Date.UTC(today.getUTCFullYear(), today.getUTCMonth() - i, 1));
      const last = new Date(Date.UTC(first.getUTCFullYear(), first.getUTCMonth() + 1, 0));
      const p: Period = {
        id: `pp-${first.toISOString().slice(0, 7)}${org === orgs[0] ? "" : `-${org.slice(0, 4)}`}`,
        organisationId: org,
        name: first.toLocaleString("en-US", { month: "long", year: "numeric", timeZone: "UTC" }),
        startDate: first.toISOString().slice(0, 10),
        endDate: last.toISOString().slice(0, 10),
        status,
        createdAt: first.toISOString(),
      };
      s.periods.push(p);
      if (status === "draft") return;
      runPeriod(d, s, p, null, SEEDED);
      for (const slip of s.payslips.filter((x) => x.payrollPeriodId === p.id)) slip.createdAt = new Date(Date.parse(p.endDate) - 86_400_000).toISOString();
      s.audit.push({ id: newId(), organisationId: org, periodId: p.id, createdAt: p.createdAt, action: "processed", note: null, actorId: null });
    });
    // A map-valued earning: an earlier month's allowances kept as a breakdown.
    const slip = s.payslips.find((x) => x.organisationId === org && x.status === "paid");
    if (slip) {
      const bump = 2500 - (Number(slip.earnings.otherAllowances) || 0);
      slip.earnings.otherAllowances = { phone: 1000, internet: 1500 };
      if (slip.gross !== undefined) {
        slip.gross += bump;
        slip.net = (slip.net ?? 0) + bump;
      } else {
        slip.grossPay = (slip.grossPay ?? 0) + bump;
        slip.netPay = (slip.netPay ?? 0) + bump;
      }
    }
    const someone = d.employees.find((e) => e.organisationId === org && e.id === "e-sam") ?? d.employees.find((e) => e.organisationId === org);
    if (someone) {
      s.adjustments.push({
        id: newId(),
        organisationId: org,
        employeeId: someone.id,
        payrollPeriodId: null,
        kind: "earning",
        component: "bonus",
        amount: 5000,
        currency: "INR",
        note: "Spot award",
        sourceType: null,
        status: "pending",
        createdAt: today.toISOString(),
      });
      s.reimbursements.push(
        {
          id: newId(),
          organisationId: org,
          employeeId: someone.id,
          category: "internet",
          description: "Home broadband",
          amount: 1200,
          currency: "INR",
          expenseDate: today.toISOString().slice(0, 10),
          receiptFileId: null,
          reviewNote: null,
          status: "pending",
          createdAt: today.toISOString(),
        },
        {
          id: newId(),
          organisationId: org,
          employeeId: someone.id,
          category: "travel",
          description: "Client visit cab",
          amount: 850,
          currency: "INR",
          expenseDate: today.toISOString().slice(0, 10),
          receiptFileId: null,
          reviewNote: null,
          status: "approved",
          createdAt: today.toISOString(),
        },
      );
    }
  }
}

/** The payslip PDF: a one-page statement of the payslip's figures. */
export async function payslipPdf(slip: Payslip, period: Period | undefined): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  doc.setTitle(`Payslip ${slip.employeeName}`);
  const page = doc.addPage([595, 842]);
  const font = await doc.embedFont(StandardFonts.Helvetica);
  let y = 790;
  const line = (t: string, size = 11) => {
    page.drawText(t, { x: 50, y, size, font });
    y -= size + 8;
  };
  const { gross, net } = amountOf(slip);
  line("Payslip", 20);
  line(`${slip.employeeName} · ${period?.name ?? `${period?.startDate} – ${period?.endDate}`}`);
  line(`Gross ${gross.toFixed(2)} ${slip.currency}`);
  for (const [k, v] of Object.entries(slip.deductions)) if (typeof v === "number") line(`  ${k}: ${v.toFixed(2)}`);
  line(`Net pay ${net.toFixed(2)} ${slip.currency}`);
  return doc.save();
}

const csvCell = (v: unknown) => {
  const t = v === null || v === undefined ? "" : String(v);
  // A leading formula sign would run in a spreadsheet: kept as text.
  const safe = /^[=+\-@]/.test(t) ? `'${t}` : t;
  return /[",\n]/.test(safe) ? `"${safe.replace(/"/g, '""')}"` : safe;
};
const csv = (rows: unknown[][]) => rows.map((r) => r.map(csvCell).join(",")).join("\n") + "\n";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => payState(ctx);
  const D = () => hrData(ctx);
  const staff = (c: HrCaller) => ["hrms.payroll.manage", "hrms.payroll.process", "hrms.payroll.export"].some((p) => holds(ctx, c, p));
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.payroll.manage");
  const periodOf = (c: HrCaller, id: string) => S().periods.find((p) => p.id === id && p.organisationId === c.orgId);
  const audit = (c: HrCaller, p: Period, action: string, note: string | null = null) =>
    S().audit.push({ id: newId(), organisationId: c.orgId, periodId: p.id, createdAt: now(), action, note, actorId: c.user.id });
  const changed = (c: HrCaller) => hrChanged(ctx, c.orgId, "payroll.changed");
  // Lookups by id, built once per reply: a period of thousands of payslips must not scan the
  // employees once per payslip.
  const slipView = (d: HrData) => {
    const employees = new Map(d.employees.map((e) => [e.id, e]));
    const departments = new Map(d.departments.map((y) => [y.id, y.name]));
    const designations = new Map(d.designations.map((y) => [y.id, y.title]));
    return (x: Payslip) => {
      const e = employees.get(x.employeeId);
      return {
        ...x,
        employeeNumber: e?.employeeNumber ?? null,
        departmentName: (e?.departmentId && departments.get(e.departmentId)) ?? null,
        designationTitle: (e?.designationId && designations.get(e.designationId)) ?? null,
        employmentType: e?.employmentType ?? null,
      };
    };
  };
  /** The payslips the caller reaches among those `keep` accepts: everyone in scope for payroll staff, else only his own. */
  const slipsFor = (c: HrCaller, keep: (x: Payslip) => boolean = () => true) => {
    const d = D();
    const all = staff(c);
    const employees = new Map(d.employees.map((e) => [e.id, e]));
    return S().payslips.filter((x) => {
      if (x.organisationId !== c.orgId || !keep(x)) return false;
      if (!all) return x.employeeId === c.self?.id;
      const e = employees.get(x.employeeId);
      return !!e && reaches(d, c, e);
    });
  };

  // Payroll viewers get every period; any other employee only the periods of his own payslips, so his
  // payslips can show their period's name and dates.
  r.get("/hrms/payroll/periods", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    let keep = (_p: Period) => true;
    if (!holds(ctx, c, "hrms.payroll.view")) {
      if (!c.self) return refuse(res);
      const own = new Set(slipsFor(c).map((x) => x.payrollPeriodId));
      keep = (p) => own.has(p.id);
    }
    res.json(
      S()
        .periods.filter((p) => p.organisationId === c.orgId && keep(p))
        .sort((a, b) => b.startDate.localeCompare(a.startDate)),
    );
  });
  r.post("/hrms/payroll/periods", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.manage");
    if (!c) return;
    const b = req.body ?? {};
    const startDate = text(b.startDate);
    const endDate = text(b.endDate);
    if (!startDate || !DAY.test(startDate) || !endDate || !DAY.test(endDate)) return invalid(res, "startDate and endDate must be days (YYYY-MM-DD)");
    if (endDate < startDate) return invalid(res, "endDate must not be before startDate");
    const p: Period = { id: newId(), organisationId: c.orgId, name: text(b.name), startDate, endDate, status: "draft", createdAt: now() };
    S().periods.push(p);
    audit(c, p, "created");
    changed(c);
    res.json(p, 201);
  });
  r.get("/hrms/payroll/eligibility", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.view");
    if (!c) return;
    const startDate = req.query.get("startDate") ?? "";
    const endDate = req.query.get("endDate") ?? "";
    if (!DAY.test(startDate) || !DAY.test(endDate)) return invalid(res, "startDate and endDate must be days (YYYY-MM-DD)");
    const d = D();
    res.json(
      d.employees
        .filter((e) => e.organisationId === c.orgId && e.status === "active" && reachesId(d, c, e.id))
        .map((e) => ({ employeeId: e.id, reasons: eligibility(d, e, startDate, endDate) }))
        .filter((x) => x.reasons.length),
    );
  });
  r.post("/hrms/payroll/periods/:id/process", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.process", "hrms.payroll.manage");
    if (!c) return;
    const p = periodOf(c, req.params.id!);
    if (!p) return res.error(404, "Payroll period not found", "NOT_FOUND");
    if (!REPROCESSABLE.includes(p.status)) return res.error(409, `A ${p.status} period cannot be processed`, "CONFLICT");
    const ids = req.body?.employeeIds;
    if (ids !== undefined && !(Array.isArray(ids) && ids.every((x) => typeof x === "string"))) return invalid(res, "employeeIds must be a list of ids");
    p.status = "processing";
    const skipped = runPeriod(D(), S(), p, ids ?? null, now());
    p.status = "processed";
    for (const x of S().payslips.filter((y) => y.payrollPeriodId === p.id)) x.status = "processed";
    audit(c, p, "processed", skipped.length ? `${skipped.length} skipped` : null);
    changed(c);
    res.json({ skipped });
  });
  for (const [path, t] of Object.entries(TRANSITIONS))
    r.post(`/hrms/payroll/periods/:id/${path}`, (req, res) => {
      const c = hrCaller(ctx, req, res, "hrms.payroll.manage");
      if (!c) return;
      const p = periodOf(c, req.params.id!);
      if (!p) return res.error(404, "Payroll period not found", "NOT_FOUND");
      if (!t.from.includes(p.status)) return res.error(409, `A ${p.status} period cannot move to ${t.to}`, "CONFLICT");
      p.status = t.to;
      for (const x of S().payslips.filter((y) => y.payrollPeriodId === p.id)) x.status = SLIP_STATUS[t.to] ?? x.status;
      if (t.to === "approved") for (const a of S().adjustments.filter((y) => y.payrollPeriodId === p.id && y.status === "pending")) a.status = "applied";
      if (t.to === "paid") for (const x of S().reimbursements.filter((y) => y.organisationId === c.orgId && y.status === "approved")) x.status = "paid";
      if (t.to === "paid") payrollPaidOut(ctx, c.orgId, p.endDate);
      audit(c, p, t.action);
      changed(c);
      res.json(p);
    });
  r.post("/hrms/payroll/periods/:id/notify", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.manage");
    if (!c) return;
    const p = periodOf(c, req.params.id!);
    if (!p) return res.error(404, "Payroll period not found", "NOT_FOUND");
    if (!["paid", "locked"].includes(p.status)) return res.error(409, "Payslips are e-mailed once the period is paid", "CONFLICT");
    let notified = 0;
    for (const x of S().payslips.filter((y) => y.payrollPeriodId === p.id)) {
      const to = D().employees.find((e) => e.id === x.employeeId)?.workEmail;
      if (!to) continue;
      sendMail(ctx, {
        to,
        subject: `Your payslip for ${p.name ?? p.startDate}`,
        text: "Your payslip is ready in My Payroll.",
        kind: "payslip",
        organisationId: c.orgId,
      });
      notified++;
    }
    audit(c, p, "notified", `${notified} e-mailed`);
    res.json({ notified });
  });
  r.get("/hrms/payroll/periods/:id/export", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.export");
    if (!c) return;
    const p = periodOf(c, req.params.id!);
    if (!p) return res.error(404, "Payroll period not found", "NOT_FOUND");
    const rows = slipsFor(c, (x) => x.payrollPeriodId === p.id).map(slipView(D()));
    res.send(
      csv([
        ["Employee", "Employee number", "Department", "Gross", "Net", "Currency", "Status"],
        ...rows.map((x) => [x.employeeName, x.employeeNumber, x.departmentName, amountOf(x).gross, amountOf(x).net, x.currency, x.status]),
      ]),
      "text/csv",
    );
  });
  r.get("/hrms/payroll/periods/:id/bank-advice", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.export", "hrms.payroll.manage");
    if (!c) return;
    const p = periodOf(c, req.params.id!);
    if (!p) return res.error(404, "Payroll period not found", "NOT_FOUND");
    const rows = slipsFor(c, (x) => x.payrollPeriodId === p.id);
    res.send(csv([["Beneficiary", "Amount", "Currency", "Reference"], ...rows.map((x) => [x.employeeName, amountOf(x).net, x.currency, x.id])]), "text/csv");
  });
  r.get("/hrms/payroll/summary", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.view");
    if (!c) return;
    const byPeriod = new Map<string, Payslip[]>();
    for (const x of slipsFor(c)) {
      const list = byPeriod.get(x.payrollPeriodId);
      if (list) list.push(x);
      else byPeriod.set(x.payrollPeriodId, [x]);
    }
    res.json(
      S()
        .periods.filter((p) => p.organisationId === c.orgId)
        .sort((a, b) => b.startDate.localeCompare(a.startDate))
        .map((p) => {
          const mine = byPeriod.get(p.id) ?? [];
          return {
            periodId: p.id,
            name: p.name,
            status: p.status,
            headcount: mine.length,
            grossTotal: mine.reduce((a, x) => a + amountOf(x).gross, 0),
            netTotal: mine.reduce((a, x) => a + amountOf(x).net, 0),
          };
        }),
    );
  });
  // Own payslips are open to every member with an employee record; others' need a payroll staff right.
  r.get("/hrms/payroll/payslips", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const employeeId = req.query.get("employeeId");
    const periodId = req.query.get("periodId");
    if (!staff(c) && employeeId && employeeId !== c.self?.id) return refuse(res);
    res.json(slipsFor(c, (x) => (!employeeId || x.employeeId === employeeId) && (!periodId || x.payrollPeriodId === periodId)).map(slipView(D())));
  });
  r.get("/hrms/payroll/payslips/:id/pdf", async (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const slip = S().payslips.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!slip) return res.error(404, "Payslip not found", "NOT_FOUND");
    if (!slipsFor(c, (x) => x === slip).length) return refuse(res);
    const bytes = await payslipPdf(
      slip,
      S().periods.find((p) => p.id === slip.payrollPeriodId),
    );
    res.send(Buffer.from(bytes), "application/pdf");
  });
  r.get("/hrms/payroll/audit", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.view");
    if (!c) return;
    const periodId = req.query.get("periodId");
    res.json(
      S()
        .audit.filter((a) => a.organisationId === c.orgId && (!periodId || a.periodId === periodId))
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt)),
    );
  });

  const adjView = (d: HrData) => (a: PayState["adjustments"][number]) => {
    const e = d.employees.find((x) => x.id === a.employeeId);
    return { ...a, employee: e ? { firstName: e.firstName, lastName: e.lastName } : null };
  };
  r.get("/hrms/payroll/adjustments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.view");
    if (!c) return;
    const q = (k: string) => req.query.get(k);
    const d = D();
    res.json(
      S()
        .adjustments.filter((a) => a.organisationId === c.orgId && reachesId(d, c, a.employeeId))
        .filter(
          (a) =>
            (!q("employeeId") || a.employeeId === q("employeeId")) &&
            (!q("periodId") || a.payrollPeriodId === q("periodId")) &&
            (!q("status") || a.status === q("status")),
        )
        .map(adjView(d)),
    );
  });
  r.post("/hrms/payroll/adjustments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.manage");
    if (!c) return;
    const b = req.body ?? {};
    const d = D();
    if (!reachesId(d, c, b.employeeId)) return invalid(res, "employeeId is not an employee you reach");
    if (b.kind !== "earning" && b.kind !== "deduction") return invalid(res, "kind must be earning or deduction");
    const component = text(b.component);
    if (!component) return invalid(res, "component should not be empty");
    if (!(typeof b.amount === "number" && Number.isFinite(b.amount) && b.amount >= 0)) return invalid(res, "amount must be a number of 0 or more");
    const periodId = text(b.payrollPeriodId);
    const p = periodId ? periodOf(c, periodId) : undefined;
    if (periodId && !p) return invalid(res, "payrollPeriodId is not a period of this organisation");
    if (p && ["paid", "locked"].includes(p.status)) return res.error(409, `A ${p.status} period takes no adjustments`, "CONFLICT");
    const e = d.employees.find((x) => x.id === b.employeeId)!;
    const a = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: e.id,
      payrollPeriodId: periodId,
      kind: b.kind,
      component,
      amount: b.amount,
      currency: e.salary?.currency ?? "INR",
      note: text(b.note),
      sourceType: null,
      status: "pending",
      createdAt: now(),
    } as PayState["adjustments"][number];
    S().adjustments.push(a);
    res.json(adjView(d)(a), 201);
  });
  r.post("/hrms/payroll/adjustments/:id/cancel", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.manage");
    if (!c) return;
    const a = S().adjustments.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!a || !reachesId(D(), c, a.employeeId)) return res.error(404, "Adjustment not found", "NOT_FOUND");
    if (a.status !== "pending") return res.error(409, "Only a pending adjustment can be cancelled", "CONFLICT");
    a.status = "cancelled";
    res.json(adjView(D())(a));
  });

  r.get("/hrms/payroll/reimbursements", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const employeeId = req.query.get("employeeId") ?? c.self?.id;
    if (employeeId !== c.self?.id && !(manage(c) && reachesId(D(), c, employeeId))) return refuse(res);
    res.json(S().reimbursements.filter((x) => x.organisationId === c.orgId && x.employeeId === employeeId));
  });
  r.post("/hrms/payroll/reimbursements", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!c.self) return res.error(403, "No employee record", "FORBIDDEN");
    const b = req.body ?? {};
    const category = text(b.category);
    const description = text(b.description);
    if (!category || !description) return invalid(res, "category and description should not be empty");
    if (!(typeof b.amount === "number" && b.amount >= 0.01)) return invalid(res, "amount must be at least 0.01");
    if (!DAY.test(String(b.expenseDate ?? ""))) return invalid(res, "expenseDate must be a day (YYYY-MM-DD)");
    const x = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: c.self.id,
      category,
      description,
      amount: b.amount,
      currency: text(b.currency) ?? "INR",
      expenseDate: b.expenseDate,
      receiptFileId: text(b.receiptFileId),
      reviewNote: null,
      status: "pending",
      createdAt: now(),
    };
    S().reimbursements.push(x);
    res.json(x, 201);
  });
  r.patch("/hrms/payroll/reimbursements/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.manage");
    if (!c) return;
    const x = S().reimbursements.find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    if (!x || !reachesId(D(), c, x.employeeId)) return res.error(404, "Reimbursement not found", "NOT_FOUND");
    const to = req.body?.status;
    const ok = (x.status === "pending" && (to === "approved" || to === "rejected")) || (x.status === "approved" && to === "paid");
    if (!ok) return res.error(409, `A ${x.status} claim cannot become ${String(to)}`, "CONFLICT");
    x.status = to;
    if (typeof req.body?.reviewNote === "string") x.reviewNote = req.body.reviewNote;
    res.json(x);
  });

  r.get("/hrms/payroll/tax-documents", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (c) res.json(S().taxDocuments.filter((x) => x.organisationId === c.orgId && x.employeeId === c.self?.id));
  });
  r.post("/hrms/payroll/tax-documents", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!c.self) return res.error(403, "No employee record", "FORBIDDEN");
    const b = req.body ?? {};
    const fy = text(b.financialYear);
    if (!fy || !/^\d{4}-\d{2}$/.test(fy)) return invalid(res, "financialYear must look like 2026-27");
    if (!["investment_proof", "rent_receipt", "form_16", "other"].includes(b.category)) return invalid(res, "category is not known");
    const fileId = text(b.fileId);
    const name = text(b.name);
    if (!fileId || !name) return invalid(res, "fileId and name should not be empty");
    const declared = typeof b.declaredAmount === "number" && Number.isFinite(b.declaredAmount) ? b.declaredAmount : null;
    const x = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: c.self.id,
      financialYear: fy,
      category: b.category,
      fileId,
      name,
      declaredAmount: declared,
      status: "submitted",
      createdAt: now(),
    };
    S().taxDocuments.push(x);
    res.json(x, 201);
  });

  r.get("/hrms/payroll/policy", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.view");
    if (c) res.json(policyOf(S(), c.orgId));
  });
  r.patch("/hrms/payroll/policy", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.payroll.manage");
    if (!c) return;
    const b = req.body ?? {};
    const next: PayrollPolicy = { ...policyOf(S(), c.orgId) };
    for (const k of Object.keys(INDIAN_POLICY) as Array<keyof PayrollPolicy>) if (b[k] !== undefined) (next as unknown as Record<string, unknown>)[k] = b[k];
    if (!Array.isArray(next.taxSlabs) || next.taxSlabs.some((s) => !s || typeof s !== "object")) return invalid(res, "taxSlabs must be a list of slabs");
    next.taxSlabs = next.taxSlabs.map((s) => ({ upTo: s.upTo ?? null, rate: s.rate }));
    // A policy taxing everyone wrongly is refused rather than stored.
    const fault = policyFault(next);
    if (fault) return invalid(res, fault);
    S().policies.set(c.orgId, next);
    res.json(next);
  });
}
