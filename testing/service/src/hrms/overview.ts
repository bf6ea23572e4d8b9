// The HR hub's overview: headcount, today's attendance, the two approval queues' sizes and the
// headcount by department, all counted over the employees the caller's scope reaches.
import type { Ctx } from "../context.ts";
import { holdsAnyHr, hrCaller, reachable, refuse } from "./access.ts";
import { orgDay } from "./day.ts";
import { effectiveStatus } from "./records.ts";
import { hrData } from "./store.ts";

export function register(ctx: Ctx): void {
  ctx.router.get("/hrms/overview", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    if (!holdsAnyHr(c)) return refuse(res);
    const d = hrData(ctx);
    const staff = reachable(d, c).filter((e) => effectiveStatus(d, e) !== "terminated");
    const ids = new Set(reachable(d, c).map((e) => e.id));
    const today = orgDay(ctx, c.orgId);
    const byDept = new Map<string, number>();
    for (const e of staff) {
      const name = d.departments.find((x) => x.id === e.departmentId)?.name;
      if (name) byDept.set(name, (byDept.get(name) ?? 0) + 1);
    }
    res.json({
      totalEmployees: staff.length,
      presentToday: d.attendance.filter((a) => ids.has(a.employeeId) && a.date === today && a.checkInAt).length,
      pendingLeaveRequests: d.leaveRequests.filter((l) => ids.has(String(l.employeeId)) && ["pending", "manager_approved"].includes(l.status)).length,
      pendingCorrections: d.corrections.filter((x) => ids.has(String(x.employeeId)) && x.status === "pending").length,
      byDepartment: [...byDept].map(([name, count]) => ({ name, count })),
    });
  });
}
