// Attendance: the caller's day (check-in, check-out, presence), attendance records and the
// correction requests, narrowed to the employees the caller's "hrms" scope reaches.
import type { Ctx, Reply, Request } from "../context.ts";
import { holds, hrCaller, reachesId, refuse } from "./access.ts";
import { orgDay } from "./day.ts";
import { hrChanged } from "./events.ts";
import { hrData } from "./store.ts";

const PRESENCE = ["lunch", "tea_break", "out_of_office"];

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const D = () => hrData(ctx);

  r.get("/hrms/attendance", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const employeeId = req.query.get("employeeId");
    // Anyone reads their own days; other people's need the attendance view.
    if (!(employeeId && employeeId === c.self?.id) && !holds(ctx, c, "hrms.attendance.view")) return refuse(res);
    const from = req.query.get("from") ?? "0000";
    const to = req.query.get("to") ?? "9999";
    res.json(D().attendance.filter((a) => reachesId(D(), c, a.employeeId) && (!employeeId || a.employeeId === employeeId) && a.date >= from && a.date <= to));
  });

  // The caller's own record and today's attendance, else answers 404 itself.
  const todayOf = (req: Request, res: Reply) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return undefined;
    if (!c.self) return void res.error(404, "No employee record", "NOT_FOUND");
    const date = orgDay(ctx, c.orgId);
    const rec = D().attendance.find((a) => a.employeeId === c.self!.id && a.date === date);
    return { orgId: c.orgId, date, rec, employeeId: c.self.id };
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
    D().attendance.push(rec);
    hrChanged(ctx, t.orgId, "attendance.checked_in", rec.id);
    res.json(rec, 201);
  });
  r.post("/hrms/attendance/checkout", (req, res) => {
    const t = todayOf(req, res);
    if (!t) return;
    if (!t.rec?.checkIn) return res.error(409, "Not checked in today", "CONFLICT");
    if (t.rec.checkOut) return res.error(409, "Already checked out today", "CONFLICT");
    t.rec.checkOut = new Date().toISOString();
    t.rec.presenceStatus = null;
    hrChanged(ctx, t.orgId, "attendance.checked_out", t.rec.id);
    res.json(t.rec);
  });
  r.post("/hrms/attendance/presence", (req, res) => {
    const t = todayOf(req, res);
    if (!t) return;
    const status = req.body?.status ?? null;
    if (status !== null && !PRESENCE.includes(status)) return res.error(400, "Unknown presence status", "VALIDATION");
    if (!t.rec?.checkIn || t.rec.checkOut) return res.error(409, "Check in first", "CONFLICT");
    t.rec.presenceStatus = status;
    hrChanged(ctx, t.orgId, "attendance.presence", t.rec.id);
    res.json(t.rec);
  });

  r.get("/hrms/attendance/corrections", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.attendance.view", "hrms.attendance.approve");
    if (!c) return;
    const status = req.query.get("status");
    res.json(D().corrections.filter((x) => (!status || x.status === status) && reachesId(D(), c, x.employeeId)));
  });
}
