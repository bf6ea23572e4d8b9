// Shifts: named work schedules (overnight ones end the next day) assigned to employees for date
// ranges. Attendance asks here which shift is in force when it decides whether a check-in is late.
import type { Ctx, Reply } from "../context.ts";
import { IDS } from "../seed.ts";
import { newId, now } from "../store.ts";
import { holds, hrCaller, reachesId, type HrCaller } from "./access.ts";
import { orgDay, orgMinutes, plusDays } from "./day.ts";
import { hrChanged } from "./events.ts";
import type { Employee, HrData } from "./records.ts";
import { hrData } from "./store.ts";

export interface Shift {
  id: string;
  organisationId: string;
  name: string;
  code: string | null;
  startTime: string;
  endTime: string;
  graceMinutes: number;
  breakMinutes: number;
  weeklyOff: number[];
  isActive: boolean;
  createdAt: string;
}

export interface ShiftAssignment {
  id: string;
  organisationId: string;
  employeeId: string;
  shiftId: string;
  effectiveFrom: string;
  effectiveTo: string | null;
  createdAt: string;
}

interface ShiftState {
  shifts: Shift[];
  assignments: ShiftAssignment[];
}

const HHMM = /^([01]\d|2[0-3]):[0-5]\d$/;
const DAY = /^\d{4}-\d{2}-\d{2}$/;
const minutesOf = (hhmm: string) => Number(hhmm.slice(0, 2)) * 60 + Number(hhmm.slice(3, 5));

export function shiftState(ctx: Ctx): ShiftState {
  let s = ctx.store.ext.get("hrms-shifts") as ShiftState | undefined;
  if (!s) {
    s = seedShifts(ctx, hrData(ctx));
    ctx.store.ext.set("hrms-shifts", s);
  }
  return s;
}

/** The assignment in force for an employee on a day: the latest `effectiveFrom` wins. */
export function assignmentOn(s: ShiftState, employeeId: string, day: string): ShiftAssignment | undefined {
  return s.assignments
    .filter((a) => a.employeeId === employeeId && a.effectiveFrom <= day && (!a.effectiveTo || a.effectiveTo >= day))
    .sort((a, b) => b.effectiveFrom.localeCompare(a.effectiveFrom))[0];
}

/** The start of the employee's shift and its grace on that day, when one is in force. */
export function shiftOn(ctx: Ctx, employeeId: string, day: string): Shift | undefined {
  const s = shiftState(ctx);
  const a = assignmentOn(s, employeeId, day);
  return a && s.shifts.find((x) => x.id === a.shiftId);
}

/**
 * Whether a check-in is late: after the shift's start plus its grace when a shift is in force, else
 * after `fallback` minutes past midnight. An arrival within the twelve hours before the start is early.
 */
export function lateCheckIn(ctx: Ctx, orgId: string, employeeId: string, day: string, checkInAt: string, fallback: number): boolean {
  const minute = orgMinutes(ctx, orgId, checkInAt);
  const shift = shiftOn(ctx, employeeId, day);
  if (!shift) return minute > fallback;
  const after = (minute - minutesOf(shift.startTime) + 1440) % 1440;
  return after > shift.graceMinutes && after < 720;
}

const stateOf = (a: ShiftAssignment, today: string) => (a.effectiveFrom > today ? "upcoming" : a.effectiveTo && a.effectiveTo < today ? "ended" : "active");

function employeeView(d: HrData, e: Employee | undefined) {
  if (!e) return { firstName: "", lastName: "", employeeNumber: null, department: null };
  const dep = d.departments.find((x) => x.id === e.departmentId);
  return { firstName: e.firstName, lastName: e.lastName, employeeNumber: e.employeeNumber, department: dep ? { id: dep.id, name: dep.name } : null };
}

