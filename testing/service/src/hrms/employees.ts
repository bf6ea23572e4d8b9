// Employee records: the directory with its filters, one record, the caller's own record (404
// without one), upcoming birthdays, creation with an optional member link, and partial updates
// (an absent key changes nothing, null clears). Salaries reach only holders of "hrms.payroll.view".
import type { Ctx } from "../context.ts";
import { membershipOf, newId, now } from "../store.ts";
import { holds, hrCaller, reachable, reaches, refuse, type HrCaller } from "./access.ts";
import { orgDay } from "./day.ts";
import { employeeEvent, type EmployeeEventType } from "./events.ts";
import { blankEmployee, effectiveStatus, openExits, type Employee, type HrData, type Salary } from "./records.ts";
import { hrData } from "./store.ts";

const TYPES = ["full_time", "part_time", "contract", "intern", "consultant"];
const STATUSES = ["active", "inactive", "terminated"];
const TEXTS = [
  "workEmail",
  "personalEmail",
  "phone",
  "avatarFileId",
  "address",
  "emergencyContactName",
  "emergencyContactPhone",
  "employeeNumber",
  "gender",
] as const;
const DATES = ["joiningDate", "confirmationDate", "dateOfBirth"] as const;
const AMOUNTS = ["base", "hra", "specialAllowance", "otherAllowances", "professionalTax", "annualTaxableDeductions"] as const;
const EMAIL = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

/** Who may read salaries: the payroll right, nothing else (an organisation scope does not lend it). */
export const seesSalary = (ctx: Ctx, c: HrCaller) => holds(ctx, c, "hrms.payroll.view");

/**
 * The record as the service answers it: names of what it points to, its exit cases, and the salary
 * only for those who may see it. Made once per answer, so a long directory looks each name up in a
 * table rather than searching the lists again for every row.
 */
export function employeeViews(d: HrData, withSalary: boolean): (e: Employee) => Record<string, unknown> {
  const byId = <T extends { id: string }>(list: T[]) => new Map(list.map((x) => [x.id, x]));
  const deps = byId(d.departments);
  const des = byId(d.designations);
  const people = byId(d.employees);
  const named = (list: HrData["locations"]) => {
    const m = byId(list);
    return (id: string | null) => {
      const x = id ? m.get(id) : undefined;
      return x ? { id: x.id, name: x.name } : null;
    };
  };
  const location = named(d.locations);
  const grade = named(d.grades);
  const unit = named(d.businessUnits);
  const exits = new Map<string, Array<{ id: string; status: string }>>();
  for (const c of d.offboarding) if (c.employeeId) exits.set(c.employeeId, [...(exits.get(c.employeeId) ?? []), { id: c.id, status: c.status }]);
  return (e) => {
    const { salary, ...rest } = e;
    const dep = e.departmentId ? deps.get(e.departmentId) : undefined;
    const title = e.designationId ? des.get(e.designationId) : undefined;
    const manager = e.managerEmployeeId ? people.get(e.managerEmployeeId) : undefined;
    return {
      ...rest,
      department: dep ? { id: dep.id, name: dep.name } : null,
      departmentName: dep?.name ?? null,
      designation: title ? { id: title.id, title: title.title, name: title.title } : null,
      designationName: title?.title ?? null,
      manager: manager ? { id: manager.id, firstName: manager.firstName, lastName: manager.lastName } : null,
      location: location(e.locationId),
      grade: grade(e.gradeId),
      businessUnit: unit(e.businessUnitId),
      offboardingCases: exits.get(e.id) ?? [],
      ...(withSalary ? { salary } : {}),
    };
  };
}

const employeeView = (d: HrData, e: Employee, withSalary: boolean) => employeeViews(d, withSalary)(e);

type Outcome = { status: number; message: string | string[]; code: string };
const invalid = (message: string): Outcome => ({ status: 400, message: [message], code: "VALIDATION_FAILED" });
const conflict = (message: string): Outcome => ({ status: 409, message, code: "CONFLICT" });

function salaryOf(v: unknown): Salary | null | string {
  if (v === null) return null;
  if (typeof v !== "object" || Array.isArray(v)) return "salary must be an object or null";
  const b = v as Record<string, unknown>;
  const out: Record<string, unknown> = {};
  for (const k of AMOUNTS) {
    if (b[k] === undefined || b[k] === null) continue;
    if (typeof b[k] !== "number" || !Number.isFinite(b[k]) || (b[k] as number) < 0) return `salary.${k} must be a number of at least 0`;
    out[k] = b[k];
  }
  if (out.base === undefined) return "salary.base is required";
  for (const k of ["pfEnabled", "esiEnabled"]) {
    if (b[k] === undefined || b[k] === null) continue;
    if (typeof b[k] !== "boolean") return `salary.${k} must be a boolean`;
    out[k] = b[k];
  }
  if (b.currency !== undefined && b.currency !== null) {
    if (typeof b.currency !== "string" || !/^[A-Za-z]{3}$/.test(b.currency)) return "salary.currency must be a currency code";
    out.currency = b.currency.toUpperCase();
  }
  return out as unknown as Salary;
}

