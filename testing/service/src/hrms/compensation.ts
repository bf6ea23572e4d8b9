// Compensation: salary components, structures of component lines, assignments (the salary computed from
// a structure and a monthly CTC, written to the employee with an applied revision), increment cycles with
// their revision counts, and revisions: draft → pending → hr_review → approved → applied, rejected from
// pending or HR review, cancelled from draft or pending; "apply" writes the proposed salary.
// An active `compensation_revision` workflow that matches a submitted revision takes over its review.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import { decide, pendingFor, plugApprovalSource, startApproval } from "./approvals.ts";
import { hrChanged } from "./events.ts";
import { payState } from "./payroll.ts";
import type { Employee, HrData, Salary } from "./records.ts";
import { hrData } from "./store.ts";

type Parts = { base: number; hra: number; specialAllowance: number; otherAllowances: number };
interface Line {
  id: string;
  componentId: string;
  computation: "fixed" | "percent_of_ctc" | "percent_of_basic";
  value: number;
  sortOrder: number;
}

export interface CompState {
  components: Array<{
    id: string;
    organisationId: string;
    name: string;
    code: string;
    type: "earning" | "deduction";
    taxable: boolean;
    isActive: boolean;
    createdAt: string;
  }>;
  structures: Array<{ id: string; organisationId: string; name: string; description: string | null; isActive: boolean; components: Line[]; createdAt: string }>;
  assignments: Array<{
    id: string;
    organisationId: string;
    employeeId: string;
    structureId: string;
    ctcMonthly: number;
    currency: string;
    effectiveFrom: string;
    status: string;
    createdAt: string;
  }>;
  cycles: Array<{
    id: string;
    organisationId: string;
    name: string;
    startDate: string | null;
    endDate: string | null;
    budgetAmount: number | null;
    notes: string | null;
    status: string;
    createdAt: string;
  }>;
  revisions: Array<{
    id: string;
    organisationId: string;
    employeeId: string;
    type: string;
    cycleId: string | null;
    currentSalary: Parts;
    proposedSalary: Parts | null;
    bonusAmount: number | null;
    currency: string;
    effectiveDate: string | null;
    reason: string | null;
    reviewNote: string | null;
    recommendedBy: { firstName: string; lastName: string } | null;
    status: string;
    createdAt: string;
  }>;
}

