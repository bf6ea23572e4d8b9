// Career: paths with ordered levels (new levels are appended), goals (setting one ends the person's
// active goal), succession plans (read and written with the manage right only) and the employee × skill
// matrix, read from the profile's employee skills rather than kept apart.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reaches, reachesId, type HrCaller } from "./access.ts";
import { plusDays, orgDay } from "./day.ts";
import { hrChanged } from "./events.ts";
import type { HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Level {
  id: string;
  sequence: number;
  title: string;
  designationId: string | null;
}
export interface CareerPath {
  id: string;
  organisationId: string;
  name: string;
  description: string | null;
  isActive: boolean;
  levels: Level[];
  createdAt: string;
}
export interface Goal {
  id: string;
  organisationId: string;
  employeeId: string;
  pathId: string;
  targetLevelId: string | null;
  targetDate: string | null;
  status: "active" | "achieved" | "dropped";
  createdAt: string;
  updatedAt: string;
}
export interface Plan {
  id: string;
  organisationId: string;
  roleTitle: string;
  employeeId: string;
  readiness: "ready_now" | "within_year" | "long_term";
  notes: string | null;
  status: "active" | "promoted" | "withdrawn";
  createdAt: string;
}
export interface CareerState {
  paths: CareerPath[];
  goals: Goal[];
  plans: Plan[];
}

const DAY = /^\d{4}-\d{2}-\d{2}$/;
const READINESS = ["ready_now", "within_year", "long_term"] as const;
const GOAL_STATUS = ["active", "achieved", "dropped"] as const;
const PLAN_STATUS = ["active", "promoted", "withdrawn"] as const;
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);
const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");

export function careerState(ctx: Ctx): CareerState {
  let s = ctx.store.ext.get("hrms-career") as CareerState | undefined;
  if (!s) {
    s = { paths: [], goals: [], plans: [] };
    ctx.store.ext.set("hrms-career", s);
    seedCareer(ctx, hrData(ctx), s);
  }
  return s;
}

const levels = (titles: Array<[string, string | null]>): Level[] =>
  titles.map(([title, designationId], i) => ({ id: newId(), sequence: i + 1, title, designationId }));

