// On- and offboarding cases of the organisation, and the onboarding a new hire starts unless the
// record was created for existing staff.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { hrCaller, reachesId, type HrCaller } from "./access.ts";
import type { LifecycleCase } from "./records.ts";
import { hrChanged, onEmployeeEvent } from "./events.ts";
import { hrData } from "./store.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);

  // A case without an employee yet is the organisation's; one with an employee follows the scope.
  const visible = (c: HrCaller, x: LifecycleCase) => x.organisationId === c.orgId && (x.employeeId ? reachesId(D(), c, x.employeeId) : c.everyone);
  r.get("/hrms/onboarding", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.onboarding.view");
    if (c) res.json(D().onboarding.filter((x) => visible(c, x)));
  });
  r.get("/hrms/offboarding", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.offboarding.view");
    if (c) res.json(D().offboarding.filter((x) => visible(c, x)));
  });

  onEmployeeEvent(ctx, (e) => {
    if (e.type !== "employee.created" || e.suppressLifecycleAutomation) return;
    const started = { id: newId(), organisationId: e.orgId, employeeId: e.employee.id, status: "pending", createdAt: now() };
    D().onboarding.push(started);
    hrChanged(ctx, e.orgId, "onboarding.created", started.id);
  });
}
