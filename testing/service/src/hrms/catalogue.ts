// The department and designation catalogues, each entry with the number of employees assigned to
// it (`memberCount`); an entry still assigned is not deleted. Departments are also read by the
// recruiting job form, so whoever may write a job opening reads them too.
import type { Ctx, Reply } from "../context.ts";
import { newId, now } from "../store.ts";
import { hrCaller, type HrCaller } from "./access.ts";
import { hrChanged } from "./events.ts";
import { assignedTo, type Department, type Designation, type HrData } from "./records.ts";
import { hrData } from "./store.ts";

export const JOB_FORM = ["interview.job.view", "interview.job.create", "interview.job.edit"];

const invalid = (res: Reply, message: string) => res.error(400, [message], "VALIDATION_FAILED");
const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);

/** The refusal of deleting a catalogue or structure entry employees still hold. */
export const refusedInUse = (res: Reply, kind: string, name: string, n: number) =>
  res.error(409, `"${name}" is assigned to ${n} employee(s). Reassign them before deleting it.`, `${kind}_IN_USE`);

export function departmentView(d: HrData, x: Department) {
  return { ...x, active: x.isActive, memberCount: assignedTo(d, "departmentId", x.id).length };
}

export function designationView(d: HrData, x: Designation) {
  return {
    ...x,
    name: x.title,
    departmentName: d.departments.find((y) => y.id === x.departmentId)?.name ?? null,
    memberCount: assignedTo(d, "designationId", x.id).length,
  };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);
  const inOrg = <T extends { organisationId: string; id: string }>(list: T[], c: HrCaller, id: string | undefined) =>
    list.find((x) => x.organisationId === c.orgId && x.id === id);

  // Departments.
  r.get("/hrms/departments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.department.view", ...JOB_FORM);
    if (c)
      res.json(
        D()
          .departments.filter((x) => x.organisationId === c.orgId)
          .map((x) => departmentView(D(), x)),
      );
  });
  const nameTaken = (c: HrCaller, name: string, except?: string) =>
    D().departments.some((x) => x.organisationId === c.orgId && x.id !== except && x.name.toLowerCase() === name.toLowerCase());
  r.post("/hrms/departments", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.department.create");
    if (!c) return;
    const b = req.body ?? {};
    const name = text(b.name);
    if (!name) return invalid(res, "name should not be empty");
    if (nameTaken(c, name)) return res.error(409, "A department with this name already exists", "CONFLICT");
    const x: Department = { id: newId(), organisationId: c.orgId, name, description: text(b.description), isActive: b.isActive !== false, createdAt: now() };
    D().departments.push(x);
    hrChanged(ctx, c.orgId, "department.created", x.id);
    res.json(departmentView(D(), x), 201);
  });
  r.patch("/hrms/departments/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.department.edit");
    if (!c) return;
    const x = inOrg(D().departments, c, req.params.id);
    if (!x) return res.error(404, "Department not found", "NOT_FOUND");
    const b = req.body ?? {};
    const next = { ...x };
    if ("name" in b) {
      const name = text(b.name);
      if (!name) return invalid(res, "name should not be empty");
      if (nameTaken(c, name, x.id)) return res.error(409, "A department with this name already exists", "CONFLICT");
      next.name = name;
    }
    if ("description" in b) next.description = text(b.description);
    if ("isActive" in b) {
      if (typeof b.isActive !== "boolean") return invalid(res, "isActive must be a boolean");
      next.isActive = b.isActive;
    }
    Object.assign(x, next);
    hrChanged(ctx, c.orgId, "department.updated", x.id);
    res.json(departmentView(D(), x));
  });
  r.delete("/hrms/departments/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.department.delete");
    if (!c) return;
    const d = D();
    const x = inOrg(d.departments, c, req.params.id);
    if (!x) return res.error(404, "Department not found", "NOT_FOUND");
    const n = assignedTo(d, "departmentId", x.id).length;
    if (n) return refusedInUse(res, "DEPARTMENT", x.name, n);
    d.departments.splice(d.departments.indexOf(x), 1);
    // Designations of the department stay, without a department; former staff lose the name.
    for (const y of d.designations) if (y.departmentId === x.id) y.departmentId = null;
    for (const e of d.employees) if (e.departmentId === x.id) e.departmentId = null;
    hrChanged(ctx, c.orgId, "department.deleted", x.id);
    res.empty(204);
  });

  // Designations.
  r.get("/hrms/designations", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.designation.view");
    if (!c) return;
    const departmentId = req.query.get("departmentId");
    res.json(
      D()
        .designations.filter((x) => x.organisationId === c.orgId && (!departmentId || x.departmentId === departmentId))
        .map((x) => designationView(D(), x)),
    );
  });
  const departmentRef = (c: HrCaller, v: unknown): string | null | undefined => {
    if (v === null || v === undefined || v === "") return null;
    return typeof v === "string" && inOrg(D().departments, c, v) ? v : undefined;
  };
  r.post("/hrms/designations", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.designation.create");
    if (!c) return;
    const b = req.body ?? {};
    const title = text(b.title) ?? text(b.name);
    if (!title) return invalid(res, "title should not be empty");
    const departmentId = departmentRef(c, b.departmentId);
    if (departmentId === undefined) return invalid(res, "Department not found");
    const x: Designation = {
      id: newId(),
      organisationId: c.orgId,
      title,
      level: text(b.level),
      departmentId,
      isActive: b.isActive !== false,
      createdAt: now(),
    };
    D().designations.push(x);
    hrChanged(ctx, c.orgId, "designation.created", x.id);
    res.json(designationView(D(), x), 201);
  });
  r.patch("/hrms/designations/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.designation.edit");
    if (!c) return;
    const x = inOrg(D().designations, c, req.params.id);
    if (!x) return res.error(404, "Designation not found", "NOT_FOUND");
    const b = req.body ?? {};
    const next = { ...x };
    if ("title" in b) {
      const title = text(b.title);
      if (!title) return invalid(res, "title should not be empty");
      next.title = title;
    }
    if ("level" in b) next.level = text(b.level);
    if ("departmentId" in b) {
      const departmentId = departmentRef(c, b.departmentId);
      if (departmentId === undefined) return invalid(res, "Department not found");
      next.departmentId = departmentId;
    }
    if ("isActive" in b) {
      if (typeof b.isActive !== "boolean") return invalid(res, "isActive must be a boolean");
      next.isActive = b.isActive;
    }
    Object.assign(x, next);
    hrChanged(ctx, c.orgId, "designation.updated", x.id);
    res.json(designationView(D(), x));
  });
  r.delete("/hrms/designations/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.designation.delete");
    if (!c) return;
    const d = D();
    const x = inOrg(d.designations, c, req.params.id);
    if (!x) return res.error(404, "Designation not found", "NOT_FOUND");
    const n = assignedTo(d, "designationId", x.id).length;
    if (n) return refusedInUse(res, "DESIGNATION", x.title, n);
    d.designations.splice(d.designations.indexOf(x), 1);
    for (const e of d.employees) if (e.designationId === x.id) e.designationId = null;
    hrChanged(ctx, c.orgId, "designation.deleted", x.id);
    res.empty(204);
  });
}
