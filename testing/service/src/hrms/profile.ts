// An employee's profile as the profile page reads it: the skills and emergency contacts kept for
// the record, the other personal lists empty until the service keeps them. The employee reads his
// own; others need the view right and the record inside their scope.
import type { Ctx } from "../context.ts";
import { holds, hrCaller, reaches, refuse } from "./access.ts";
import { hrData } from "./store.ts";

export function register(ctx: Ctx): void {
  ctx.router.get("/hrms/employees/:id/profile", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const d = hrData(ctx);
    const e = d.employees.find((x) => x.id === req.params.id && x.organisationId === c.orgId);
    if (!e) return res.error(404, "Employee not found", "NOT_FOUND");
    const own = c.self?.id === e.id;
    if (!own && !(holds(ctx, c, "hrms.employee.view") && reaches(d, c, e))) return refuse(res);
    const mine = <T extends { employeeId: string }>(list: T[]) => list.filter((x) => x.employeeId === e.id).map(({ employeeId: _e, ...rest }) => rest);
    res.json({
      addresses: [],
      emergencyContacts: mine(d.emergencyContacts),
      familyMembers: [],
      educations: [],
      workExperiences: [],
      skills: mine(d.employeeSkills),
    });
  });
}
