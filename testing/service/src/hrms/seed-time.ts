// The seeded everyday time of the main organisation, relative to the run's date on the
// organisation's calendar: about 90 days of attendance (late, absent, on leave, working from home,
// half days, open today), corrections, holidays (recurring too), leave types of every accrual,
// allocations, requests and encashments in every state around today, and calendar events.
import type { Ctx } from "../context.ts";
import { IDS } from "../seed.ts";
import { orgDay, orgInstant, plusDays } from "./day.ts";
import {
  fullName,
  type Attendance,
  type CalendarEvent,
  type Correction,
  type Employee,
  type Encashment,
  type HrData,
  type LeaveRequest,
  type LeaveType,
} from "./records.ts";

const HISTORY_DAYS = 90;
// Who signs in during the journeys and checks in themselves: no record of today for them.
const PUNCHES_THEMSELVES = new Set(["e-admin", "e-member", "e-sam", "e-hr", "e-lena", "e-greta", "e-tara", "e-recruiter", "e-external"]);

/** A stable number 0…1 from its parts, so a reseed gives the same month. */
function chance(...parts: Array<string | number>): number {
  let h = 2166136261;
  for (const ch of parts.join("|")) h = Math.imul(h ^ ch.charCodeAt(0), 16777619);
  return ((h >>> 0) % 10_000) / 10_000;
}

type Seeded = Pick<HrData, "attendance" | "corrections" | "leaveTypes" | "holidays" | "leaveBalances" | "leaveRequests" | "encashments" | "calendarEvents">;

