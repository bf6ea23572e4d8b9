// Attendance: the caller's day (check-in, breaks through presence states, check-out), attendance
// records and the correction requests, narrowed to the employees the caller's "hrms" scope reaches.
import type { Ctx, Reply, Request } from "../context.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachesId, refuse, type HrCaller } from "./access.ts";
import { orgDay, orgInstant } from "./day.ts";
import { hrChanged } from "./events.ts";
import { fullName, type Attendance, type Correction, type HrData } from "./records.ts";
import { lateCheckIn } from "./shifts.ts";
import { hrData } from "./store.ts";

const PRESENCE = ["lunch", "tea_break", "out_of_office"];
/** Without a shift in force, a check-in after 09:30 on the organisation's clock is late. */
export const LATE_AFTER_MINUTES = 570;
const MINUTE = 60_000;

/** As the service answers it: `checkIn` / `checkOut` are kept for the home's quick check-in. */
export const attendanceView = (a: Attendance) => ({ ...a, checkIn: a.checkInAt, checkOut: a.checkOutAt });

const minutesBetween = (from: string, to: string) => Math.max(0, Math.round((Date.parse(to) - Date.parse(from)) / MINUTE));

/** Ends a running break into the day's finished break minutes. */
function endBreak(a: Attendance, at: string): void {
  if (a.breakStartedAt) a.breakMinutes += minutesBetween(a.breakStartedAt, at);
  a.breakStartedAt = null;
}

/** Net worked minutes of a closed day: check-in to check-out less the breaks. */
export const workedMinutes = (a: Attendance) => (a.checkInAt && a.checkOutAt ? Math.max(0, minutesBetween(a.checkInAt, a.checkOutAt) - a.breakMinutes) : null);

export function openRecord(ctx: Ctx, d: HrData, orgId: string, employeeId: string, checkInAt: string): Attendance {
  const date = orgDay(ctx, orgId, new Date(checkInAt));
  const rec: Attendance = {
    id: newId(),
    employeeId,
    date,
    checkInAt,
    checkOutAt: null,
    breakStartedAt: null,
    breakMinutes: 0,
    workMinutes: null,
    status: lateCheckIn(ctx, orgId, employeeId, date, checkInAt, LATE_AFTER_MINUTES) ? "late" : "present",
    presenceStatus: null,
    createdAt: now(),
  };
  d.attendance.push(rec);
  return rec;
}

