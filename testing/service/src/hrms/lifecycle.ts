// On- and offboarding cases of the organisation, and the onboarding a new hire starts unless the
// record was created for existing staff.
import type { Ctx } from "../context.ts";
import { newId, now } from "../store.ts";
import { hrCaller } from "./access.ts";
import { hrChanged, onEmployeeEvent } from "./events.ts";
import { hrData } from "./store.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);

  r.get("/hrms/onboarding", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (c) res.json(D().onboarding.filter((x) => x.organisationId === c.orgId));
  });
  r.get("/hrms/offboarding", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (c) res.json(D().offboarding.filter((x) => x.organisationId === c.orgId));
  });

  onEmployeeEvent(ctx, (e) => {
    if (e.type !== "employee.created" || e.suppressLifecycleAutomation) return;
    const started = { id: newId(), organisationId: e.orgId, employeeId: e.employee.id, status: "pending", createdAt: now() };
    D().onboarding.push(started);
    hrChanged(ctx, e.orgId, "onboarding.created", started.id);
  });
}