export function register(ctx: Ctx): void {
  const r = ctx.router;
  const S = () => shiftState(ctx);
  const D = () => hrData(ctx);
  const bare = (x: Shift) => ({ ...x });
  const assignmentView = (c: HrCaller, a: ShiftAssignment) => {
    const shift = S().shifts.find((x) => x.id === a.shiftId);
    return {
      ...a,
      employee: employeeView(
        D(),
        D().employees.find((e) => e.id === a.employeeId),
      ),
      shift: shift ? bare(shift) : null,
      state: stateOf(a, orgDay(ctx, c.orgId)),
    };
  };
  const shiftView = (c: HrCaller, x: Shift) => ({
    ...x,
    assignments: S()
      .assignments.filter((a) => a.shiftId === x.id && reachesId(D(), c, a.employeeId))
      .map((a) => assignmentView(c, a)),
  });
  const mine = (c: HrCaller, id: string | undefined) => S().shifts.find((x) => x.id === id && x.organisationId === c.orgId);

  r.get("/hrms/shifts", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.shift.view", "hrms.shift.manage");
    if (!c) return;
    const all = req.query.get("includeInactive") === "true";
    res.json(
      S()
        .shifts.filter((x) => x.organisationId === c.orgId && (all || x.isActive))
        .map((x) => shiftView(c, x)),
    );
  });
  r.get("/hrms/shifts/employees/:employeeId", (req, res) => {
    const c = hrCaller(ctx, req, res);
    if (!c) return;
    const id = req.params.employeeId;
    const own = !!c.self && c.self.id === id;
    if (!own && !(holds(ctx, c, "hrms.shift.view") || holds(ctx, c, "hrms.shift.manage"))) return res.error(403, "Insufficient permissions", "FORBIDDEN");
    if (!own && !reachesId(D(), c, id)) return res.error(404, "Employee not found", "NOT_FOUND");
    res.json(
      S()
        .assignments.filter((a) => a.employeeId === id && a.organisationId === c.orgId)
        .sort((a, b) => b.effectiveFrom.localeCompare(a.effectiveFrom))
        .map((a) => assignmentView(c, a)),
    );
  });
  r.get("/hrms/shifts/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.shift.view", "hrms.shift.manage");
    if (!c) return;
    const x = mine(c, req.params.id);
    if (!x) return res.error(404, "Shift not found", "NOT_FOUND");
    res.json(shiftView(c, x));
  });

  r.post("/hrms/shifts", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.shift.manage");
    if (!c) return;
    const f = shiftFields(req.body ?? {}, res, true);
    if (!f) return;
    const x: Shift = {
      id: newId(),
      organisationId: c.orgId,
      name: "",
      code: null,
      startTime: "09:30",
      endTime: "18:00",
      graceMinutes: 0,
      breakMinutes: 0,
      weeklyOff: [0, 6],
      isActive: true,
      createdAt: now(),
      ...f,
    };
    S().shifts.push(x);
    hrChanged(ctx, c.orgId, "shift.created", x.id);
    res.json(shiftView(c, x), 201);
  });
  r.patch("/hrms/shifts/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.shift.manage");
    if (!c) return;
    const x = mine(c, req.params.id);
    if (!x) return res.error(404, "Shift not found", "NOT_FOUND");
    const f = shiftFields(req.body ?? {}, res, false);
    if (!f) return;
    Object.assign(x, f);
    hrChanged(ctx, c.orgId, "shift.updated", x.id);
    res.json(shiftView(c, x));
  });
  r.delete("/hrms/shifts/:id", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.shift.manage");
    if (!c) return;
    const x = mine(c, req.params.id);
    if (!x) return res.error(404, "Shift not found", "NOT_FOUND");
    // Attendance of people still on the shift would lose its schedule: their assignments go first.
    const today = orgDay(ctx, c.orgId);
    if (S().assignments.some((a) => a.shiftId === x.id && stateOf(a, today) !== "ended"))
      return res.error(409, `${x.name} is still assigned to employees — remove their assignments first`, "CONFLICT");
    S().shifts.splice(S().shifts.indexOf(x), 1);
    S().assignments = S().assignments.filter((a) => a.shiftId !== x.id);
    hrChanged(ctx, c.orgId, "shift.deleted", x.id);
    res.empty(204);
  });

  r.post("/hrms/shifts/:id/assign", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.shift.manage");
    if (!c) return;
    const x = mine(c, req.params.id);
    if (!x) return res.error(404, "Shift not found", "NOT_FOUND");
    const b = req.body ?? {};
    if (!reachesId(D(), c, b.employeeId)) return res.error(404, "Employee not found", "NOT_FOUND");
    if (typeof b.effectiveFrom !== "string" || !DAY.test(b.effectiveFrom)) return res.error(400, ["effectiveFrom must be a date"], "VALIDATION_FAILED");
    const to = b.effectiveTo === undefined || b.effectiveTo === null || b.effectiveTo === "" ? null : b.effectiveTo;
    if (to !== null && (typeof to !== "string" || !DAY.test(to))) return res.error(400, ["effectiveTo must be a date"], "VALIDATION_FAILED");
    if (to !== null && to < b.effectiveFrom) return res.error(400, ["effectiveTo must not be before effectiveFrom"], "VALIDATION_FAILED");
    if (!x.isActive) return res.error(409, "This shift is inactive", "CONFLICT");
    const a: ShiftAssignment = {
      id: newId(),
      organisationId: c.orgId,
      employeeId: b.employeeId,
      shiftId: x.id,
      effectiveFrom: b.effectiveFrom,
      effectiveTo: to,
      createdAt: now(),
    };
    S().assignments.push(a);
    hrChanged(ctx, c.orgId, "shift.assigned", a.id);
    res.json(assignmentView(c, a), 201);
  });
  r.delete("/hrms/shifts/assignments/:assignmentId", (req, res) => {
    const c = hrCaller(ctx, req, res, "hrms.shift.manage");
    if (!c) return;
    const a = S().assignments.find((y) => y.id === req.params.assignmentId && y.organisationId === c.orgId && reachesId(D(), c, y.employeeId));
    if (!a) return res.error(404, "Assignment not found", "NOT_FOUND");
    S().assignments.splice(S().assignments.indexOf(a), 1);
    hrChanged(ctx, c.orgId, "shift.unassigned", a.id);
    res.empty(204);
  });
}