/**
 * Writes the body's keys onto `e` (a copy the caller keeps only on success): absent keys stay,
 * null clears. Returns the refusal, if any.
 */
export function apply(ctx: Ctx, c: HrCaller, d: HrData, e: Employee, b: Record<string, unknown>): Outcome | undefined {
  const has = (k: string) => Object.prototype.hasOwnProperty.call(b, k);
  for (const k of ["firstName", "lastName"] as const) {
    if (!has(k)) continue;
    const v = typeof b[k] === "string" ? (b[k] as string).trim() : "";
    if (!v) return invalid(`${k} should not be empty`);
    e[k] = v;
  }
  for (const k of TEXTS) {
    if (!has(k)) continue;
    const v = b[k];
    if (v !== null && typeof v !== "string") return invalid(`${k} must be a string`);
    const t = typeof v === "string" ? v.trim() : "";
    if ((k === "workEmail" || k === "personalEmail") && t && !EMAIL.test(t)) return invalid(`${k} must be an email`);
    e[k] = t || null;
  }
  for (const k of DATES) {
    if (!has(k)) continue;
    const v = b[k];
    if (v === null || v === "") e[k] = null;
    else if (typeof v === "string" && /^\d{4}-\d{2}-\d{2}/.test(v) && !Number.isNaN(Date.parse(v.slice(0, 10)))) e[k] = v.slice(0, 10);
    else return invalid(`${k} must be a date`);
  }
  if (has("employmentType")) {
    if (typeof b.employmentType !== "string" || !TYPES.includes(b.employmentType)) return invalid(`employmentType must be one of ${TYPES.join(", ")}`);
    e.employmentType = b.employmentType;
  }
  const refs: Array<[keyof Employee & string, Array<{ id: string; organisationId: string }>, string]> = [
    ["departmentId", d.departments, "Department"],
    ["designationId", d.designations, "Designation"],
    ["managerEmployeeId", d.employees, "Manager"],
    ["locationId", d.locations, "Location"],
    ["gradeId", d.grades, "Grade"],
    ["businessUnitId", d.businessUnits, "Business unit"],
  ];
  for (const [k, list, label] of refs) {
    if (!has(k)) continue;
    const v = b[k];
    if (v === null || v === "") {
      (e as unknown as Record<string, unknown>)[k] = null;
      continue;
    }
    if (typeof v !== "string" || !list.some((x) => x.id === v && x.organisationId === c.orgId)) return invalid(`${label} not found`);
    (e as unknown as Record<string, unknown>)[k] = v;
  }
  if (e.managerEmployeeId === e.id) return invalid("An employee cannot be their own manager");
  const des = d.designations.find((x) => x.id === e.designationId);
  if (des?.departmentId && e.departmentId && des.departmentId !== e.departmentId) return invalid("The designation belongs to another department");
  if (has("salary")) {
    if (!seesSalary(ctx, c)) return { status: 403, message: "Insufficient permissions", code: "FORBIDDEN" };
    const s = salaryOf(b.salary);
    if (typeof s === "string") return invalid(s);
    e.salary = s;
  }
  if (has("userId") || has("membershipId")) return link(ctx, c, d, e, b.userId, b.membershipId);
  return undefined;
}

/** Links the record to a member of this organisation who has no record yet; null unlinks. */
function link(ctx: Ctx, c: HrCaller, d: HrData, e: Employee, userId: unknown, membershipId: unknown): Outcome | undefined {
  if ((userId === null || userId === undefined || userId === "") && (membershipId === null || membershipId === undefined || membershipId === "")) {
    e.userId = null;
    e.membershipId = null;
    return undefined;
  }
  let m;
  if (typeof membershipId === "string" && membershipId) {
    m = ctx.store.memberships.get(membershipId);
    if (!m || m.organisationId !== c.orgId) return conflict("The membership is not of this organisation");
    if (typeof userId === "string" && userId && userId !== m.userId) return conflict("The membership belongs to another user");
  } else {
    m = typeof userId === "string" ? membershipOf(ctx.store, c.orgId, userId) : undefined;
    if (!m) return conflict("The user is not a member of this organisation");
  }
  const other = d.employees.find((x) => x.organisationId === c.orgId && x.userId === m.userId && x.id !== e.id);
  if (other) return conflict("This member is already linked to an employee record");
  e.userId = m.userId;
  e.membershipId = m.id;
  return undefined;
}