const TYPES = ["increment", "promotion", "transfer", "bonus", "correction"];
const COMPUTATIONS = ["fixed", "percent_of_ctc", "percent_of_basic"];
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const num = (v: unknown) => (typeof v === "number" && Number.isFinite(v) && v >= 0 ? v : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");

/** Revision actions: the states each may start from, where it leads, and the right it needs. */
export const REVISION_ACTIONS: Record<string, { from: string[]; to: string; right: "create" | "manage" }> = {
  submit: { from: ["draft"], to: "pending", right: "create" },
  "hr-review": { from: ["pending"], to: "hr_review", right: "manage" },
  approve: { from: ["pending", "hr_review"], to: "approved", right: "manage" },
  reject: { from: ["pending", "hr_review"], to: "rejected", right: "manage" },
  apply: { from: ["approved"], to: "applied", right: "manage" },
  cancel: { from: ["draft", "pending"], to: "cancelled", right: "create" },
};

const partsOf = (s: Salary | null): Parts => ({
  base: s?.base ?? 0,
  hra: s?.hra ?? 0,
  specialAllowance: s?.specialAllowance ?? 0,
  otherAllowances: s?.otherAllowances ?? 0,
});

/**
 * The salary parts a structure gives for a monthly CTC: fixed lines as they are, percentages of the CTC
 * or of the basic (a line whose component code or name is "BASIC"/"Basic" is the basic). Lines map to
 * the salary's parts by their code: BASIC, HRA, SPECIAL; other earnings join the other allowances.
 */
export function structureSalary(st: CompState["structures"][number], comps: CompState["components"], ctc: number): Parts {
  const lines = [...st.components].sort((a, b) => a.sortOrder - b.sortOrder);
  const comp = (l: Line) => comps.find((c) => c.id === l.componentId);
  const isBasic = (l: Line) => /^(basic|base)$/i.test(comp(l)?.code ?? "");
  const amount = (l: Line, basic: number) =>
    l.computation === "fixed" ? l.value : l.computation === "percent_of_ctc" ? (ctc * l.value) / 100 : (basic * l.value) / 100;
  const basicLine = lines.find(isBasic);
  const basic = basicLine ? amount(basicLine, 0) : 0;
  const out: Parts = { base: Math.round(basic), hra: 0, specialAllowance: 0, otherAllowances: 0 };
  for (const l of lines) {
    if (l === basicLine || comp(l)?.type !== "earning") continue;
    const v = Math.round(amount(l, basic));
    const code = (comp(l)?.code ?? "").toUpperCase();
    if (code === "HRA") out.hra += v;
    else if (code === "SPECIAL") out.specialAllowance += v;
    else out.otherAllowances += v;
  }
  return out;
}

export function compState(ctx: Ctx): CompState {
  let s = ctx.store.ext.get("hrms-comp") as CompState | undefined;
  if (!s) {
    s = { components: [], structures: [], assignments: [], cycles: [], revisions: [] };
    ctx.store.ext.set("hrms-comp", s);
    seedCompensation(hrData(ctx), s);
  }
  return s;
}

function seedCompensation(d: HrData, s: CompState): void {
  const year = new Date().getUTCFullYear();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const at = `${year}-01-05T09:00:00.000Z`;
    const comp = (id: string, name: string, code: string, type: "earning" | "deduction", taxable = true) =>
      s.components.push({ id: `${id}-${org.slice(0, 4)}`, organisationId: org, name, code, type, taxable, isActive: true, createdAt: at });
    comp("sc-basic", "Basic", "BASIC", "earning");
    comp("sc-hra", "House Rent Allowance", "HRA", "earning");
    comp("sc-special", "Special Allowance", "SPECIAL", "earning");
    comp("sc-meal", "Meal card", "MEAL", "earning", false);
    comp("sc-pt", "Professional Tax", "PT", "deduction");
    const k = (id: string) => `${id}-${org.slice(0, 4)}`;
    s.structures.push({
      id: k("ss-eng"),
      organisationId: org,
      name: "Engineering — IC",
      description: "Individual contributors in engineering",
      isActive: true,
      createdAt: at,
      components: [
        { id: newId(), componentId: k("sc-basic"), computation: "percent_of_ctc", value: 50, sortOrder: 0 },
        { id: newId(), componentId: k("sc-hra"), computation: "percent_of_basic", value: 40, sortOrder: 1 },
        { id: newId(), componentId: k("sc-special"), computation: "percent_of_ctc", value: 20, sortOrder: 2 },
        { id: newId(), componentId: k("sc-meal"), computation: "fixed", value: 2200, sortOrder: 3 },
      ],
    });
    s.cycles.push({
      id: k("cy-annual"),
      organisationId: org,
      name: `FY${String(year + 1).slice(2)} annual increments`,
      startDate: `${year}-04-01`,
      endDate: `${year}-06-30`,
      budgetAmount: 2500000,
      notes: null,
      status: "open",
      createdAt: at,
    });
    const staff = d.employees.filter((e) => e.organisationId === org && e.status === "active" && e.salary);
    const statuses = ["draft", "pending", "hr_review", "approved", "applied", "rejected", "cancelled"];
    statuses.forEach((status, i) => {
      const e = staff[(i * 3 + 2) % staff.length];
      if (!e) return;
      const cur = partsOf(e.salary);
      const bonus = i === 3;
      s.revisions.push({
        id: `rv-${status}-${org.slice(0, 4)}`,
        organisationId: org,
        employeeId: e.id,
        type: bonus ? "bonus" : i % 2 ? "promotion" : "increment",
        cycleId: i < 4 ? k("cy-annual") : null,
        currentSalary: cur,
        proposedSalary: bonus ? null : { ...cur, base: Math.round(cur.base * 1.1) },
        bonusAmount: bonus ? 50000 : null,
        currency: e.salary?.currency ?? "INR",
        effectiveDate: `${year}-04-01`,
        reason: "Annual review",
        reviewNote: status === "rejected" ? "Over budget" : null,
        recommendedBy: i === 1 ? { firstName: "Hana", lastName: "Okafor" } : null,
        status,
        createdAt: new Date(Date.UTC(year, 0, 10 + i)).toISOString(),
      });
    });
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => compState(ctx);
  const D = () => hrData(ctx);
  const may = (c: HrCaller, right: "create" | "manage") =>
    holds(ctx, c, "hrms.compensation.manage") || (right === "create" && holds(ctx, c, "hrms.compensation.create"));
  const mine = <T extends { organisationId: string; id: string }>(list: T[], c: HrCaller, id: string | undefined) =>
    list.find((x) => x.id === id && x.organisationId === c.orgId);
  const emp = (d: HrData, id: string) => {
    const e = d.employees.find((x) => x.id === id);
    return e ? { id: e.id, firstName: e.firstName, lastName: e.lastName, employeeNumber: e.employeeNumber } : null;
  };
  const changed = (c: HrCaller) => hrChanged(ctx, c.orgId, "compensation.changed");

  // The engine's steps answer approve and reject: a step passed puts the revision in HR review, the
  // last approval approves it (applying stays HR's), a rejection at any step rejects it with its note.
  const engineRevision = (orgId: string, id: string) => S().revisions.find((v) => v.organisationId === orgId && v.id === id);
  plugApprovalSource(ctx, {
    entityType: "compensation_revision",
    advanced(c, i) {
      const v = engineRevision(i.organisationId, i.entityId);
      if (!v || v.status !== "pending") return;
      v.status = "hr_review";
      hrChanged(c, v.organisationId, "compensation.changed", v.id);
    },
    decided(c, i, outcome, note) {
      const v = engineRevision(i.organisationId, i.entityId);
      if (!v || !["pending", "hr_review"].includes(v.status)) return;
      v.status = outcome;
      if (note) v.reviewNote = note;
      hrChanged(c, v.organisationId, "compensation.changed", v.id);
    },
  });

  // Components.
  r.get("/hrms/compensation/components", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.view", "hrms.compensation.manage");
    if (c) res.json(S().components.filter((x) => x.organisationId === c.orgId));
  });
  r.post("/hrms/compensation/components", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    const code = text(b.code)?.toUpperCase();
    if (!name || !code) return invalid(res, "name and code should not be empty");
    if (b.type !== "earning" && b.type !== "deduction") return invalid(res, "type must be earning or deduction");
    if (S().components.some((x) => x.organisationId === c.orgId && x.code === code)) return res.error(409, `A component with code ${code} exists`, "CONFLICT");
    const x = {
      id: newId(),
      organisationId: c.orgId,
      name,
      code,
      type: b.type,
      taxable: b.taxable !== false,
      isActive: true,
      createdAt: now(),
    } as CompState["components"][number];
    S().components.push(x);
    res.json(x, 201);
  });
  r.patch("/hrms/compensation/components/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const x = mine(S().components, c, req.params.id);
    if (!x) return res.error(404, "Component not found", "NOT_FOUND");
    const b = req.body ?? {};
    if (b.name !== undefined && !text(b.name)) return invalid(res, "name should not be empty");
    if (b.type !== undefined && b.type !== "earning" && b.type !== "deduction") return invalid(res, "type must be earning or deduction");
    // The code is fixed at creation: structures and payslips refer to it.
    Object.assign(x, {
      ...(b.name !== undefined ? { name: text(b.name) } : {}),
      ...(b.type !== undefined ? { type: b.type } : {}),
      ...(typeof b.taxable === "boolean" ? { taxable: b.taxable } : {}),
      ...(typeof b.isActive === "boolean" ? { isActive: b.isActive } : {}),
    });
    res.json(x);
  });

  // Structures.
  const structureView = (s: CompState) => (x: CompState["structures"][number]) => ({
    ...x,
    components: [...x.components]
      .sort((a, b) => a.sortOrder - b.sortOrder)
      .map((l) => ({ ...l, component: { name: s.components.find((k) => k.id === l.componentId)?.name ?? null } })),
  });
  const linesOf = (c: HrCaller, v: unknown): Line[] | string => {
    if (!Array.isArray(v) || !v.length) return "Add at least one component line.";
    const out: Line[] = [];
    for (const [i, l] of v.entries()) {
      if (!mine(S().components, c, l?.componentId)) return "componentId is not a component of this organisation";
      if (!COMPUTATIONS.includes(l.computation)) return "computation must be fixed, percent_of_ctc or percent_of_basic";
      if (num(l.value) === null) return "value must be a number of 0 or more";
      out.push({
        id: newId(),
        componentId: l.componentId,
        computation: l.computation,
        value: l.value,
        sortOrder: typeof l.sortOrder === "number" ? l.sortOrder : i,
      });
    }
    return out;
  };
  r.get("/hrms/compensation/structures", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.view", "hrms.compensation.manage");
    if (c)
      res.json(
        S()
          .structures.filter((x) => x.organisationId === c.orgId)
          .map(structureView(S())),
      );
  });
  r.post("/hrms/compensation/structures", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    if (!name) return invalid(res, "name should not be empty");
    const lines = linesOf(c, b.components);
    if (typeof lines === "string") return invalid(res, lines);
    const x = { id: newId(), organisationId: c.orgId, name, description: text(b.description), isActive: true, components: lines, createdAt: now() };
    S().structures.push(x);
    res.json(structureView(S())(x), 201);
  });
  r.patch("/hrms/compensation/structures/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const x = mine(S().structures, c, req.params.id);
    if (!x) return res.error(404, "Structure not found", "NOT_FOUND");
    const b = req.body ?? {};
    if (b.name !== undefined && !text(b.name)) return invalid(res, "name should not be empty");
    if (b.components !== undefined) {
      const lines = linesOf(c, b.components);
      if (typeof lines === "string") return invalid(res, lines);
      x.components = lines;
    }
    if (b.name !== undefined) x.name = text(b.name)!;
    if (b.description !== undefined) x.description = text(b.description);
    if (typeof b.isActive === "boolean") x.isActive = b.isActive;
    res.json(structureView(S())(x));
  });

  // Assignments: the salary computed from the structure is written with an applied revision.
  const assignmentView = (d: HrData, s: CompState) => (a: CompState["assignments"][number]) => ({
    ...a,
    employee: emp(d, a.employeeId),
    structure: { name: s.structures.find((x) => x.id === a.structureId)?.name ?? null },
  });
  r.get("/hrms/compensation/assignments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.view", "hrms.compensation.manage");
    if (!c) return;
    const employeeId = req.query.get("employeeId");
    const d = D();
    res.json(
      S()
        .assignments.filter((a) => a.organisationId === c.orgId && reachesId(d, c, a.employeeId) && (!employeeId || a.employeeId === employeeId))
        .map(assignmentView(d, S())),
    );
  });
  r.post("/hrms/compensation/assignments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const b = req.body ?? {};
    const d = D();
    const s = S();
    if (!reachesId(d, c, b.employeeId)) return invalid(res, "employeeId is not an employee you reach");
    const st = mine(s.structures, c, b.structureId);
    if (!st || !st.isActive) return invalid(res, "structureId is not an active structure");
    const ctc = num(b.ctcMonthly);
    if (!ctc) return invalid(res, "ctcMonthly must be a positive number");
    if (!DAY.test(String(b.effectiveFrom ?? ""))) return invalid(res, "effectiveFrom must be a day (YYYY-MM-DD)");
    const e = d.employees.find((x) => x.id === b.employeeId)!;
    for (const a of s.assignments.filter((x) => x.employeeId === e.id && x.status === "active")) a.status = "closed";
    const currency = e.salary?.currency ?? "INR";
    const a = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: e.id,
      structureId: st.id,
      ctcMonthly: ctc,
      currency,
      effectiveFrom: b.effectiveFrom,
      status: "active",
      createdAt: now(),
    };
    s.assignments.push(a);
    const parts = structureSalary(st, s.components, ctc);
    s.revisions.push({
      id: newId(),
      organisationId: c.orgId,
      employeeId: e.id,
      type: "correction",
      cycleId: null,
      currentSalary: partsOf(e.salary),
      proposedSalary: parts,
      bonusAmount: null,
      currency,
      effectiveDate: b.effectiveFrom,
      reason: `Salary structure ${st.name}`,
      reviewNote: null,
      recommendedBy: null,
      status: "applied",
      createdAt: now(),
    });
    writeSalary(e, parts);
    changed(c);
    res.json(assignmentView(d, s)(a), 201);
  });
  r.post("/hrms/compensation/assignments/:id/close", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const a = mine(S().assignments, c, req.params.id);
    if (!a || !reachesId(D(), c, a.employeeId)) return res.error(404, "Assignment not found", "NOT_FOUND");
    if (a.status !== "active") return res.error(409, "Only an active assignment can be closed", "CONFLICT");
    a.status = "closed";
    res.json(assignmentView(D(), S())(a));
  });

  // Cycles.
  const cycleView = (s: CompState) => (x: CompState["cycles"][number]) => ({
    ...x,
    _count: { revisions: s.revisions.filter((v) => v.cycleId === x.id).length },
  });
  r.get("/hrms/compensation/cycles", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.view", "hrms.compensation.manage", "hrms.compensation.create");
    if (c)
      res.json(
        S()
          .cycles.filter((x) => x.organisationId === c.orgId)
          .map(cycleView(S())),
      );
  });
  r.post("/hrms/compensation/cycles", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    if (!name) return invalid(res, "name should not be empty");
    const day = (v: unknown) => (typeof v === "string" && DAY.test(v) ? v : null);
    const x = {
      id: newId(),
      organisationId: c.orgId,
      name,
      startDate: day(b.startDate),
      endDate: day(b.endDate),
      budgetAmount: num(b.budgetAmount),
      notes: text(b.notes),
      status: "open",
      createdAt: now(),
    };
    if (x.startDate && x.endDate && x.endDate < x.startDate) return invalid(res, "endDate must not be before startDate");
    S().cycles.push(x);
    res.json(cycleView(S())(x), 201);
  });
  r.patch("/hrms/compensation/cycles/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.manage");
    if (!c) return;
    const x = mine(S().cycles, c, req.params.id);
    if (!x) return res.error(404, "Cycle not found", "NOT_FOUND");
    const b = req.body ?? {};
    if (b.name !== undefined && !text(b.name)) return invalid(res, "name should not be empty");
    if (b.status !== undefined && !["open", "in_review", "closed"].includes(b.status)) return invalid(res, "status must be open, in_review or closed");
    if (b.name !== undefined) x.name = text(b.name)!;
    if (b.status !== undefined) x.status = b.status;
    if (b.budgetAmount !== undefined) x.budgetAmount = num(b.budgetAmount);
    if (b.notes !== undefined) x.notes = text(b.notes);
    res.json(cycleView(S())(x));
  });

  // Revisions.
  const revisionView = (d: HrData, s: CompState) => (v: CompState["revisions"][number]) => ({
    ...v,
    employee: emp(d, v.employeeId),
    cycle: v.cycleId ? { name: s.cycles.find((x) => x.id === v.cycleId)?.name ?? null } : null,
  });
  r.get("/hrms/compensation/revisions", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.view", "hrms.compensation.manage", "hrms.compensation.create");
    if (!c) return;
    const q = (k: string) => req.query.get(k);
    const d = D();
    res.json(
      S()
        .revisions.filter((v) => v.organisationId === c.orgId && reachesId(d, c, v.employeeId))
        .filter(
          (v) =>
            (!q("status") || v.status === q("status")) &&
            (!q("employeeId") || v.employeeId === q("employeeId")) &&
            (!q("cycleId") || v.cycleId === q("cycleId")) &&
            (!q("type") || v.type === q("type")),
        )
        .sort((a, b) => b.createdAt.localeCompare(a.createdAt))
        .map(revisionView(d, S())),
    );
  });
  r.get("/hrms/compensation/revisions/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.view", "hrms.compensation.manage", "hrms.compensation.create");
    if (!c) return;
    const v = mine(S().revisions, c, req.params.id);
    if (!v || !reachesId(D(), c, v.employeeId)) return res.error(404, "Revision not found", "NOT_FOUND");
    res.json(revisionView(D(), S())(v));
  });
  r.post("/hrms/compensation/revisions", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.create", "hrms.compensation.manage");
    if (!c) return;
    const b = req.body ?? {};
    const d = D();
    if (!reachesId(d, c, b.employeeId)) return invalid(res, "employeeId is not an employee you reach");
    if (!TYPES.includes(b.type)) return invalid(res, "type is not known");
    const cycleId = text(b.cycleId);
    if (cycleId && !mine(S().cycles, c, cycleId)) return invalid(res, "cycleId is not a cycle of this organisation");
    const e = d.employees.find((x) => x.id === b.employeeId)!;
    let proposed: Parts | null = null;
    let bonus: number | null = null;
    if (b.type === "bonus") {
      bonus = num(b.bonusAmount);
      if (!bonus) return invalid(res, "bonusAmount must be a positive number");
    } else {
      const p = b.proposedSalary ?? {};
      const parts = { base: num(p.base), hra: num(p.hra ?? 0), specialAllowance: num(p.specialAllowance ?? 0), otherAllowances: num(p.otherAllowances ?? 0) };
      if (!parts.base || Object.values(parts).some((x) => x === null)) return invalid(res, "proposedSalary needs a positive base and amounts of 0 or more");
      proposed = parts as Parts;
    }
    const v = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: e.id,
      type: b.type,
      cycleId,
      currentSalary: partsOf(e.salary),
      proposedSalary: proposed,
      bonusAmount: bonus,
      currency: e.salary?.currency ?? "INR",
      effectiveDate: typeof b.effectiveDate === "string" && DAY.test(b.effectiveDate) ? b.effectiveDate : null,
      reason: text(b.reason),
      reviewNote: null,
      recommendedBy: null,
      status: "draft",
      createdAt: now(),
    };
    S().revisions.push(v);
    res.json(revisionView(d, S())(v), 201);
  });
  r.post("/hrms/compensation/revisions/:id/:action", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.compensation.create", "hrms.compensation.manage");
    if (!c) return;
    const t = REVISION_ACTIONS[req.params.action!];
    if (!t) return res.error(404, "Unknown action", "NOT_FOUND");
    const d = D();
    const v = mine(S().revisions, c, req.params.id);
    if (!v || !reachesId(d, c, v.employeeId)) return res.error(404, "Revision not found", "NOT_FOUND");
    if (!may(c, t.right)) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    if (!t.from.includes(v.status)) return res.error(409, `A ${v.status} revision cannot be moved by ${req.params.action}`, "CONFLICT");
    const held = pendingFor(ctx, c.orgId, "compensation_revision", v.id);
    if (held && (req.params.action === "approve" || req.params.action === "reject")) {
      // Only the current step's approvers decide, through the engine.
      if (decide(ctx, c, held, req.params.action, req.body?.note, res)) res.json(revisionView(d, S())(v));
      return;
    }
    if (held && req.params.action === "hr-review") return res.error(409, "An approval workflow is reviewing this revision", "CONFLICT");
    const note = text(req.body?.note);
    if (note) v.reviewNote = note;
    v.status = t.to;
    if (held && t.to === "cancelled") Object.assign(held, { status: "cancelled", decidedAt: now() });
    if (t.to === "pending") {
      const e = d.employees.find((x) => x.id === v.employeeId);
      startApproval(
        ctx,
        c.orgId,
        "compensation_revision",
        v.id,
        v.employeeId,
        {
          title: `${v.type} for ${e ? `${e.firstName} ${e.lastName}` : "an employee"}`,
          type: v.type,
          proposedSalary: v.proposedSalary,
          bonusAmount: v.bonusAmount,
        },
        { entity: { ...v, proposedBase: v.proposedSalary?.base ?? 0 } },
      );
    }
    if (t.to === "applied") {
      const e = d.employees.find((x) => x.id === v.employeeId)!;
      if (v.proposedSalary) writeSalary(e, v.proposedSalary);
      // A bonus is paid once, with the next processed payroll run.
      if (v.bonusAmount)
        payState(ctx).adjustments.push({
          id: newId(),
          organisationId: c.orgId,
          employeeId: e.id,
          payrollPeriodId: null,
          kind: "earning",
          component: "bonus",
          amount: v.bonusAmount,
          currency: v.currency,
          note: v.reason,
          sourceType: "compensation_revision",
          status: "pending",
          createdAt: now(),
        });
      changed(c);
    }
    res.json(revisionView(d, S())(v));
  });
}

/** Writes salary parts to the employee, keeping what the parts do not cover (currency, PF/ESI flags). */
function writeSalary(e: Employee, p: Parts): void {
  e.salary = { ...(e.salary ?? {}), ...p };
  e.updatedAt = now();
}
