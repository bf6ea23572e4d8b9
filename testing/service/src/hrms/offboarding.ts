// Offboarding: exit cases started by HR or by the leaver's own resignation, their categorised
// checklist (ticked by a manager, the leaver or the task's assignee), notice, knowledge transfer,
// exit interview, the full & final settlement (INR; lines from the leave balances, the notice buyout
// and fixed lines where no module computes them yet), exit documents as PDFs, completion (the
// employee is terminated, his login leaves the organisation, an alumni record is made) and
// cancellation.
import type { Ctx, Reply } from "../context.ts";
import { pdfBytes } from "../email/seed.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reaches, refuse, type HrCaller } from "./access.ts";
import { terminateEmployee } from "./employees.ts";
import { hrChanged } from "./events.ts";
import { addDays, caseOf, employeeOf, employeeRef, invalid, isDay, taskOf, text, today, visibleCase } from "./lifecycle.ts";
import { openExits, type AlumniRecord, type HrData, type LifecycleRecord, type LifecycleTask } from "./records.ts";
import { hrData } from "./store.ts";
import { balancesOf } from "./leave.ts";

const VIEW = "hrms.offboarding.view";
const MANAGE = "hrms.offboarding.manage";
export const TYPES = ["resignation", "termination", "retirement", "contract_end", "mutual_separation"];
export const REASONS = ["compensation", "career_growth", "work_life_balance", "management", "relocation", "personal", "other"];
export const DOCUMENTS: Record<string, string> = {
  relieving_letter: "Relieving letter",
  experience_letter: "Experience letter",
  no_dues_certificate: "No-dues certificate",
  fnf_statement: "F&F statement",
};

export interface SettlementLine {
  key: string;
  label: string;
  kind: "earning" | "deduction";
  amount: number;
  auto: boolean;
}

export interface Settlement {
  status: "draft" | "calculated" | "approved" | "paid";
  currency: string;
  components: SettlementLine[];
  earningsTotal: number;
  deductionsTotal: number;
  netAmount: number;
  paidAt?: string | null;
  reference?: string | null;
}

export interface OffboardingCase extends LifecycleRecord {
  type: string;
  reason: string | null;
  lastWorkingDate: string | null;
  resignationDate: string | null;
  noticePeriodDays: number | null;
  noticeWaived: boolean;
  noticeBuyout: number | null;
  knowledgeTransferToId: string | null;
  knowledgeTransferNotes: string | null;
  knowledgeTransferAt: string | null;
  exitInterview: { rating: number | null; reasonCategory: string | null; feedback: string | null; rehireEligible: boolean } | null;
  exitInterviewAt: string | null;
  exitInterviewCompletedAt: string | null;
  exitInterviewNotes: string | null;
  settlementNotes: string | null;
  settlement: Settlement | null;
  exitDocuments: Array<{ type: string; status: string; issuedAt: string | null }>;
  updatedAt: string;
  completedAt: string | null;
}

const cases = (d: HrData) => d.offboarding as OffboardingCase[];
export const isOpen = (x: { status: string }) => x.status === "initiated" || x.status === "in_progress";

/** The exit checklist: approvals by the manager, then assets, access, the interview and the money. */
export function exitTasks(managerUserId: string | null): LifecycleTask[] {
  const t = (title: string, category: string, assigneeUserId: string | null = null): LifecycleTask => ({
    id: newId(),
    title,
    category,
    status: "pending",
    completedAt: null,
    assigneeUserId,
  });
  return [
    t("Manager approval", "approvals", managerUserId),
    t("Return laptop and charger", "assets"),
    t("Return access card", "assets"),
    t("Revoke email and single sign-on", "access"),
    t("Remove from shared drives", "accounts"),
    t("Hold the exit interview", "exit_interview"),
    t("Process the final settlement", "settlement"),
  ];
}

export function newCase(d: HrData, orgId: string, employeeId: string, more: Partial<OffboardingCase>): OffboardingCase {
  const e = employeeOf(d, employeeId);
  const manager = employeeOf(d, e?.managerEmployeeId);
  const stamp = now();
  const x: OffboardingCase = {
    id: newId(),
    organisationId: orgId,
    employeeId,
    type: "resignation",
    reason: null,
    status: "initiated",
    lastWorkingDate: null,
    resignationDate: null,
    noticePeriodDays: 30,
    noticeWaived: false,
    noticeBuyout: null,
    knowledgeTransferToId: null,
    knowledgeTransferNotes: null,
    knowledgeTransferAt: null,
    exitInterview: null,
    exitInterviewAt: null,
    exitInterviewCompletedAt: null,
    exitInterviewNotes: null,
    settlementNotes: null,
    settlement: null,
    exitDocuments: [],
    tasks: exitTasks(manager?.userId ?? null),
    createdAt: stamp,
    updatedAt: stamp,
    completedAt: null,
    ...more,
  };
  cases(d).push(x);
  return x;
}

