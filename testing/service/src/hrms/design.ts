// Cost centres and the skills catalogue (the structure entries no employee points to), the
// reporting-line org chart, and workforce plans with their positions, budgets and the summary of
// planned against actual headcount.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, type HrCaller } from "./access.ts";
import { designData, num, text, type Budget, type Plan, type Position } from "./design-store.ts";
import { hrChanged } from "./events.ts";
import { fullName, type HrData } from "./records.ts";
import { hrData } from "./store.ts";

interface Catalogue {
  path: string;
  key: "costCentres" | "skills";
  label: string;
  tag: string;
  view: string;
  manage: string;
  required: string[];
  optional: string[];
}

const CATALOGUES: Catalogue[] = [
  {
    path: "/hrms/cost-centres",
    key: "costCentres",
    label: "Cost centre",
    tag: "cost-centre",
    view: "hrms.structure.view",
    manage: "hrms.structure.manage",
    required: ["code", "name"],
    optional: ["description", "businessUnitId"],
  },
  {
    path: "/hrms/skills",
    key: "skills",
    label: "Skill",
    tag: "skill",
    view: "hrms.skill.view",
    manage: "hrms.skill.manage",
    required: ["name"],
    optional: ["category", "description"],
  },
];

function catalogueView(d: HrData, k: Catalogue, x: Record<string, unknown>) {
  if (k.key !== "costCentres") return x;
  const unit = d.businessUnits.find((u) => u.id === x.businessUnitId);
  return { ...x, businessUnit: unit ? { id: unit.id, name: unit.name } : null };
}

/** Copies the body's known fields; answers 400 itself when a required one is blank. */
function readBody(res: Reply, k: Catalogue, b: Record<string, unknown>, creating: boolean): Record<string, unknown> | undefined {
  const out: Record<string, unknown> = {};
  const problems: string[] = [];
  for (const f of k.required)
    if (creating || f in b) {
      const t = text(b[f]);
      if (!t) problems.push(`${f} should not be empty`);
      else out[f] = t;
    }
  for (const f of k.optional) if (f in b) out[f] = text(b[f]);
  if ("isActive" in b) {
    if (typeof b.isActive !== "boolean") problems.push("isActive must be a boolean");
    else out.isActive = b.isActive;
  }
  if (problems.length) {
    res.error(400, problems, "VALIDATION_FAILED");
    return undefined;
  }
  return out;
}

interface ChartNode {
  id: string;
  name: string;
  designation: string | null;
  department: string | null;
  children: ChartNode[];
}

/** Top-level nodes: current staff whose manager is absent or not current staff; cycles are cut. */
export function orgChart(d: HrData, orgId: string): ChartNode[] {
  const staff = d.employees.filter((e) => e.organisationId === orgId && e.status !== "terminated");
  const ids = new Set(staff.map((e) => e.id));
  const under = new Map<string, typeof staff>();
  for (const e of staff) {
    const m = e.managerEmployeeId && ids.has(e.managerEmployeeId) && e.managerEmployeeId !== e.id ? e.managerEmployeeId : "";
    under.set(m, [...(under.get(m) ?? []), e]);
  }
  const placed = new Set<string>();
  const node = (e: (typeof staff)[number]): ChartNode => {
    placed.add(e.id);
    return {
      id: e.id,
      name: fullName(e),
      designation: d.designations.find((x) => x.id === e.designationId)?.title ?? null,
      department: d.departments.find((x) => x.id === e.departmentId)?.name ?? null,
      children: (under.get(e.id) ?? []).filter((c) => !placed.has(c.id)).map(node),
    };
  };
  const roots = (under.get("") ?? []).map(node);
  // People in a reporting loop have no top: the first of each loop heads it.
  for (const e of staff) if (!placed.has(e.id)) roots.push(node(e));
  return roots;
}

