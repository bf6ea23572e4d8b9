// Expenses: categories with per-claim caps and receipt rules, policies (per category or for all),
// and claims through two review steps: the manager's (approve right) on `submitted`, finance's
// (manage right) on `manager_approved`, then paid by hand (manual) or by the payroll run (payroll).
// A matching `expense_claim` workflow of the approvals engine takes over both steps instead.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { decide, inInbox, pendingFor, plugApprovalSource, startApproval } from "./approvals.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import { orgDay, plusDays } from "./day.ts";
import { hrChanged } from "./events.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Category {
  id: string;
  organisationId: string;
  name: string;
  code: string;
  maxAmount: number;
  requiresReceipt: boolean;
  isActive: boolean;
  createdAt: string;
}
export interface Policy {
  id: string;
  organisationId: string;
  categoryId: string | null;
  maxClaimAmount: number | null;
  requiresReceiptAbove: number | null;
  currency: string;
  isActive: boolean;
  createdAt: string;
}
export interface Approval {
  id: string;
  step: "manager" | "finance";
  action: "approved" | "rejected";
  note: string | null;
  actorId: string;
  createdAt: string;
}
export interface Claim {
  id: string;
  organisationId: string;
  employeeId: string;
  categoryId: string | null;
  title: string;
  description: string | null;
  amount: number;
  currency: string;
  expenseDate: string;
  receiptFileId: string | null;
  reimbursementMethod: "manual" | "payroll";
  status: string;
  approvals: Approval[];
  paymentReference: string | null;
  paidAt: string | null;
  createdAt: string;
  updatedAt: string;
}
export interface ExpenseState {
  categories: Category[];
  policies: Policy[];
  claims: Claim[];
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const amount = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const inr = (n: number) => `₹${Math.round(n).toLocaleString("en-IN")}`;

export function expenseState(ctx: Ctx): ExpenseState {
  let s = ctx.store.ext.get("hrms-expenses") as ExpenseState | undefined;
  if (!s) {
    s = { categories: [], policies: [], claims: [] };
    ctx.store.ext.set("hrms-expenses", s);
    seedExpenses(hrData(ctx), s);
  }
  return s;
}

/** The day `days` from today, as UTC midnight ISO (seed dates move with the clock). */
const isoDaysAgo = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();

function seedExpenses(d: HrData, s: ExpenseState): void {
  const created = isoDaysAgo(400);
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const k = (id: string) => `${id}-${org.slice(0, 4)}`;
    const cat = (id: string, name: string, code: string, maxAmount: number, requiresReceipt: boolean, isActive = true) =>
      s.categories.push({ id: k(id), organisationId: org, name, code, maxAmount, requiresReceipt, isActive, createdAt: created });
    cat("ec-travel", "Travel", "travel", 50000, true);
    cat("ec-meals", "Meals", "meals", 3000, false);
    cat("ec-office", "Office Supplies", "office", 0, false);
    cat("ec-internet", "Internet", "internet", 1500, false, false);
    s.policies.push({
      id: k("ep-all"),
      organisationId: org,
      categoryId: null,
      maxClaimAmount: 100000,
      requiresReceiptAbove: 5000,
      currency: "INR",
      isActive: true,
      createdAt: created,
    });
    const sam = d.employees.find((e) => e.organisationId === org && e.id === "e-sam");
    const milo = d.employees.find((e) => e.organisationId === org && e.id === "e-member");
    if (!sam || !milo) continue;
    const step = (stepName: Approval["step"], action: Approval["action"], at: string, note: string | null = null): Approval => ({
      id: newId(),
      step: stepName,
      action,
      note,
      actorId: stepName === "manager" ? "seed-manager" : "seed-finance",
      createdAt: at,
    });
    // Claims in every status and both methods, this quarter and the one before (90+ days back).
    const claim = (
      who: string,
      title: string,
      categoryId: string | null,
      value: number,
      status: string,
      days: number,
      method: Claim["reimbursementMethod"] = "manual",
    ) => {
      const at = isoDaysAgo(days);
      const later = isoDaysAgo(Math.max(0, days - 2));
      const approvals: Approval[] = [];
      if (["manager_approved", "approved", "paid"].includes(status)) approvals.push(step("manager", "approved", later));
      if (["approved", "paid"].includes(status)) approvals.push(step("finance", "approved", later));
      if (status === "rejected") approvals.push(step("manager", "rejected", later, "Not a business expense"));
      s.claims.push({
        id: newId(),
        organisationId: org,
        employeeId: who,
        categoryId: categoryId && k(categoryId),
        title,
        description: null,
        amount: value,
        currency: "INR",
        expenseDate: at.slice(0, 10),
        receiptFileId: null,
        reimbursementMethod: method,
        status,
        approvals,
        paymentReference: status === "paid" ? "UTR-SEED" : null,
        paidAt: status === "paid" ? later : null,
        createdAt: at,
        updatedAt: later,
      });
    };
    claim(sam.id, "Cab to airport", "ec-travel", 1200, "submitted", 3);
    claim(sam.id, "Team lunch", "ec-meals", 2400, "manager_approved", 6);
    claim(sam.id, "Keyboard", "ec-office", 4200, "approved", 12, "payroll");
    claim(sam.id, "Client dinner", "ec-meals", 2800, "approved", 20);
    claim(sam.id, "Train to Mumbai", "ec-travel", 3600, "paid", 40);
    claim(sam.id, "Hotel in Delhi", "ec-travel", 9800, "paid", 110, "payroll");
    claim(sam.id, "Spa voucher", null, 4000, "rejected", 100);
    claim(sam.id, "Monitor stand", "ec-office", 1500, "cancelled", 95);
    claim(milo.id, "Conference pass", null, 7000, "submitted", 2);
    claim(milo.id, "Metro card", "ec-travel", 500, "paid", 130);
  }
}