export function timeSeed(ctx: Ctx, employees: Employee[], created: string): Seeded {
  const O = IDS.orgMain;
  const today = orgDay(ctx, O);
  const day = (n: number) => plusDays(today, n);
  const at = (d: string, hhmm: string) => orgInstant(ctx, O, `${d}T${hhmm}:00`)!.toISOString();
  const clock = (minutes: number) => `${String(Math.floor(minutes / 60)).padStart(2, "0")}:${String(minutes % 60).padStart(2, "0")}`;
  const weekend = (d: string) => [0, 6].includes(new Date(`${d}T12:00:00Z`).getUTCDay());

  const type = (
    id: string,
    name: string,
    code: string,
    annualQuota: number | null,
    quotaPeriod: "month" | "year",
    accrual: string,
    more: Partial<LeaveType> = {},
  ): LeaveType => ({
    id,
    organisationId: O,
    name,
    code,
    annualQuota,
    quotaPeriod,
    accrual,
    isPaid: true,
    isActive: true,
    encashable: false,
    encashmentCap: null,
    carryForward: 0,
    maxConsecutiveDays: null,
    createdAt: created,
    ...more,
  });
  const leaveTypes = [
    type("lt-annual", "Annual", "AL", 20, "year", "monthly", { encashable: true, encashmentCap: 10, carryForward: 5, maxConsecutiveDays: 15 }),
    type("lt-sick", "Sick", "SL", 10, "year", "upfront"),
    type("lt-casual", "Casual", "CL", 1, "month", "monthly"),
    type("lt-wfh", "Work From Home", "WFH", 4, "month", "monthly"),
    type("lt-study", "Study Leave", "STL", 6, "year", "quarterly", { maxConsecutiveDays: 3 }),
    type("lt-parental", "Parental", "PAR", 90, "year", "half_yearly"),
    type("lt-comp", "Comp Off", "CO", null, "year", "none"),
    type("lt-unpaid", "Unpaid", "LWP", null, "year", "annual", { isPaid: false }),
  ];

  const holidays = [
    { id: "hol-newyear", name: "New Year's Day", date: "2020-01-01", isRecurring: true },
    { id: "hol-labour", name: "Labour Day", date: "2020-05-01", isRecurring: true },
    { id: "hol-unity", name: "German Unity Day", date: "2020-10-03", isRecurring: true },
    { id: "hol-xmas", name: "Christmas Day", date: "2020-12-25", isRecurring: true },
    { id: "hol-offsite", name: "Company Offsite", date: day(-12), isRecurring: false },
    { id: "hol-founders", name: "Founders' Day", date: day(18), isRecurring: false },
    { id: "hol-diwali", name: "Diwali", date: day(40), isRecurring: false },
  ].map((h) => ({ ...h, organisationId: O, createdAt: created }));

  const byId = new Map(employees.map((e) => [e.id, e]));
  const staff = employees.filter((e) => e.organisationId === O && e.status !== "terminated");

  // Requests: [employee, type, from, to, status].
  const R: Array<[string, string, number, number, LeaveRequest["status"], string?]> = [
    ["e-member", "lt-annual", 7, 9, "pending", "Family visit"],
    ["e-external", "lt-annual", 14, 15, "pending"],
    // On leave now: the directory shows Tara "On Leave".
    ["e-tara", "lt-annual", -2, 2, "approved", "Holiday"],
    ["e-sam", "lt-sick", -20, -19, "approved", "Flu"],
    ["e-sam", "lt-casual", -40, -40, "rejected", "Errand"],
    ["e-sam", "lt-annual", -30, -28, "cancelled", "Trip moved"],
    ["e-sam", "lt-casual", 30, 30, "pending", "Personal errand"],
    ["e-arjun", "lt-annual", 10, 12, "manager_approved", "Wedding"],
    ["e-sofia", "lt-annual", 20, 24, "approved", "Vacation"],
    ["e-kenji", "lt-casual", 5, 5, "rejected", "Moving house"],
    ["e-zara", "lt-sick", -8, -8, "cancelled"],
    ["e-noah", "lt-annual", 0, 1, "approved", "Long weekend"],
    ["e-liam", "lt-sick", 3, 3, "pending", "Doctor's appointment"],
    ["e-emma", "lt-wfh", -15, -15, "approved", "Boiler repair"],
    ["e-ines", "lt-annual", -25, -22, "approved", "Trip"],
  ];
  const leaveRequests: LeaveRequest[] = R.filter(([id]) => byId.has(id)).map(([employeeId, leaveTypeId, a, b, status, reason], i) => ({
    id: i < 3 ? `lr${i + 1}` : `lr-${employeeId.slice(2)}-${i}`,
    organisationId: O,
    employeeId,
    employeeName: fullName(byId.get(employeeId)!),
    leaveTypeId,
    startDate: day(a),
    endDate: day(b),
    days: b - a + 1,
    reason: reason ?? null,
    status,
    reviewNote: status === "rejected" ? "Team is short that week" : null,
    createdAt: orgInstant(ctx, O, `${day(Math.min(a, 0) - 3)}T10:00:00`)!.toISOString(),
  }));
  const onLeave = (employeeId: string, d: string) =>
    leaveRequests.some((l) => l.employeeId === employeeId && l.status === "approved" && l.startDate <= d && l.endDate >= d);

  const attendance: Attendance[] = [];
  const record = (e: Employee, d: string, status: string, inMin: number | null, outMin: number | null, breakMinutes: number): Attendance => {
    const checkInAt = inMin === null ? null : at(d, clock(inMin));
    const checkOutAt = outMin === null ? null : at(d, clock(outMin));
    return {
      id: `att-${e.id.slice(2)}-${d}`,
      employeeId: e.id,
      date: d,
      checkInAt,
      checkOutAt,
      breakStartedAt: null,
      breakMinutes,
      workMinutes: checkInAt && checkOutAt ? Math.max(0, outMin! - inMin! - breakMinutes) : null,
      status,
      presenceStatus: null,
      createdAt: checkInAt ?? at(d, "09:00"),
    };
  };
  staff.forEach((e, n) => {
    const joined = e.joiningDate?.slice(0, 10) ?? day(-HISTORY_DAYS);
    for (let back = HISTORY_DAYS; back >= 0; back--) {
      const d = day(-back);
      if (d < joined || weekend(d)) continue;
      if (back === 0 && PUNCHES_THEMSELVES.has(e.id)) continue;
      const roll = chance(e.id, d);
      if (onLeave(e.id, d)) {
        // Some days on leave are written as such, others only follow from the approved request.
        if (roll < 0.5) attendance.push(record(e, d, "on_leave", null, null, 0));
        continue;
      }
      const start = 8 * 60 + 15 + Math.floor(chance(d, e.id, "in") * 70);
      if (roll < 0.07) {
        attendance.push(record(e, d, "absent", null, null, 0));
        continue;
      }
      if (back === 0) {
        // Today: open, no one has gone home yet.
        const late = roll < 0.2;
        const inMin = late ? 9 * 60 + 35 + (n % 40) : start;
        attendance.push(record(e, d, late ? "late" : "present", inMin, null, 0));
        continue;
      }
      const lunch = 30 + Math.floor(chance("lunch", e.id, d) * 4) * 10;
      if (roll < 0.17) attendance.push(record(e, d, "late", 9 * 60 + 35 + Math.floor(chance("late", e.id, d) * 50), 19 * 60, lunch));
      else if (roll < 0.22) attendance.push(record(e, d, "wfh", start, start + 9 * 60 + 20, lunch));
      else if (roll < 0.26) attendance.push(record(e, d, "half_day", start, start + 4 * 60 + 30, 0));
      else attendance.push(record(e, d, "present", start, start + 9 * 60 + Math.floor(chance("out", e.id, d) * 90), lunch));
    }
  });

  const latest = (employeeId: string) =>
    attendance.filter((a) => a.employeeId === employeeId && a.checkInAt && a.date < today).sort((a, b) => b.date.localeCompare(a.date))[0];
  const correction = (
    id: string,
    employeeId: string,
    status: Correction["status"],
    inAt: string | null,
    outAt: string | null,
    reason: string,
  ): Correction[] => {
    const rec = latest(employeeId);
    const e = byId.get(employeeId);
    if (!rec || !e) return [];
    return [
      {
        id,
        employeeId,
        employeeName: fullName(e),
        attendanceId: rec.id,
        date: rec.date,
        requestedCheckInAt: inAt && `${rec.date}T${inAt}:00`,
        requestedCheckOutAt: outAt && `${rec.date}T${outAt}:00`,
        reason,
        status,
        reviewNote: status === "rejected" ? "The badge log shows a later time" : null,
        createdAt: rec.createdAt,
      },
    ];
  };
  const corrections = [
    ...correction("ac1", "e-member", "pending", null, "18:30", "Forgot to check out"),
    ...correction("ac2", "e-arjun", "pending", "08:50", null, "Badge reader was down"),
    ...correction("ac3", "e-kenji", "approved", "09:00", "18:00", "Client visit"),
    ...correction("ac4", "e-zara", "rejected", "08:30", null, "Came in early"),
  ];

  // Allocations, with what was used before this system so the seeded balances read as intended.
  const approvedDays = (employeeId: string, leaveTypeId: string) =>
    leaveRequests.filter((l) => l.employeeId === employeeId && l.leaveTypeId === leaveTypeId && l.status === "approved").reduce((s, l) => s + l.days, 0);
  const leaveBalances: HrData["leaveBalances"] = [];
  const allocate = (employeeId: string, leaveTypeId: string, entitled: number, used: number) =>
    leaveBalances.push({ employeeId, leaveTypeId, entitled, openingUsed: Math.max(0, used - approvedDays(employeeId, leaveTypeId)) });
  allocate("e-member", "lt-annual", 20, 6);
  allocate("e-member", "lt-sick", 10, 1);
  allocate("e-external", "lt-annual", 12, 5);
  staff
    .filter((e) => !["e-member", "e-external"].includes(e.id))
    .forEach((e, i) => {
      allocate(e.id, "lt-annual", 20, 3 + (i % 6) + approvedDays(e.id, "lt-annual"));
      allocate(e.id, "lt-sick", 10, (i % 3) + approvedDays(e.id, "lt-sick"));
      allocate(e.id, "lt-casual", 12, (i % 4) + approvedDays(e.id, "lt-casual"));
    });

  const enc = (id: string, employeeId: string, days: number, status: Encashment["status"], reason: string | null): Encashment[] =>
    byId.has(employeeId)
      ? [
          {
            id,
            organisationId: O,
            employeeId,
            employeeName: fullName(byId.get(employeeId)!),
            leaveTypeId: "lt-annual",
            days,
            reason,
            status,
            reviewNote: status === "rejected" ? "Balance is needed for the year end" : null,
            createdAt: at(day(-5), "11:00"),
          },
        ]
      : [];
  const encashments = [
    ...enc("enc-arjun", "e-arjun", 2, "pending", "Unused days from last year"),
    ...enc("enc-sofia", "e-sofia", 3, "approved", null),
    ...enc("enc-kenji", "e-kenji", 1, "paid", null),
    ...enc("enc-zara", "e-zara", 4, "rejected", "Home repairs"),
  ];

  const U = IDS.users;
  const event = (
    id: string,
    title: string,
    d: string,
    from: string,
    to: string,
    visibility: CalendarEvent["visibility"],
    createdBy: string,
  ): CalendarEvent => ({
    id,
    organisationId: O,
    title,
    description: null,
    startAt: at(d, from),
    endAt: at(d, to),
    allDay: from === "00:00",
    type: "event",
    visibility,
    createdBy,
    createdAt: created,
  });
  const calendarEvents = [
    event("ev-townhall", "Town hall", day(5), "15:00", "16:00", "organisation", U.admin),
    event("ev-review", "Quarterly review", day(-6), "00:00", "23:59", "organisation", U.hr),
    event("ev-dentist", "Dentist", day(3), "08:00", "09:00", "private", U.hr),
    event("ev-prep", "1:1 prep", day(2), "14:00", "14:30", "private", U.lineManager),
  ];

  return { attendance, corrections, leaveTypes, holidays, leaveBalances, leaveRequests, encashments, calendarEvents };
}