const total = (lines: SettlementLine[], kind: string) => lines.filter((l) => l.kind === kind).reduce((s, l) => s + l.amount, 0);
function withTotals(s: Omit<Settlement, "earningsTotal" | "deductionsTotal" | "netAmount">): Settlement {
  const earningsTotal = total(s.components, "earning");
  const deductionsTotal = total(s.components, "deduction");
  return { ...s, earningsTotal, deductionsTotal, netAmount: earningsTotal - deductionsTotal };
}

/** The service's lines: leave encashment from the Annual balance, the notice buyout, and fixed lines. */
export function settlementLines(d: HrData, x: OffboardingCase): SettlementLine[] {
  const e = employeeOf(d, x.employeeId);
  const monthly = e?.salary?.base ?? 50_000;
  const daily = Math.round(monthly / 30);
  const annual = x.employeeId ? balancesOf(d, x.employeeId).find((b) => b.leaveTypeName === "Annual") : undefined;
  const leaveDays = typeof annual?.remaining === "number" ? annual.remaining : 10;
  const lines: SettlementLine[] = [
    { key: "salary", label: "Salary for the final month", kind: "earning", amount: monthly, auto: true },
    { key: "leave_encashment", label: `Leave encashment (${leaveDays} days)`, kind: "earning", amount: leaveDays * daily, auto: true },
    { key: "unpaid_expenses", label: "Unpaid expenses", kind: "earning", amount: 2_500, auto: true },
    { key: "loan_recovery", label: "Loan recovery", kind: "deduction", amount: 5_000, auto: true },
  ];
  if (x.noticeBuyout && x.noticeBuyout > 0) lines.push({ key: "notice_buyout", label: "Notice buyout", kind: "deduction", amount: x.noticeBuyout, auto: true });
  return lines;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);
  const view = (x: OffboardingCase) => ({ ...x, employee: employeeRef(D(), x.employeeId) });
  const changed = (c: HrCaller, x: OffboardingCase, tag: string) => {
    x.updatedAt = now();
    hrChanged(ctx, c.orgId, `offboarding.${tag}`, x.id);
  };
  /** The case named by the route, for a manager while it is open. */
  const editable = (req: Parameters<Parameters<typeof r.get>[1]>[0], res: Reply) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return undefined;
    const x = caseOf(ctx, c, res, cases(D()), req.params.id, "Offboarding case");
    if (!x) return undefined;
    if (!isOpen(x)) {
      res.error(409, "This offboarding case is closed", "CONFLICT");
      return undefined;
    }
    return { c, x };
  };
  const days = (v: unknown, what: string): number | null | string =>
    v === undefined || v === null || v === "" ? null : typeof v === "number" && Number.isInteger(v) && v >= 0 ? v : `${what} must be a whole number`;

  r.get("/hrms/offboarding", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const d = D();
    res.json(
      cases(d)
        .filter((x) => visibleCase(d, c, x))
        .map(view),
    );
  });

  r.post("/hrms/offboarding", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const d = D();
    const b = (req.body ?? {}) as Record<string, unknown>;
    const e = employeeOf(d, b.employeeId);
    if (!e || e.organisationId !== c.orgId) return invalid(res, "Employee not found");
    if (!reaches(d, c, e)) return refuse(res);
    if (e.status === "terminated") return res.error(409, "This employee is already terminated", "CONFLICT");
    if (openExits(d, e.id).length) return res.error(409, "This employee already has an open offboarding case", "CONFLICT");
    const type = b.type ?? "resignation";
    if (typeof type !== "string" || !TYPES.includes(type)) return invalid(res, `type must be one of ${TYPES.join(", ")}`);
    if (b.lastWorkingDate !== undefined && !isDay(b.lastWorkingDate)) return invalid(res, "lastWorkingDate must be a date");
    const notice = days(b.noticePeriodDays, "noticePeriodDays");
    if (typeof notice === "string") return invalid(res, notice);
    const x = newCase(d, c.orgId, e.id, {
      type,
      reason: text(b.reason),
      noticePeriodDays: notice ?? 30,
      lastWorkingDate: isDay(b.lastWorkingDate) ? b.lastWorkingDate : addDays(today(ctx, c.orgId), notice ?? 30),
      resignationDate: type === "resignation" ? today(ctx, c.orgId) : null,
    });
    changed(c, x, "created");
    res.json(view(x), 201);
  });

  // Anyone with a record resigns for himself, once.
  r.post("/hrms/offboarding/resign", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const d = D();
    if (!c.self) return res.error(404, "No employee record", "NOT_FOUND");
    if (c.self.status === "terminated") return res.error(409, "Your employment has already ended", "CONFLICT");
    if (openExits(d, c.self.id).length) return res.error(409, "You already have an open offboarding case", "CONFLICT");
    const b = (req.body ?? {}) as Record<string, unknown>;
    if (b.lastWorkingDate !== undefined && !isDay(b.lastWorkingDate)) return invalid(res, "lastWorkingDate must be a date");
    const notice = days(b.noticePeriodDays, "noticePeriodDays");
    if (typeof notice === "string") return invalid(res, notice);
    const x = newCase(d, c.orgId, c.self.id, {
      type: "resignation",
      reason: text(b.reason),
      noticePeriodDays: notice ?? 30,
      lastWorkingDate: isDay(b.lastWorkingDate) ? b.lastWorkingDate : addDays(today(ctx, c.orgId), notice ?? 30),
      resignationDate: today(ctx, c.orgId),
    });
    changed(c, x, "created");
    res.json(view(x), 201);
  });

  r.patch("/hrms/offboarding/:id", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const b = req.body ?? {};
    if ("exitInterviewNotes" in b) ok.x.exitInterviewNotes = text(b.exitInterviewNotes);
    if ("settlementNotes" in b) ok.x.settlementNotes = text(b.settlementNotes);
    changed(ok.c, ok.x, "notes");
    res.json(view(ok.x));
  });

  r.patch("/hrms/offboarding/:id/notice", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const b = req.body ?? {};
    const notice = days(b.noticePeriodDays, "noticePeriodDays");
    if (typeof notice === "string") return invalid(res, notice);
    const buyout = b.noticeBuyout;
    if (buyout !== undefined && buyout !== null && !(typeof buyout === "number" && buyout >= 0)) return invalid(res, "noticeBuyout must be a positive amount");
    if (b.lastWorkingDate !== undefined && b.lastWorkingDate !== null && !isDay(b.lastWorkingDate)) return invalid(res, "lastWorkingDate must be a date");
    if ("noticePeriodDays" in b) ok.x.noticePeriodDays = notice;
    if ("noticeBuyout" in b) ok.x.noticeBuyout = typeof buyout === "number" ? buyout : null;
    if (typeof b.noticeWaived === "boolean") ok.x.noticeWaived = b.noticeWaived;
    if (isDay(b.lastWorkingDate)) ok.x.lastWorkingDate = b.lastWorkingDate;
    changed(ok.c, ok.x, "notice");
    res.json(view(ok.x));
  });

  r.patch("/hrms/offboarding/:id/knowledge-transfer", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const b = req.body ?? {};
    const d = D();
    if (typeof b.completed === "boolean") ok.x.knowledgeTransferAt = b.completed ? now() : null;
    else {
      const to = b.knowledgeTransferToId ?? null;
      if (to !== null) {
        const e = employeeOf(d, to);
        // Not the leaver, nobody gone and nobody leaving.
        if (!e || e.organisationId !== ok.c.orgId || e.id === ok.x.employeeId || e.status === "terminated" || cases(d).some((y) => y.employeeId === e.id))
          return invalid(res, "The handover must go to a colleague who is staying");
      }
      ok.x.knowledgeTransferToId = to;
      ok.x.knowledgeTransferNotes = text(b.notes);
    }
    changed(ok.c, ok.x, "knowledge-transfer");
    res.json(view(ok.x));
  });

  r.post("/hrms/offboarding/:id/exit-interview", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const b = req.body ?? {};
    if (typeof b.completed === "boolean") ok.x.exitInterviewCompletedAt = b.completed ? now() : null;
    else {
      if (b.rating !== undefined && b.rating !== null && !(Number.isInteger(b.rating) && b.rating >= 1 && b.rating <= 5))
        return invalid(res, "rating must be between 1 and 5");
      if (b.reasonCategory !== undefined && b.reasonCategory !== null && !REASONS.includes(b.reasonCategory))
        return invalid(res, `reasonCategory must be one of ${REASONS.join(", ")}`);
      ok.x.exitInterview = {
        rating: typeof b.rating === "number" ? b.rating : null,
        reasonCategory: b.reasonCategory ?? null,
        feedback: text(b.feedback),
        rehireEligible: b.rehireEligible !== false,
      };
    }
    changed(ok.c, ok.x, "exit-interview");
    res.json(view(ok.x));
  });

  r.post("/hrms/offboarding/:id/settlement/generate", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const s = ok.x.settlement;
    if (s && s.status !== "draft" && s.status !== "calculated") return res.error(409, `An ${s.status} settlement cannot be recalculated`, "CONFLICT");
    // Recalculating keeps the lines people added.
    const kept = (s?.components ?? []).filter((l) => !l.auto);
    ok.x.settlement = withTotals({ status: "calculated", currency: "INR", components: [...settlementLines(D(), ok.x), ...kept] });
    changed(ok.c, ok.x, "settlement");
    res.json(view(ok.x));
  });

  r.patch("/hrms/offboarding/:id/settlement", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const s = ok.x.settlement;
    if (!s) return res.error(409, "Generate the settlement first", "CONFLICT");
    if (s.status !== "draft" && s.status !== "calculated") return res.error(409, `An ${s.status} settlement cannot be edited`, "CONFLICT");
    const list = req.body?.components;
    if (!Array.isArray(list)) return invalid(res, "components must be an array");
    const next: SettlementLine[] = [];
    for (const raw of list) {
      const l = (raw ?? {}) as Record<string, unknown>;
      const auto = s.components.find((a) => a.auto && a.key === l.key);
      // The service's own lines come back as they are; only added lines are taken from the body.
      if (auto) {
        next.push(auto);
        continue;
      }
      const label = text(l.label);
      if (!label) return invalid(res, "Every line needs a label");
      if (l.kind !== "earning" && l.kind !== "deduction") return invalid(res, "kind must be earning or deduction");
      if (typeof l.amount !== "number" || !Number.isFinite(l.amount) || l.amount < 0) return invalid(res, "amount must be a positive number");
      next.push({ key: typeof l.key === "string" && l.key ? l.key : `manual-${newId()}`, label, kind: l.kind, amount: l.amount, auto: false });
    }
    if (s.components.some((a) => a.auto && !next.includes(a))) return invalid(res, "Lines computed by the service cannot be removed");
    ok.x.settlement = withTotals({ ...s, components: next });
    changed(ok.c, ok.x, "settlement");
    res.json(view(ok.x));
  });

  r.post("/hrms/offboarding/:id/settlement/:action", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const s = ok.x.settlement;
    const action = req.params.action;
    if (!s) return res.error(409, "Generate the settlement first", "CONFLICT");
    if (action === "approve") {
      if (s.status !== "draft" && s.status !== "calculated") return res.error(409, `An ${s.status} settlement cannot be approved`, "CONFLICT");
      s.status = "approved";
    } else if (action === "pay") {
      if (s.status !== "approved") return res.error(409, "Only an approved settlement can be paid", "CONFLICT");
      s.status = "paid";
      s.paidAt = now();
      s.reference = text(req.body?.reference);
    } else return invalid(res, "action must be approve or pay");
    changed(ok.c, ok.x, "settlement");
    res.json(view(ok.x));
  });

  const documentAction = (revoke: boolean) => (req: Parameters<Parameters<typeof r.get>[1]>[0], res: Reply) => {
    const ok = editable(req, res);
    if (!ok) return;
    const type = req.params.type ?? "";
    if (!DOCUMENTS[type]) return invalid(res, `type must be one of ${Object.keys(DOCUMENTS).join(", ")}`);
    const list = ok.x.exitDocuments;
    let doc = list.find((x) => x.type === type);
    if (revoke) {
      if (!doc || doc.status !== "issued") return res.error(409, "This document is not issued", "CONFLICT");
      doc.status = "revoked";
    } else {
      if (!doc) list.push((doc = { type, status: "issued", issuedAt: now() }));
      doc.status = "issued";
      doc.issuedAt = now();
    }
    changed(ok.c, ok.x, "document");
    res.json(view(ok.x));
  };
  r.post("/hrms/offboarding/:id/documents/:type", documentAction(false));
  r.post("/hrms/offboarding/:id/documents/:type/revoke", documentAction(true));
  r.get("/hrms/offboarding/:id/documents/:type/pdf", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const x = caseOf(ctx, c, res, cases(D()), req.params.id, "Offboarding case");
    if (!x) return;
    const type = req.params.type ?? "";
    const doc = x.exitDocuments.find((y) => y.type === type && y.status === "issued");
    if (!doc || !DOCUMENTS[type]) return res.error(404, "Document not issued", "NOT_FOUND");
    const e = employeeOf(D(), x.employeeId);
    const org = ctx.store.organisations.get(c.orgId)?.name ?? "Corvanta";
    const name = e ? `${e.firstName} ${e.lastName}` : "the employee";
    res.header("content-disposition", `attachment; filename="${type.replace(/_/g, "-")}.pdf"`);
    res.send(pdfBytes(`${DOCUMENTS[type]} - ${name} - ${org} - last working day ${x.lastWorkingDate ?? "-"}`), "application/pdf");
  });

  // A manager, the leaver himself or the task's assignee, while the case is open.
  r.post("/hrms/offboarding/:id/tasks/:taskId/:action", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const d = D();
    const x = cases(d).find((y) => y.id === req.params.id && y.organisationId === c.orgId);
    const t = x?.tasks.find((y) => y.id === req.params.taskId);
    const leaver = !!x && employeeOf(d, x.employeeId)?.userId === c.user.id;
    const assignee = !!t?.assigneeUserId && t.assigneeUserId === c.user.id;
    const manager = !!x && holds(ctx, c, MANAGE) && visibleCase(d, c, x);
    if (!x || !(leaver || assignee || (holds(ctx, c, VIEW) && visibleCase(d, c, x)))) return res.error(404, "Offboarding case not found", "NOT_FOUND");
    if (!taskOf(x, res, req.params.taskId) || !t) return;
    if (!(manager || leaver || assignee)) return refuse(res);
    if (!isOpen(x)) return res.error(409, "This offboarding case is closed", "CONFLICT");
    const action = req.params.action;
    if (action !== "complete" && action !== "reopen") return invalid(res, "action must be complete or reopen");
    t.status = action === "complete" ? "completed" : "pending";
    t.completedAt = action === "complete" ? now() : null;
    if (x.status === "initiated" && action === "complete") x.status = "in_progress";
    changed(c, x, "task");
    res.json(view(x));
  });

  r.post("/hrms/offboarding/:id/:action", (req, res) => {
    const ok = editable(req, res);
    if (!ok) return;
    const { c, x } = ok;
    const d = D();
    if (req.params.action === "cancel") {
      x.status = "cancelled";
      changed(c, x, "cancelled");
      return res.json(view(x));
    }
    if (req.params.action !== "complete") return invalid(res, "action must be complete or cancel");
    x.status = "completed";
    x.completedAt = now();
    const e = terminateEmployee(ctx, c.orgId, x.employeeId!, c.user.id);
    if (e?.userId) {
      // The login leaves this organisation; a rehire brings it back under a role.
      for (const [id, m] of ctx.store.memberships) if (m.organisationId === c.orgId && m.userId === e.userId) ctx.store.memberships.delete(id);
      e.membershipId = null;
    }
    if (e && !d.alumni.some((a) => a.employeeId === e.id)) {
      const exitDate = x.lastWorkingDate ?? today(ctx, c.orgId);
      const tenure = e.joiningDate ? Math.max(0, Math.round((Date.parse(exitDate) - Date.parse(e.joiningDate)) / 86_400_000)) : null;
      const a: AlumniRecord = {
        id: newId(),
        organisationId: c.orgId,
        employeeId: e.id,
        employee: { firstName: e.firstName, lastName: e.lastName, workEmail: e.workEmail, personalEmail: e.personalEmail, employeeNumber: e.employeeNumber },
        exitType: x.type,
        exitDate,
        designationName: d.designations.find((y) => y.id === e.designationId)?.title ?? null,
        departmentName: d.departments.find((y) => y.id === e.departmentId)?.name ?? null,
        tenureDays: tenure,
        eligibleForRehire: x.exitInterview?.rehireEligible ?? true,
        status: "active",
        notes: null,
        createdAt: now(),
      };
      d.alumni.push(a);
    }
    changed(c, x, "completed");
    res.json(view(x));
  });
}