const text = (v: unknown) => (typeof v === "string" && v.trim() ? v.trim() : null);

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
    res.json(
      D()
        .attendance.filter((a) => reachesId(D(), c, a.employeeId) && (!employeeId || a.employeeId === employeeId) && a.date >= from && a.date <= to)
        .map(attendanceView),
    );
  });

  // The caller's own record and today's attendance, when the caller holds the right; else answers itself.
  const todayOf = (req: Request, res: Reply, right: string) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return undefined;
    if (!c.self) return void res.error(404, "No employee record", "NOT_FOUND");
    if (!holds(ctx, c, right)) return void refuse(res);
    const date = orgDay(ctx, c.orgId);
    const rec = D().attendance.find((a) => a.employeeId === c.self!.id && a.date === date);
    return { orgId: c.orgId, date, rec, employeeId: c.self.id };
  };
  r.post("/hrms/attendance/checkin", (req, res) => {
    const t = todayOf(req, res, "hrms.attendance.checkin");
    if (!t) return;
    if (t.rec?.checkInAt) return res.error(409, "Already checked in today", "CONFLICT");
    // One record a day: an absence marked earlier becomes the day's record.
    if (t.rec) D().attendance.splice(D().attendance.indexOf(t.rec), 1);
    const rec = openRecord(ctx, D(), t.orgId, t.employeeId, now());
    hrChanged(ctx, t.orgId, "attendance.checked_in", rec.id);
    res.json(attendanceView(rec), 201);
  });
  r.post("/hrms/attendance/checkout", (req, res) => {
    const t = todayOf(req, res, "hrms.attendance.checkout");
    if (!t) return;
    if (!t.rec?.checkInAt) return res.error(409, "Not checked in today", "CONFLICT");
    if (t.rec.checkOutAt) return res.error(409, "Already checked out today", "CONFLICT");
    const at = now();
    endBreak(t.rec, at);
    t.rec.checkOutAt = at;
    t.rec.presenceStatus = null;
    t.rec.workMinutes = workedMinutes(t.rec);
    hrChanged(ctx, t.orgId, "attendance.checked_out", t.rec.id);
    res.json(attendanceView(t.rec));
  });
  r.post("/hrms/attendance/presence", (req, res) => {
    const t = todayOf(req, res, "hrms.attendance.checkin");
    if (!t) return;
    const status = req.body?.status ?? null;
    if (status !== null && !PRESENCE.includes(status)) return res.error(400, "Unknown presence status", "VALIDATION");
    if (!t.rec?.checkInAt || t.rec.checkOutAt) return res.error(409, "Check in first", "CONFLICT");
    const at = now();
    // Back at work ends the break; moving from one break to another keeps it running.
    if (status === null) endBreak(t.rec, at);
    else if (!t.rec.breakStartedAt) t.rec.breakStartedAt = at;
    t.rec.presenceStatus = status;
    hrChanged(ctx, t.orgId, "attendance.presence", t.rec.id);
    res.json(attendanceView(t.rec));
  });

  r.get("/hrms/attendance/corrections", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.attendance.view", "hrms.attendance.approve");
    if (!c) return;
    const status = req.query.get("status");
    res.json(D().corrections.filter((x) => (!status || x.status === status) && reachesId(D(), c, x.employeeId)));
  });
  r.post("/hrms/attendance/corrections", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.attendance.checkin");
    if (!c) return;
    const b = req.body ?? {};
    const rec = D().attendance.find((a) => a.id === b.attendanceId);
    // Only the owner asks to correct a day.
    if (!rec || !c.self || rec.employeeId !== c.self.id) return res.error(404, "Attendance record not found", "NOT_FOUND");
    const reason = text(b.reason);
    if (!reason) return res.error(400, ["reason should not be empty"], "VALIDATION_FAILED");
    const local = (v: unknown, field: string) => {
      if (v === undefined || v === null || v === "") return null;
      if (typeof v !== "string" || !v.startsWith(`${rec.date}T`) || !orgInstant(ctx, c.orgId, v)) throw new Error(`${field} must be a time on ${rec.date}`);
      return v;
    };
    let requestedCheckInAt: string | null, requestedCheckOutAt: string | null;
    try {
      requestedCheckInAt = local(b.requestedCheckInAt, "requestedCheckInAt");
      requestedCheckOutAt = local(b.requestedCheckOutAt, "requestedCheckOutAt");
    } catch (e) {
      return res.error(400, [(e as Error).message], "VALIDATION_FAILED");
    }
    if (!requestedCheckInAt && !requestedCheckOutAt) return res.error(400, ["Give a check-in or a check-out time"], "VALIDATION_FAILED");
    if (D().corrections.some((x) => x.attendanceId === rec.id && x.status === "pending"))
      return res.error(409, "A correction for this day is already waiting for review", "CONFLICT");
    const x: Correction = {
      id: newId(),
      employeeId: c.self.id,
      employeeName: fullName(c.self),
      attendanceId: rec.id,
      date: rec.date,
      requestedCheckInAt,
      requestedCheckOutAt,
      reason,
      status: "pending",
      reviewNote: null,
      createdAt: now(),
    };
    D().corrections.push(x);
    hrChanged(ctx, c.orgId, "attendance.correction_requested", x.id);
    res.json(x, 201);
  });
  r.post("/hrms/attendance/corrections/:id/:action", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.attendance.approve");
    if (!c) return;
    const action = req.params.action;
    if (action !== "approve" && action !== "reject") return res.error(404, "Not found", "NOT_FOUND");
    const x = D().corrections.find((y) => y.id === req.params.id && reachesId(D(), c, y.employeeId));
    if (!x) return res.error(404, "Correction not found", "NOT_FOUND");
    if (x.employeeId === c.self?.id) return res.error(403, "You cannot review your own correction", "FORBIDDEN");
    if (x.status !== "pending") return res.error(409, "This correction was already reviewed", "CONFLICT");
    x.status = action === "approve" ? "approved" : "rejected";
    x.reviewNote = text(req.body?.reviewNote);
    if (action === "approve") rewrite(ctx, c, D(), x);
    hrChanged(ctx, c.orgId, `attendance.correction_${x.status}`, x.id);
    res.json(x);
  });
}

/** An approved correction rewrites the day: the requested times, the worked minutes and lateness. */
function rewrite(ctx: Ctx, c: HrCaller, d: HrData, x: Correction): void {
  const rec = d.attendance.find((a) => a.id === x.attendanceId);
  if (!rec) return;
  const at = (local: string | null) => (local ? (orgInstant(ctx, c.orgId, local)?.toISOString() ?? null) : null);
  rec.checkInAt = at(x.requestedCheckInAt) ?? rec.checkInAt;
  rec.checkOutAt = at(x.requestedCheckOutAt) ?? rec.checkOutAt;
  if (rec.checkOutAt) {
    rec.breakStartedAt = null;
    rec.presenceStatus = null;
    rec.workMinutes = workedMinutes(rec);
  }
  if (rec.checkInAt && ["present", "late", "absent"].includes(rec.status))
    rec.status = lateCheckIn(ctx, c.orgId, rec.employeeId, rec.date, rec.checkInAt, LATE_AFTER_MINUTES) ? "late" : "present";
}