const STEP_OF: Record<string, Approval["step"]> = { submitted: "manager", manager_approved: "finance" };

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => expenseState(ctx);
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.expense.manage");
  const approve = (c: HrCaller) => manage(c) || holds(ctx, c, "hrms.expense.approve");
  const person = (id: string | null | undefined) => D().employees.find((e) => e.id === id);

  const claimView = (x: Claim) => {
    const e = person(x.employeeId);
    const m = person(e?.managerEmployeeId);
    const cat = S().categories.find((y) => y.id === x.categoryId);
    return {
      ...x,
      employee: e ? { id: e.id, firstName: e.firstName, lastName: e.lastName, userId: e.userId } : null,
      manager: m ? { firstName: m.firstName, lastName: m.lastName } : null,
      category: cat ? { name: cat.name, code: cat.code } : null,
    };
  };
  const changed = (x: Claim) => {
    x.updatedAt = now();
    hrChanged(ctx, x.organisationId, `expense.${x.status}`, x.id);
  };
  /** Whose claims the caller reads: the expense rights reach everyone in scope, anyone else their own. */
  const sees = (c: HrCaller, x: Claim) =>
    x.organisationId === c.orgId &&
    (x.employeeId === c.self?.id || ((holds(ctx, c, "hrms.expense.view") || approve(c)) && reachesId(D(), c, x.employeeId)) || inEngineInbox(c, x));
  const inEngineInbox = (c: HrCaller, x: Claim) => {
    const i = pendingFor(ctx, c.orgId, "expense_claim", x.id);
    return !!i && inInbox(ctx, i, c.user.id);
  };
  /** Submitted claims of the caller's reports (approve right), manager-approved ones for finance. */
  const waitsFor = (c: HrCaller, x: Claim) => {
    if (x.organisationId !== c.orgId || x.employeeId === c.self?.id) return false;
    const i = pendingFor(ctx, c.orgId, "expense_claim", x.id);
    if (i) return inInbox(ctx, i, c.user.id);
    if (x.status === "submitted") return approve(c) && (reportsTo(x.employeeId, c.self?.id) || (manage(c) && reachesId(D(), c, x.employeeId)));
    if (x.status === "manager_approved") return manage(c) && reachesId(D(), c, x.employeeId);
    return false;
  };
  const reportsTo = (employeeId: string, managerId: string | undefined) => !!managerId && person(employeeId)?.managerEmployeeId === managerId;
  const claimOf = (c: HrCaller, id: string | undefined) => S().claims.find((x) => x.id === id && sees(c, x));

  plugApprovalSource(ctx, {
    entityType: "expense_claim",
    advanced(c, i) {
      const x = S().claims.find((y) => y.id === i.entityId && y.organisationId === i.organisationId);
      if (!x || x.status !== "submitted") return;
      const last = i.actions[i.actions.length - 1];
      x.approvals.push({ id: newId(), step: "manager", action: "approved", note: last?.note ?? null, actorId: last?.actorId ?? "", createdAt: now() });
      x.status = "manager_approved";
      x.updatedAt = now();
      hrChanged(c, x.organisationId, `expense.${x.status}`, x.id);
    },
    decided(c, i, outcome, note) {
      const x = S().claims.find((y) => y.id === i.entityId && y.organisationId === i.organisationId);
      if (!x || !(x.status in STEP_OF)) return;
      const last = i.actions[i.actions.length - 1];
      x.approvals.push({ id: newId(), step: STEP_OF[x.status]!, action: outcome, note, actorId: last?.actorId ?? "", createdAt: now() });
      x.status = outcome;
      x.updatedAt = now();
      hrChanged(c, x.organisationId, `expense.${x.status}`, x.id);
    },
  });

  // Categories: every member reads the active ones (the claim form); managers also the inactive.
  r.get("/hrms/expenses/categories", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const all = req.query.get("includeInactive") === "true" && manage(c);
    res.json(S().categories.filter((x) => x.organisationId === c.orgId && (all || x.isActive)));
  });
  const categoryBody = (b: Record<string, unknown>, old?: Category): Partial<Category> | string => {
    const out: Partial<Category> = {};
    if (!old || "name" in b) {
      const name = text(b.name);
      if (!name) return "name should not be empty";
      out.name = name;
    }
    if (!old) {
      const code = text(b.code);
      if (!code || !/^[a-z0-9_-]+$/i.test(code)) return "code should be letters, digits, - or _";
      out.code = code;
    } else if ("code" in b && b.code !== old.code) return "code cannot change after creation";
    if (!old || "maxAmount" in b) {
      const cap = amount(b.maxAmount ?? 0);
      if (cap === null) return "maxAmount must be an amount of 0 or more";
      out.maxAmount = cap;
    }
    if (!old || "requiresReceipt" in b) out.requiresReceipt = b.requiresReceipt === true;
    if (old && "isActive" in b) {
      if (typeof b.isActive !== "boolean") return "isActive must be a boolean";
      out.isActive = b.isActive;
    }
    return out;
  };
  r.post("/hrms/expenses/categories", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.expense.manage");
    if (!c) return;
    const b = categoryBody(req.body ?? {});
    if (typeof b === "string") return invalid(res, b);
    if (S().categories.some((x) => x.organisationId === c.orgId && x.code.toLowerCase() === b.code!.toLowerCase()))
      return res.error(409, "A category with this code already exists", "CONFLICT");
    const x = { id: newId(), organisationId: c.orgId, isActive: true, createdAt: now(), ...b } as Category;
    S().categories.push(x);
    hrChanged(ctx, c.orgId, "expense.category_created", x.id);
    res.json(x, 201);
  });
  r.patch("/hrms/expenses/categories/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.expense.manage");
    if (!c) return;
    const x = S().categories.find((y) => y.organisationId === c.orgId && y.id === req.params.id);
    if (!x) return res.error(404, "Expense category not found", "NOT_FOUND");
    const b = categoryBody(req.body ?? {}, x);
    if (typeof b === "string") return invalid(res, b);
    Object.assign(x, b);
    hrChanged(ctx, c.orgId, "expense.category_updated", x.id);
    res.json(x);
  });

  const policyView = (p: Policy) => ({ ...p, category: p.categoryId ? { name: S().categories.find((x) => x.id === p.categoryId)?.name ?? null } : null });
  r.get("/hrms/expenses/policies", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (c)
      res.json(
        S()
          .policies.filter((p) => p.organisationId === c.orgId)
          .map(policyView),
      );
  });
  // One policy per category (and one for all): saving again replaces its figures.
  r.post("/hrms/expenses/policies", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.expense.manage");
    if (!c) return;
    const b = req.body ?? {};
    const categoryId = b.categoryId ?? null;
    if (categoryId !== null && !S().categories.some((x) => x.organisationId === c.orgId && x.id === categoryId)) return invalid(res, "categoryId is not known");
    const cap = b.maxClaimAmount == null || b.maxClaimAmount === "" ? null : amount(b.maxClaimAmount);
    const above = b.requiresReceiptAbove == null || b.requiresReceiptAbove === "" ? null : amount(b.requiresReceiptAbove);
    if (
      (b.maxClaimAmount != null && b.maxClaimAmount !== "" && cap === null) ||
      (b.requiresReceiptAbove != null && b.requiresReceiptAbove !== "" && above === null)
    )
      return invalid(res, "amounts must be 0 or more");
    let p = S().policies.find((x) => x.organisationId === c.orgId && x.categoryId === categoryId);
    if (!p) {
      p = {
        id: newId(),
        organisationId: c.orgId,
        categoryId,
        maxClaimAmount: null,
        requiresReceiptAbove: null,
        currency: "INR",
        isActive: true,
        createdAt: now(),
      };
      S().policies.push(p);
    }
    Object.assign(p, { maxClaimAmount: cap, requiresReceiptAbove: above, currency: text(b.currency) ?? "INR", isActive: b.isActive !== false });
    hrChanged(ctx, c.orgId, "expense.policy_saved", p.id);
    res.json(policyView(p));
  });

  r.get("/hrms/expenses/claims", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const q = req.query;
    const mine = q.get("mine") === "true";
    const pending = q.get("pendingMyApproval") === "true";
    res.json(
      S()
        .claims.filter(
          (x) =>
            (pending ? waitsFor(c, x) : mine ? x.organisationId === c.orgId && x.employeeId === c.self?.id : sees(c, x)) &&
            (!q.get("status") || x.status === q.get("status")) &&
            (!q.get("employeeId") || x.employeeId === q.get("employeeId")),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(claimView),
    );
  });
  r.get("/hrms/expenses/claims/:id", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = claimOf(c, req.params.id);
    if (!x) return res.error(404, "Expense claim not found", "NOT_FOUND");
    res.json(claimView(x));
  });

  r.post("/hrms/expenses/claims", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!c.self) return res.error(403, "You have no employee record in this organisation", "FORBIDDEN");
    const b = req.body ?? {};
    const title = text(b.title);
    if (!title) return invalid(res, "title should not be empty");
    const value = amount(b.amount);
    if (value === null) return invalid(res, "amount must be an amount of 0 or more");
    if (!DAY.test(String(b.expenseDate ?? ""))) return invalid(res, "expenseDate must be a day (YYYY-MM-DD)");
    if (String(b.expenseDate) > plusDays(orgDay(ctx, c.orgId), 1)) return invalid(res, "expenseDate cannot be in the future");
    const method = b.reimbursementMethod ?? "manual";
    if (method !== "manual" && method !== "payroll") return invalid(res, "reimbursementMethod must be one of manual, payroll");
    const categoryId = text(b.categoryId);
    const cat = categoryId ? S().categories.find((x) => x.organisationId === c.orgId && x.id === categoryId && x.isActive) : undefined;
    if (categoryId && !cat) return invalid(res, "categoryId is not an active category");
    const receipt = text(b.receiptFileId);
    // Caps and receipt rules: the category's, then the policy of the category (else the one for all).
    if (cat && cat.maxAmount > 0 && value > cat.maxAmount)
      return res.error(422, `${cat.name} claims are capped at ${inr(cat.maxAmount)} per claim`, "CAP_EXCEEDED");
    if (cat?.requiresReceipt && !receipt) return res.error(422, `${cat.name} claims need a receipt`, "RECEIPT_REQUIRED");
    const live = S().policies.filter((p) => p.organisationId === c.orgId && p.isActive);
    const policy = live.find((p) => cat && p.categoryId === cat.id) ?? live.find((p) => p.categoryId === null);
    if (policy?.maxClaimAmount != null && policy.maxClaimAmount > 0 && value > policy.maxClaimAmount)
      return res.error(422, `Claims are limited to ${inr(policy.maxClaimAmount)} by the expense policy`, "CAP_EXCEEDED");
    if (policy?.requiresReceiptAbove != null && value > policy.requiresReceiptAbove && !receipt)
      return res.error(422, `A receipt is required for claims above ${inr(policy.requiresReceiptAbove)}`, "RECEIPT_REQUIRED");
    const at = now();
    const x: Claim = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: c.self.id,
      categoryId: cat?.id ?? null,
      title,
      description: text(b.description),
      amount: value,
      currency: "INR",
      expenseDate: String(b.expenseDate),
      receiptFileId: receipt,
      reimbursementMethod: method,
      status: "submitted",
      approvals: [],
      paymentReference: null,
      paidAt: null,
      createdAt: at,
      updatedAt: at,
    };
    S().claims.push(x);
    startApproval(
      ctx,
      c.orgId,
      "expense_claim",
      x.id,
      x.employeeId,
      { title, kind: cat?.name ?? null, amount: value },
      { entity: { amount: value, categoryId: x.categoryId, reimbursementMethod: method } },
    );
    changed(x);
    res.json(claimView(x), 201);
  });

  for (const stepName of ["manager", "finance"] as const)
    r.post(`/hrms/expenses/claims/:id/${stepName}-review`, (req, res) => {
      const c = hrCaller(ctx, req, res);
      if (!c) return;
      const x = claimOf(c, req.params.id);
      if (!x) return res.error(404, "Expense claim not found", "NOT_FOUND");
      const action = req.body?.action;
      if (action !== "approved" && action !== "rejected") return invalid(res, "action must be one of approved, rejected");
      const wanted = stepName === "manager" ? "submitted" : "manager_approved";
      if (x.status !== wanted) return res.error(409, `A ${x.status.replace(/_/g, " ")} claim is not waiting for the ${stepName} review`, "INVALID_STATE");
      if (x.employeeId === c.self?.id) return res.error(403, "You cannot review your own claim", "FORBIDDEN");
      const i = pendingFor(ctx, c.orgId, "expense_claim", x.id);
      if (i) {
        if (decide(ctx, c, i, action === "approved" ? "approve" : "reject", req.body?.note, res)) res.json(claimView(x));
        return;
      }
      if (!(stepName === "manager" ? approve(c) : manage(c))) return res.error(403, "Insufficient permissions", "FORBIDDEN");
      x.approvals.push({ id: newId(), step: stepName, action, note: text(req.body?.note), actorId: c.user.id, createdAt: now() });
      x.status = action === "rejected" ? "rejected" : stepName === "manager" ? "manager_approved" : "approved";
      changed(x);
      res.json(claimView(x));
    });

  r.post("/hrms/expenses/claims/:id/pay", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.expense.manage");
    if (!c) return;
    const x = claimOf(c, req.params.id);
    if (!x) return res.error(404, "Expense claim not found", "NOT_FOUND");
    if (x.status !== "approved") return res.error(409, `A ${x.status.replace(/_/g, " ")} claim cannot be paid`, "INVALID_STATE");
    if (x.reimbursementMethod === "payroll") return res.error(409, "This claim is reimbursed with the next payroll run", "INVALID_STATE");
    x.status = "paid";
    x.paidAt = now();
    x.paymentReference = text(req.body?.reference);
    changed(x);
    res.json(claimView(x));
  });

  r.post("/hrms/expenses/claims/:id/cancel", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const x = claimOf(c, req.params.id);
    if (!x) return res.error(404, "Expense claim not found", "NOT_FOUND");
    if (x.employeeId !== c.self?.id) return res.error(403, "Only the claim's owner can cancel it", "FORBIDDEN");
    if (x.status !== "submitted") return res.error(409, `A ${x.status.replace(/_/g, " ")} claim cannot be cancelled`, "INVALID_STATE");
    const i = pendingFor(ctx, c.orgId, "expense_claim", x.id);
    if (i) Object.assign(i, { status: "cancelled", decidedAt: now() });
    x.status = "cancelled";
    changed(x);
    res.json(claimView(x));
  });
}

/** Marks the organisation's approved payroll-method claims paid: the payroll run that paid them out. */
export function payPayrollClaims(ctx: Ctx, orgId: string): number {
  const at = now();
  let n = 0;
  for (const x of expenseState(ctx).claims)
    if (x.organisationId === orgId && x.status === "approved" && x.reimbursementMethod === "payroll") {
      Object.assign(x, { status: "paid", paidAt: at, updatedAt: at });
      n++;
    }
  if (n) hrChanged(ctx, orgId, "expense.paid", null);
  return n;
}

/** Approved payroll-method claims of an employee, as the payroll run adds them to the payslip. */
export const payrollClaimTotal = (ctx: Ctx, orgId: string, employeeId: string) =>
  expenseState(ctx)
    .claims.filter((x) => x.organisationId === orgId && x.employeeId === employeeId && x.status === "approved" && x.reimbursementMethod === "payroll")
    .reduce((a, x) => a + x.amount, 0);