/** The writable fields of a shift; answers 400 itself and returns undefined when one is wrong. */
function shiftFields(b: Record<string, unknown>, res: Reply, creating: boolean): Partial<Shift> | undefined {
  const out: Partial<Shift> = {};
  const bad = (m: string) => void res.error(400, [m], "VALIDATION_FAILED");
  if (creating || "name" in b) {
    if (typeof b.name !== "string" || !b.name.trim()) return bad("name should not be empty");
    out.name = b.name.trim();
  }
  if ("code" in b) out.code = typeof b.code === "string" && b.code.trim() ? b.code.trim() : null;
  for (const key of ["startTime", "endTime"] as const) {
    if (!creating && !(key in b)) continue;
    const v = b[key];
    if (typeof v !== "string" || !HHMM.test(v)) return bad(`${key} must be a time HH:MM`);
    out[key] = v;
  }
  for (const key of ["graceMinutes", "breakMinutes"] as const) {
    if (!(key in b)) continue;
    const v = b[key];
    if (!Number.isInteger(v) || (v as number) < 0 || (v as number) > 1440) return bad(`${key} must be a whole number of minutes`);
    out[key] = v as number;
  }
  if ("weeklyOff" in b && b.weeklyOff !== undefined) {
    const v = b.weeklyOff;
    if (!Array.isArray(v) || v.some((n) => !Number.isInteger(n) || n < 0 || n > 6)) return bad("weeklyOff must list weekdays 0 to 6");
    out.weeklyOff = [...new Set(v as number[])].sort((x, y) => x - y);
  }
  if ("isActive" in b) {
    if (typeof b.isActive !== "boolean") return bad("isActive must be a boolean");
    out.isActive = b.isActive;
  }
  return out;
}

/** A day shift, an overnight one and an inactive one; assignments ended, active and upcoming. */
function seedShifts(ctx: Ctx, d: HrData): ShiftState {
  const O = IDS.orgMain;
  const today = orgDay(ctx, O);
  const created = (days: number) => new Date(Date.now() - days * 86_400_000).toISOString();
  const shift = (id: string, name: string, code: string, startTime: string, endTime: string, more: Partial<Shift> = {}): Shift => ({
    id,
    organisationId: O,
    name,
    code,
    startTime,
    endTime,
    graceMinutes: 15,
    breakMinutes: 60,
    weeklyOff: [0, 6],
    isActive: true,
    createdAt: created(200),
    ...more,
  });
  const shifts = [
    shift("sh-general", "General Shift", "GEN", "09:00", "18:00"),
    shift("sh-night", "Night Shift", "NGT", "22:00", "06:00", { graceMinutes: 10, weeklyOff: [5, 6], createdAt: created(20) }),
    shift("sh-weekend", "Weekend Support", "WKD", "10:00", "16:00", { breakMinutes: 30, weeklyOff: [1, 2, 3, 4, 5], isActive: false, createdAt: created(120) }),
  ];
  const has = new Set(d.employees.map((e) => e.id));
  const A: Array<[string, string, string, number, number | null]> = [
    // Nina moved from the night shift to the general one: one ended, one active.
    ["sa-nina-old", "e-nina", "sh-night", -120, -31],
    ["sa-nina", "e-nina", "sh-general", -30, null],
    ["sa-aisha", "e-aisha", "sh-general", -200, null],
    ["sa-jonas", "e-jonas", "sh-night", -60, null],
    ["sa-lea", "e-lea", "sh-general", 7, null],
  ];
  const assignments = A.filter(([, e]) => has.has(e)).map(([id, employeeId, shiftId, from, to]) => ({
    id,
    organisationId: O,
    employeeId,
    shiftId,
    effectiveFrom: plusDays(today, from),
    effectiveTo: to === null ? null : plusDays(today, to),
    createdAt: created(Math.max(1, -from)),
  }));
  return { shifts, assignments };
}
