// HR reads and the attendance actions of the home pages: my employee record (404 without one),
// today's attendance with check-in, check-out and presence, leave, on/offboarding and birthdays.
import type { Ctx, Reply, Request } from "../context.ts";
import { member } from "./home-data.ts";
import { homeData, orgDay } from "../home-store.ts";

const PRESENCE = ["lunch", "tea_break", "out_of_office"];

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const me = (req: Request, res: Reply) => {
    const m = member(ctx, req, res);
    if (!m) return undefined;
    const employee = homeData(ctx).employees.find((e) => e.userId === m.user.id);
    return { ...m, employee };
  };

  r.get("/hrms/employees/me", (req, res) => {
    const m = me(req, res);
    if (!m) return;
    if (!m.employee) return res.error(404, "No employee record", "NOT_FOUND");
    res.json(m.employee);
  });
  r.get("/hrms/employees/birthdays", (req, res) => {
    const m = me(req, res);
    if (!m) return;
    const days = Number(req.query.get("days") ?? 7);
    const today = orgDay(ctx, m.orgId);
    const list = homeData(ctx).employees.flatMap((e) => {
      const [y] = today.split("-");
      const next = `${y}-${e.dateOfBirth.slice(5)}`;
      const diff = Math.round((Date.parse(next) - Date.parse(today)) / 86_400_000);
      return diff >= 0 && diff <= days ? [{ ...e, name: `${e.firstName} ${e.lastName}`, nextBirthday: next, daysUntil: diff }] : [];
    });
    res.json(list.sort((a, b) => a.daysUntil - b.daysUntil));
  });
  r.get("/hrms/overview", (req, res) => {
    const m = me(req, res);
    if (!m) return;
    const d = homeData(ctx);
    const today = orgDay(ctx, m.orgId);
    const byDept = new Map<string, number>();
    for (const e of d.employees) byDept.set(e.department, (byDept.get(e.department) ?? 0) + 1);
    res.json({
      totalEmployees: d.employees.length,
      presentToday: d.attendance.filter((a) => a.date === today && a.checkIn).length,
      pendingLeaveRequests: d.leaveRequests.filter((l) => l.status === "pending").length,
      pendingCorrections: d.corrections.filter((c) => c.status === "pending").length,
      byDepartment: [...byDept].map(([name, count]) => ({ name, count })),
    });
  });

  r.get("/hrms/attendance", (req, res) => {
    const m = me(req, res);
    if (!m) return;
    const employeeId = req.query.get("employeeId");
    const from = req.query.get("from") ?? "0000";
    const to = req.query.get("to") ?? "9999";
    res.json(homeData(ctx).attendance.filter((a) => (!employeeId || a.employeeId === employeeId) && a.date >= from && a.date <= to));
  });
  const todayOf = (req: Request, res: Reply) => {
    const m = me(req, res);
    if (!m) return undefined;
    if (!m.employee) {
      res.error(404, "No employee record", "NOT_FOUND");
      return undefined;
    }
    const date = orgDay(ctx, m.orgId);
    const rec = homeData(ctx).attendance.find((a) => a.employeeId === m.employee!.id && a.date === date);
    return { m, date, rec, employeeId: m.employee.id };
  };
  r.post("/hrms/attendance/checkin", (req, res) => {
    const t = todayOf(req, res);
    if (!t) return;
    if (t.rec?.checkIn) return res.error(409, "Already checked in today", "CONFLICT");
    const rec = {
      id: crypto.randomUUID(),
      employeeId: t.employeeId,
      date: t.date,
      checkIn: new Date().toISOString(),
      checkOut: null,
      status: "present",
      presenceStatus: null,
    };
    homeData(ctx).attendance.push(rec);
    res.json(rec, 201);
  });
  r.post("/hrms/attendance/checkout", (req, res) => {
    const t = todayOf(req, res);
    if (!t) return;
    if (!t.rec?.checkIn) return res.error(409, "Not checked in today", "CONFLICT");
    if (t.rec.checkOut) return res.error(409, "Already checked out today", "CONFLICT");
    t.rec.checkOut = new Date().toISOString();
    t.rec.presenceStatus = null;
    res.json(t.rec);
  });
  r.post("/hrms/attendance/presence", (req, res) => {
    const t = todayOf(req, res);
    if (!t) return;
    const status = req.body?.status ?? null;
    if (status !== null && !PRESENCE.includes(status)) return res.error(400, "Unknown presence status", "VALIDATION");
    if (!t.rec?.checkIn || t.rec.checkOut) return res.error(409, "Check in first", "CONFLICT");
    t.rec.presenceStatus = status;
    res.json(t.rec);
  });

  r.get("/hrms/attendance/corrections", (req, res) => {
    if (!me(req, res)) return;
    const status = req.query.get("status");
    res.json(homeData(ctx).corrections.filter((c) => !status || c.status === status));
  });

  r.get("/hrms/leave/balances", (req, res) => {
    const m = me(req, res);
    if (m) res.json(homeData(ctx).leaveBalances.filter((b) => b.employeeId === m.employee?.id));
  });
  r.get("/hrms/leave/requests", (req, res) => {
    const m = me(req, res);
    if (!m) return;
    const status = req.query.get("status");
    const mine = req.query.get("mine") === "true";
    res.json(homeData(ctx).leaveRequests.filter((l) => (!status || l.status === status) && (!mine || l.employeeId === m.employee?.id)));
  });
  r.get("/hrms/onboarding", (req, res) => {
    if (me(req, res)) res.json(homeData(ctx).onboarding);
  });
  r.get("/hrms/offboarding", (req, res) => {
    if (me(req, res)) res.json(homeData(ctx).offboarding);
  });
}