function seedCareer(ctx: Ctx, d: HrData, s: CareerState): void {
  const ago = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  for (const org of [...new Set(d.employees.map((e) => e.organisationId))]) {
    const has = (id: string) => d.employees.some((e) => e.organisationId === org && e.id === id);
    if (!["e-sam", "e-member", "e-lena", "e-aisha", "e-hr"].every(has)) continue;
    const today = orgDay(ctx, org);
    const path = (name: string, description: string, ls: Array<[string, string | null]>, isActive = true) => {
      const p: CareerPath = { id: newId(), organisationId: org, name, description, isActive, levels: levels(ls), createdAt: ago(300) };
      s.paths.push(p);
      return p;
    };
    const ic = path("Engineering IC track", "From first commit to technical leadership.", [
      ["Junior Developer", null],
      ["Software Engineer", "des-eng"],
      ["Senior Engineer", null],
      ["Engineering Manager", "des-eng-manager"],
    ]);
    path("People track", "Growing in HR.", [
      ["HR Associate", "des-hr-associate"],
      ["HR Business Partner", null],
    ]);
    path("Design track (retired)", "Replaced by the product design track.", [["Designer", "des-designer"]], false);
    const goal = (who: string, level: number | null, target: number, status: Goal["status"], created: number) =>
      s.goals.push({
        id: newId(),
        organisationId: org,
        employeeId: who,
        pathId: ic.id,
        targetLevelId: level ? ic.levels[level - 1]!.id : null,
        targetDate: plusDays(today, target),
        status,
        createdAt: ago(created),
        updatedAt: ago(created),
      });
    goal("e-sam", 3, 200, "active", 40);
    goal("e-member", null, -10, "active", 120);
    goal("e-aisha", 4, 400, "dropped", 200);
    goal("e-lena", 4, -100, "achieved", 500);
    const plan = (roleTitle: string, who: string, readiness: Plan["readiness"], notes: string | null, status: Plan["status"] = "active") =>
      s.plans.push({ id: newId(), organisationId: org, roleTitle, employeeId: who, readiness, notes, status, createdAt: ago(30) });
    plan("Engineering Manager", "e-member", "ready_now", "Leads the platform guild.");
    plan("Engineering Manager", "e-sam", "within_year", null);
    plan("Head of People", "e-hr", "long_term", "Shadowing the current head.");
    plan("Design Lead", "e-aisha", "within_year", null, "withdrawn");
  }
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => careerState(ctx);
  const D = () => hrData(ctx);
  const manage = (c: HrCaller) => holds(ctx, c, "hrms.career.manage");
  const caller = (req: Request, res: Reply) => hrCaller(ctx, req, res, "hrms.career.view", "hrms.career.manage", "hrms.access");
  const seesPerson = (c: HrCaller, id: string) => id === c.self?.id || ((manage(c) || holds(ctx, c, "hrms.career.view")) && reachesId(D(), c, id));
  const person = (id: string) => {
    const e = D().employees.find((x) => x.id === id);
    if (!e) return null;
    const des = D().designations.find((x) => x.id === e.designationId);
    return { id: e.id, firstName: e.firstName, lastName: e.lastName, designation: des ? { id: des.id, title: des.title } : null };
  };
  const pathView = (p: CareerPath) => ({
    ...p,
    levels: p.levels.map((l) => ({ id: l.id, sequence: l.sequence, title: l.title, designation: l.designationId ? { id: l.designationId } : null })),
    _count: { goals: S().goals.filter((g) => g.pathId === p.id && g.status === "active").length },
  });
  const goalView = (g: Goal) => {
    const p = S().paths.find((x) => x.id === g.pathId);
    const l = p?.levels.find((x) => x.id === g.targetLevelId);
    return {
      id: g.id,
      employee: person(g.employeeId),
      path: p ? { id: p.id, name: p.name } : null,
      targetLevel: l ? { id: l.id, title: l.title, sequence: l.sequence } : null,
      targetDate: g.targetDate,
      status: g.status,
      createdAt: g.createdAt,
      updatedAt: g.updatedAt,
    };
  };
  const planView = ({ employeeId, ...p }: Plan) => ({ ...p, employee: person(employeeId) });
  const changed = (orgId: string, tag: string, id: string) => hrChanged(ctx, orgId, `career.${tag}`, id);
  const pathOf = (c: HrCaller, id: unknown) => S().paths.find((p) => p.id === id && p.organisationId === c.orgId);

  r.get("/hrms/career/paths", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    res.json(
      S()
        .paths.filter((p) => p.organisationId === c.orgId)
        .map(pathView),
    );
  });
  r.post("/hrms/career/paths", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.career.manage");
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    if (!name) return invalid(res, "name should not be empty");
    const titles = (Array.isArray(b.levels) ? b.levels : []).map((l: { title?: unknown }) => text(l?.title)).filter((t: string | null): t is string => !!t);
    const p: CareerPath = {
      id: newId(),
      organisationId: c.orgId,
      name,
      description: text(b.description),
      isActive: true,
      levels: levels(titles.map((t: string) => [t, null] as [string, null])),
      createdAt: now(),
    };
    S().paths.push(p);
    changed(c.orgId, "path.created", p.id);
    res.json(pathView(p), 201);
  });
  r.patch("/hrms/career/paths/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.career.manage");
    if (!c) return;
    const p = pathOf(c, req.params.id);
    if (!p) return res.error(404, "Career path not found", "NOT_FOUND");
    const b = req.body ?? {};
    if ("name" in b) {
      const name = text(b.name);
      if (!name) return invalid(res, "name should not be empty");
      p.name = name;
    }
    if ("description" in b) p.description = text(b.description);
    if ("isActive" in b) p.isActive = b.isActive === true;
    changed(c.orgId, "path.updated", p.id);
    res.json(pathView(p));
  });
  r.post("/hrms/career/paths/:id/levels", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.career.manage");
    if (!c) return;
    const p = pathOf(c, req.params.id);
    if (!p) return res.error(404, "Career path not found", "NOT_FOUND");
    const title = text(req.body?.title);
    if (!title) return invalid(res, "title should not be empty");
    const sequence = Math.max(0, ...p.levels.map((l) => l.sequence)) + 1;
    p.levels.push({ id: newId(), sequence, title, designationId: null });
    changed(c.orgId, "path.updated", p.id);
    res.json(pathView(p), 201);
  });

  r.get("/hrms/career/goals", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const q = req.query;
    res.json(
      S()
        .goals.filter(
          (g) =>
            g.organisationId === c.orgId &&
            seesPerson(c, g.employeeId) &&
            (!q.get("employeeId") || g.employeeId === q.get("employeeId")) &&
            (!q.get("status") || g.status === q.get("status")),
        )
        .sort((a, b) => b.updatedAt.localeCompare(a.updatedAt))
        .map(goalView),
    );
  });
  const goalFields = (p: CareerPath, b: Record<string, unknown>, res: Reply): Partial<Goal> | null => {
    const out: Partial<Goal> = {};
    if ("targetLevelId" in b) {
      if (b.targetLevelId == null || b.targetLevelId === "") out.targetLevelId = null;
      else if (!p.levels.some((l) => l.id === b.targetLevelId)) return (invalid(res, "targetLevelId must be a level of the path"), null);
      else out.targetLevelId = b.targetLevelId as string;
    }
    if ("targetDate" in b) {
      if (b.targetDate == null || b.targetDate === "") out.targetDate = null;
      else if (typeof b.targetDate !== "string" || !DAY.test(b.targetDate.slice(0, 10))) return (invalid(res, "targetDate must be a day (YYYY-MM-DD)"), null);
      else out.targetDate = b.targetDate.slice(0, 10);
    }
    return out;
  };
  r.post("/hrms/career/goals", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const b = req.body ?? {};
    const who = text(b.employeeId) ?? c.self?.id;
    if (!who) return res.error(403, "You have no employee record in this organisation", "FORBIDDEN");
    if (who !== c.self?.id && !(manage(c) && reachesId(D(), c, who))) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    const p = pathOf(c, b.pathId);
    if (!p) return invalid(res, "pathId must name a career path");
    const fields = goalFields(p, b, res);
    if (!fields) return;
    const at = now();
    // One active goal per person: the new one ends the one before.
    for (const g of S().goals)
      if (g.organisationId === c.orgId && g.employeeId === who && g.status === "active") Object.assign(g, { status: "dropped", updatedAt: at });
    const g: Goal = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: who,
      pathId: p.id,
      targetLevelId: null,
      targetDate: null,
      status: "active",
      createdAt: at,
      updatedAt: at,
      ...fields,
    };
    S().goals.push(g);
    changed(c.orgId, "goal.set", g.id);
    res.json(goalView(g), 201);
  });
  r.patch("/hrms/career/goals/:id", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const g = S().goals.find((x) => x.id === req.params.id && x.organisationId === c.orgId && seesPerson(c, x.employeeId));
    if (!g) return res.error(404, "Career goal not found", "NOT_FOUND");
    if (g.employeeId !== c.self?.id && !manage(c)) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    const b = req.body ?? {};
    const p = S().paths.find((x) => x.id === g.pathId)!;
    const fields = goalFields(p, b, res);
    if (!fields) return;
    if ("status" in b) {
      if (!GOAL_STATUS.includes(b.status)) return invalid(res, "status must be one of active, achieved, dropped");
      fields.status = b.status;
    }
    Object.assign(g, fields, { updatedAt: now() });
    changed(c.orgId, "goal.updated", g.id);
    res.json(goalView(g));
  });

  r.get("/hrms/career/succession", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.career.manage");
    if (!c) return;
    const des = req.query.get("designationId");
    const title = des ? D().designations.find((x) => x.id === des)?.title : null;
    res.json(
      S()
        .plans.filter((p) => p.organisationId === c.orgId && (!des || p.roleTitle === title || person(p.employeeId)?.designation?.id === des))
        .sort((a, b) => a.roleTitle.localeCompare(b.roleTitle) || a.createdAt.localeCompare(b.createdAt))
        .map(planView),
    );
  });
  r.post("/hrms/career/succession", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.career.manage");
    if (!c) return;
    const b = req.body ?? {};
    const roleTitle = text(b.roleTitle);
    if (!roleTitle) return invalid(res, "roleTitle should not be empty");
    const e = D().employees.find((x) => x.id === b.employeeId);
    if (!e || !reaches(D(), c, e)) return res.error(404, "Employee not found", "NOT_FOUND");
    const readiness = b.readiness ?? "within_year";
    if (!READINESS.includes(readiness)) return invalid(res, "readiness must be one of ready_now, within_year, long_term");
    const p: Plan = { id: newId(), organisationId: c.orgId, roleTitle, employeeId: e.id, readiness, notes: text(b.notes), status: "active", createdAt: now() };
    S().plans.push(p);
    changed(c.orgId, "succession.created", p.id);
    res.json(planView(p), 201);
  });
  r.patch("/hrms/career/succession/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.career.manage");
    if (!c) return;
    const p = S().plans.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!p) return res.error(404, "Succession plan not found", "NOT_FOUND");
    const b = req.body ?? {};
    if ("readiness" in b && !READINESS.includes(b.readiness)) return invalid(res, "readiness must be one of ready_now, within_year, long_term");
    if ("status" in b && !PLAN_STATUS.includes(b.status)) return invalid(res, "status must be one of active, promoted, withdrawn");
    if ("readiness" in b) p.readiness = b.readiness;
    if ("status" in b) p.status = b.status;
    if ("notes" in b) p.notes = text(b.notes);
    changed(c.orgId, "succession.updated", p.id);
    res.json(planView(p));
  });

  r.get("/hrms/career/skills/matrix", (req, res) => {
    const c = caller(req, res);
    if (!c) return;
    const dep = req.query.get("departmentId");
    const d = D();
    // One pass over the skills, departments and designations, so a large organisation costs its
    // size rather than people × skills.
    const held = new Map<string, HrData["employeeSkills"]>();
    for (const s of d.employeeSkills) {
      const list = held.get(s.employeeId);
      if (list) list.push(s);
      else held.set(s.employeeId, [s]);
    }
    const deptName = new Map(d.departments.map((x) => [x.id, x.name] as const));
    const title = new Map(d.designations.map((x) => [x.id, x.title] as const));
    const rows = d.employees
      .filter((e) => e.organisationId === c.orgId && e.status === "active" && held.has(e.id) && reaches(d, c, e) && (!dep || e.departmentId === dep))
      .map((e) => ({
        employeeId: e.id,
        name: `${e.firstName} ${e.lastName}`,
        department: { name: (e.departmentId ? deptName.get(e.departmentId) : null) ?? null },
        designation: (e.designationId ? title.get(e.designationId) : null) ?? null,
        skills: held.get(e.id)!.map((s) => ({ skillId: s.skill.id, name: s.skill.name, proficiency: s.proficiency })),
      }));
    res.json(rows);
  });
}
