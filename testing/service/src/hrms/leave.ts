// Leave: the caller's balances and the leave requests, narrowed to the employees the caller's
// "hrms" scope reaches.
import type { Ctx } from "../context.ts";
import { holds, hrCaller, reachesId, refuse } from "./access.ts";
import { hrData } from "./store.ts";

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);

  r.get("/hrms/leave/balances", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (c) res.json(D().leaveBalances.filter((b) => !!c.self && b.employeeId === c.self.id));
  });
  r.get("/hrms/leave/requests", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const status = req.query.get("status");
    const mine = req.query.get("mine") === "true";
    // Anyone reads their own requests; everyone's are for those who see or decide leave.
    if (!mine && !["hrms.leave.view", "hrms.leave.approve", "hrms.leave.reject"].some((w) => holds(ctx, c, w))) return refuse(res);
    res.json(D().leaveRequests.filter((l) => reachesId(D(), c, l.employeeId) && (!status || l.status === status) && (!mine || l.employeeId === c.self?.id)));
  });
}