function summary(ctx: Ctx, c: HrCaller, plan: Plan) {
  const d = hrData(ctx);
  const dd = designData(ctx);
  const positions = dd.positions.filter((p) => p.planId === plan.id);
  const budgets = dd.budgets.filter((b) => b.planId === plan.id);
  const deptIds = [...new Set([...positions.map((p) => p.departmentId), ...budgets.map((b) => b.departmentId)])];
  const payroll = holds(ctx, c, "hrms.payroll.view");
  return {
    planId: plan.id,
    departments: deptIds.map((departmentId) => {
      const mine = positions.filter((p) => p.departmentId === departmentId);
      const money = budgets.filter((b) => b.departmentId === departmentId);
      const staff = d.employees.filter((e) => e.organisationId === plan.organisationId && e.status === "active" && e.departmentId === departmentId);
      const planned = mine.reduce((s, p) => s + p.headcount, 0) + money.reduce((s, b) => s + b.plannedHeadcount, 0);
      const row: Record<string, unknown> = {
        departmentId,
        departmentName: d.departments.find((x) => x.id === departmentId)?.name ?? "Unassigned",
        plannedHeadcount: planned,
        actualHeadcount: staff.length,
        openPositions: mine.reduce((s, p) => s + Math.max(0, p.headcount - p.filled), 0),
        headcountVariance: staff.length - planned,
      };
      if (money.length) row.salaryBudget = money.reduce((s, b) => s + b.salaryBudget, 0);
      // Salaries only to payroll viewers, as everywhere else in HR.
      if (money.length && payroll) row.actualSalaryCost = staff.reduce((s, e) => s + (e.salary?.base ?? 0) * 12, 0);
      return row;
    }),
  };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => designData(ctx);

  for (const k of CATALOGUES) {
    const list = () => D()[k.key] as unknown as Array<Record<string, unknown>>;
    const find = (c: HrCaller, id: string | undefined) => list().find((x) => x.organisationId === c.orgId && x.id === id);
    r.get(k.path, (req, res) => {
      const c = hrCaller(ctx, req, res, k.view, k.manage);
      if (c)
        res.json(
          list()
            .filter((x) => x.organisationId === c.orgId)
            .map((x) => catalogueView(hrData(ctx), k, x)),
        );
    });
    r.post(k.path, (req, res) => {
      const c = hrCaller(ctx, req, res, k.manage);
      if (!c) return;
      const body = readBody(res, k, req.body ?? {}, true);
      if (!body) return;
      const x = {
        ...Object.fromEntries(k.optional.map((f) => [f, null])),
        ...body,
        id: newId(),
        organisationId: c.orgId,
        isActive: body.isActive !== false,
        createdAt: now(),
      };
      list().push(x);
      hrChanged(ctx, c.orgId, `${k.tag}.created`, x.id);
      res.json(catalogueView(hrData(ctx), k, x), 201);
    });
    r.patch(`${k.path}/:id`, (req, res) => {
      const c = hrCaller(ctx, req, res, k.manage);
      if (!c) return;
      const x = find(c, req.params.id);
      if (!x) return res.error(404, `${k.label} not found`, "NOT_FOUND");
      const body = readBody(res, k, req.body ?? {}, false);
      if (!body) return;
      Object.assign(x, body);
      hrChanged(ctx, c.orgId, `${k.tag}.updated`, String(x.id));
      res.json(catalogueView(hrData(ctx), k, x));
    });
    r.delete(`${k.path}/:id`, (req, res) => {
      const c = hrCaller(ctx, req, res, k.manage);
      if (!c) return;
      const x = find(c, req.params.id);
      if (!x) return res.error(404, `${k.label} not found`, "NOT_FOUND");
      list().splice(list().indexOf(x), 1);
      hrChanged(ctx, c.orgId, `${k.tag}.deleted`, String(x.id));
      res.empty(204);
    });
  }

  r.get("/hrms/org-chart", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.org-chart.view");
    if (c) res.json(orgChart(hrData(ctx), c.orgId));
  });

  // Workforce plans.
  const dept = (id: string | null) => {
    const x = hrData(ctx).departments.find((y) => y.id === id);
    return x ? { id: x.id, name: x.name } : null;
  };
  const positionView = (p: Position) => ({ ...p, department: dept(p.departmentId) });
  const budgetView = (b: Budget) => ({ ...b, department: dept(b.departmentId) });
  const planView = (p: Plan, full = false) => {
    const positions = D().positions.filter((x) => x.planId === p.id);
    const budgets = D().budgets.filter((x) => x.planId === p.id);
    return {
      ...p,
      _count: { positions: positions.length, budgets: budgets.length },
      ...(full ? { positions: positions.map(positionView), budgets: budgets.map(budgetView) } : {}),
    };
  };
  const plan = (c: HrCaller, id: string | undefined) => D().plans.find((p) => p.organisationId === c.orgId && p.id === id);
  const VIEW = ["hrms.workforce.view", "hrms.workforce.manage"];
  const MANAGE = "hrms.workforce.manage";
  const changed = (c: HrCaller, tag: string, id: string) => hrChanged(ctx, c.orgId, `workforce.${tag}`, id);

  r.get("/hrms/workforce/plans", (req, res) => {
    const c = hrCaller(ctx, req, res, ...VIEW);
    if (!c) return;
    const status = req.query.get("status");
    res.json(
      D()
        .plans.filter((p) => p.organisationId === c.orgId && (!status || p.status === status))
        .map((p) => planView(p)),
    );
  });
  r.get("/hrms/workforce/plans/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, ...VIEW);
    if (!c) return;
    const p = plan(c, req.params.id);
    if (!p) return res.error(404, "Workforce plan not found", "NOT_FOUND");
    res.json(planView(p, true));
  });
  r.get("/hrms/workforce/plans/:id/summary", (req, res) => {
    const c = hrCaller(ctx, req, res, ...VIEW);
    if (!c) return;
    const p = plan(c, req.params.id);
    if (!p) return res.error(404, "Workforce plan not found", "NOT_FOUND");
    res.json(summary(ctx, c, p));
  });
  const DATE = /^\d{4}-\d{2}-\d{2}$/;
  r.post("/hrms/workforce/plans", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    const problems: string[] = [];
    if (!name) problems.push("name should not be empty");
    if (typeof b.startDate !== "string" || !DATE.test(b.startDate)) problems.push("startDate must be a date");
    if (typeof b.endDate !== "string" || !DATE.test(b.endDate)) problems.push("endDate must be a date");
    if (!problems.length && b.endDate < b.startDate) problems.push("endDate must not be before startDate");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const p: Plan = {
      id: newId(),
      organisationId: c.orgId,
      name: name!,
      fiscalYear: text(b.fiscalYear),
      startDate: b.startDate,
      endDate: b.endDate,
      status: "draft",
      createdAt: now(),
    };
    D().plans.push(p);
    changed(c, "plan.created", p.id);
    res.json(planView(p), 201);
  });
  const NEXT: Record<string, string> = { draft: "active", active: "closed" };
  r.patch("/hrms/workforce/plans/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const p = plan(c, req.params.id);
    if (!p) return res.error(404, "Workforce plan not found", "NOT_FOUND");
    const b = req.body ?? {};
    if ("status" in b) {
      if (!["draft", "active", "closed"].includes(b.status)) return res.error(400, ["status must be one of draft, active, closed"], "VALIDATION_FAILED");
      if (b.status !== p.status && NEXT[p.status] !== b.status) return res.error(409, `A ${p.status} plan cannot become ${b.status}`, "INVALID_STATE");
      p.status = b.status;
    }
    if ("name" in b) p.name = text(b.name) ?? p.name;
    if ("fiscalYear" in b) p.fiscalYear = text(b.fiscalYear);
    for (const k of ["startDate", "endDate"] as const) if (typeof b[k] === "string" && DATE.test(b[k])) p[k] = b[k];
    changed(c, "plan.updated", p.id);
    res.json(planView(p));
  });
  r.delete("/hrms/workforce/plans/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const p = plan(c, req.params.id);
    if (!p) return res.error(404, "Workforce plan not found", "NOT_FOUND");
    if (p.status !== "draft") return res.error(409, "Only a draft plan can be deleted", "INVALID_STATE");
    D().plans.splice(D().plans.indexOf(p), 1);
    D().positions = D().positions.filter((x) => x.planId !== p.id);
    D().budgets = D().budgets.filter((x) => x.planId !== p.id);
    changed(c, "plan.deleted", p.id);
    res.empty(204);
  });

  const readPosition = (res: Reply, b: Record<string, unknown>, into: Partial<Position>, creating: boolean): boolean => {
    const problems: string[] = [];
    if (creating || "title" in b) {
      const t = text(b.title);
      if (!t) problems.push("title should not be empty");
      else into.title = t;
    }
    if (creating || "headcount" in b) {
      const n = b.headcount === undefined || b.headcount === null ? 1 : num(b.headcount);
      if (n === null || !Number.isInteger(n) || n < 1) problems.push("headcount must be a whole number of at least 1");
      else into.headcount = n;
    }
    for (const k of ["salaryBandMin", "salaryBandMax"] as const)
      if (k in b) {
        const n = b[k] === null || b[k] === "" ? null : num(b[k]);
        if (n === null && b[k] !== null && b[k] !== "") problems.push(`${k} must be a number`);
        else into[k] = n;
      }
    if ("departmentId" in b) into.departmentId = text(b.departmentId);
    if (problems.length) res.error(400, problems, "VALIDATION_FAILED");
    return !problems.length;
  };
  r.post("/hrms/workforce/plans/:id/positions", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const p = plan(c, req.params.id);
    if (!p) return res.error(404, "Workforce plan not found", "NOT_FOUND");
    const x: Partial<Position> = {};
    if (!readPosition(res, req.body ?? {}, x, true)) return;
    const pos: Position = {
      departmentId: null,
      salaryBandMin: null,
      salaryBandMax: null,
      ...x,
      id: newId(),
      planId: p.id,
      title: x.title!,
      headcount: x.headcount!,
      filled: 0,
      status: "open",
      createdAt: now(),
    };
    D().positions.push(pos);
    changed(c, "position.created", pos.id);
    res.json(positionView(pos), 201);
  });
  const position = (c: HrCaller, id: string | undefined) => D().positions.find((x) => x.id === id && plan(c, x.planId));
  r.patch("/hrms/workforce/positions/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const pos = position(c, req.params.id);
    if (!pos) return res.error(404, "Position not found", "NOT_FOUND");
    const x: Partial<Position> = {};
    if (!readPosition(res, req.body ?? {}, x, false)) return;
    Object.assign(pos, x);
    changed(c, "position.updated", pos.id);
    res.json(positionView(pos));
  });
  r.delete("/hrms/workforce/positions/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const pos = position(c, req.params.id);
    if (!pos) return res.error(404, "Position not found", "NOT_FOUND");
    D().positions.splice(D().positions.indexOf(pos), 1);
    changed(c, "position.deleted", pos.id);
    res.empty(204);
  });
  r.post("/hrms/workforce/plans/:id/budgets", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const p = plan(c, req.params.id);
    if (!p) return res.error(404, "Workforce plan not found", "NOT_FOUND");
    const b = req.body ?? {};
    const label = text(b.label);
    const planned = b.plannedHeadcount === undefined ? 0 : num(b.plannedHeadcount);
    const money = b.salaryBudget === undefined ? 0 : num(b.salaryBudget);
    const problems: string[] = [];
    if (!label) problems.push("label should not be empty");
    if (planned === null || !Number.isInteger(planned) || planned < 0) problems.push("plannedHeadcount must be a whole number of at least 0");
    if (money === null || money < 0) problems.push("salaryBudget must be a number of at least 0");
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    const x: Budget = {
      id: newId(),
      planId: p.id,
      label: label!,
      departmentId: text(b.departmentId),
      plannedHeadcount: planned!,
      salaryBudget: money!,
      currency: text(b.currency) ?? "INR",
      createdAt: now(),
    };
    D().budgets.push(x);
    changed(c, "budget.created", x.id);
    res.json(budgetView(x), 201);
  });
  r.delete("/hrms/workforce/budgets/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, MANAGE);
    if (!c) return;
    const x = D().budgets.find((y) => y.id === req.params.id && plan(c, y.planId));
    if (!x) return res.error(404, "Budget not found", "NOT_FOUND");
    D().budgets.splice(D().budgets.indexOf(x), 1);
    changed(c, "budget.deleted", x.id);
    res.empty(204);
  });
}