/** Ends an employment (offboarding completes through here) and tells the HR modules. */
export function terminateEmployee(ctx: Ctx, orgId: string, employeeId: string, actorId: string | null): Employee | undefined {
  const e = hrData(ctx).employees.find((x) => x.id === employeeId && x.organisationId === orgId);
  if (!e) return undefined;
  e.status = "terminated";
  e.updatedAt = now();
  employeeEvent(ctx, { type: "employee.terminated", orgId, employee: e, actorId });
  return e;
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);
  const VIEW = "hrms.employee.view";

  r.get("/hrms/employees", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const departmentId = req.query.get("departmentId");
    const status = req.query.get("status");
    const search = (req.query.get("search") ?? "").trim().toLowerCase();
    const d = D();
    const list = reachable(d, c).filter(
      (e) =>
        (!departmentId || e.departmentId === departmentId) &&
        (!status || e.status === status) &&
        (!search || [e.firstName, e.lastName, e.workEmail ?? "", e.employeeNumber ?? ""].join(" ").toLowerCase().includes(search)),
    );
    res.json(list.map(employeeViews(d, seesSalary(ctx, c))));
  });

  r.get("/hrms/employees/me", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!c.self) return res.error(404, "No employee record", "NOT_FOUND");
    res.json(employeeView(D(), c.self, seesSalary(ctx, c)));
  });

  // Upcoming birthdays of colleagues, for every member: names and days only.
  r.get("/hrms/employees/birthdays", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const days = Number(req.query.get("days") ?? 7);
    const today = orgDay(ctx, c.orgId);
    const d = D();
    const list = d.employees.flatMap((e) => {
      if (e.organisationId !== c.orgId || !e.dateOfBirth || effectiveStatus(d, e) === "terminated") return [];
      const y = Number(today.slice(0, 4));
      const on = (year: number) => `${year}-${e.dateOfBirth!.slice(5, 10)}`;
      // A birthday already past this year comes next year (late December looks into January).
      const next = on(y) >= today ? on(y) : on(y + 1);
      const diff = Math.round((Date.parse(next) - Date.parse(today)) / 86_400_000);
      if (!(diff >= 0 && diff <= days)) return [];
      const dep = d.departments.find((x) => x.id === e.departmentId);
      return [
        {
          id: e.id,
          userId: e.userId,
          firstName: e.firstName,
          lastName: e.lastName,
          avatarFileId: e.avatarFileId,
          name: `${e.firstName} ${e.lastName}`,
          department: dep?.name ?? null,
          dateOfBirth: e.dateOfBirth,
          nextBirthday: next,
          daysUntil: diff,
        },
      ];
    });
    res.json(list.sort((a, b) => a.daysUntil - b.daysUntil));
  });

  r.get("/hrms/employees/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, VIEW);
    if (!c) return;
    const d = D();
    const e = d.employees.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!e) return res.error(404, "Employee not found", "NOT_FOUND");
    if (!reaches(d, c, e)) return refuse(res);
    res.json(employeeView(d, e, seesSalary(ctx, c)));
  });

  r.post("/hrms/employees", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.employee.create");
    if (!c) return;
    const b = (req.body ?? {}) as Record<string, unknown>;
    const d = D();
    const e = blankEmployee(newId(), c.orgId, "", "", now());
    const problems: string[] = [];
    for (const k of ["firstName", "lastName"]) if (typeof b[k] !== "string" || !(b[k] as string).trim()) problems.push(`${k} should not be empty`);
    if (problems.length) return res.error(400, problems, "VALIDATION_FAILED");
    if (b.status !== undefined && b.status !== "active" && b.status !== "inactive")
      return res.error(400, ["status must be active or inactive"], "VALIDATION_FAILED");
    const no = apply(ctx, c, d, e, b);
    if (no) return res.error(no.status, no.message, no.code);
    if (b.status === "inactive") e.status = "inactive";
    if (!reaches(d, c, e)) return refuse(res);
    d.employees.push(e);
    employeeEvent(ctx, {
      type: "employee.created",
      orgId: c.orgId,
      employee: e,
      actorId: c.user.id,
      suppressLifecycleAutomation: b.suppressLifecycleAutomation === true,
    });
    res.json(employeeView(d, e, seesSalary(ctx, c)), 201);
  });

  r.patch("/hrms/employees/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.employee.edit");
    if (!c) return;
    const d = D();
    const e = d.employees.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!e) return res.error(404, "Employee not found", "NOT_FOUND");
    if (!reaches(d, c, e)) return refuse(res);
    const b = (req.body ?? {}) as Record<string, unknown>;
    const next: Employee = { ...e };
    const no = apply(ctx, c, d, next, b);
    if (no) return res.error(no.status, no.message, no.code);
    let type: EmployeeEventType = "employee.updated";
    if (b.status !== undefined && b.status !== e.status) {
      if (typeof b.status !== "string" || !STATUSES.includes(b.status))
        return res.error(400, [`status must be one of ${STATUSES.join(", ")}`], "VALIDATION_FAILED");
      if (b.status === "terminated") return res.error(400, ["An employee is terminated through offboarding"], "VALIDATION_FAILED");
      const cases = d.offboarding.filter((x) => x.employeeId === e.id && x.status !== "cancelled");
      if (openExits(d, e.id).length || (e.status === "terminated" && cases.length))
        return res.error(409, "Cancel the employee's offboarding before changing the status", "OFFBOARDING_OPEN");
      next.status = b.status as Employee["status"];
      type = next.status === "inactive" ? "employee.deactivated" : "employee.activated";
    }
    // A change may not move the record out of the caller's own reach.
    if (!reaches(d, c, next)) return refuse(res);
    next.updatedAt = now();
    Object.assign(e, next);
    employeeEvent(ctx, { type, orgId: c.orgId, employee: e, actorId: c.user.id });
    res.json(employeeView(d, e, seesSalary(ctx, c)));
  });
}
