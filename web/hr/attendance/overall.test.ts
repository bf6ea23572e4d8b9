import { describe, expect, it } from "vitest";
import type { Employee } from "../kit/types";
import {
  counted,
  dayStatus,
  lateAfter,
  departmentRates,
  employeeRows,
  exportText,
  periodDays,
  periodRange,
  picture,
  share,
  trendLabels,
  workingText,
} from "./overall";
import type { AttendanceRecord } from "./rules";

const K = "Asia/Kolkata";
const emp = (id: string, department: string | null, more: Partial<Employee> = {}): Employee => ({
  id,
  firstName: id,
  lastName: "X",
  department: department ? { name: department } : null,
  status: "active",
  ...more,
});
// 04:00 UTC is 09:30 in Kolkata.
const at = (hhmm: string) => new Date(Date.parse(`2026-03-10T${hhmm}:00+05:30`)).toISOString();
const rec = (employeeId: string, date: string, more: Partial<AttendanceRecord> = {}): AttendanceRecord => ({
  id: `${employeeId}${date}`,
  employeeId,
  date,
  ...more,
});

describe("period", () => {
  it.each([
    ["today", undefined, { from: "2026-04-01", to: "2026-04-01" }],
    ["week", undefined, { from: "2026-03-30", to: "2026-04-01" }],
    ["month", undefined, { from: "2026-04-01", to: "2026-04-01" }],
    ["custom", { from: "2026-03-10", to: "2026-03-01" }, { from: "2026-03-10", to: "2026-03-10" }],
  ] as const)("%s", (kind, custom, want) => expect(periodRange(kind, "2026-04-01", custom)).toEqual(want));
  it("days stop at today and at 62", () => {
    expect(periodDays({ from: "2026-03-30", to: "2026-04-30" }, "2026-04-01")).toEqual(["2026-03-30", "2026-03-31", "2026-04-01"]);
    expect(periodDays({ from: "2026-01-01", to: "2026-12-31" }, "2026-12-31")).toHaveLength(62);
  });
});

describe("status of a day", () => {
  it.each([
    ["09:30 is present", rec("a", "2026-03-10", { status: "present", checkInAt: at("09:30") }), false, "Present"],
    ["09:31 is late", rec("a", "2026-03-10", { status: "present", checkInAt: at("09:31") }), false, "Late"],
    ["the service's late", rec("a", "2026-03-10", { status: "late", checkInAt: at("09:00") }), false, "Late"],
    ["absent", rec("a", "2026-03-10", { status: "absent" }), false, "Absent"],
    ["leave", rec("a", "2026-03-10", { status: "leave" }), false, "On Leave"],
    ["no record, approved leave", undefined, true, "On Leave"],
    ["no record", undefined, false, "Absent"],
  ])("%s", (_, r, onLeave, want) => expect(dayStatus(r, onLeave, lateAfter("2026-03-10", K))).toBe(want));

  it("an approved leave covering the day makes On Leave; a pending one does not", () => {
    const p = picture(
      [emp("a", "Eng"), emp("b", "Eng")],
      [],
      [
        { employeeId: "a", startDate: "2026-03-09", endDate: "2026-03-11", status: "approved" },
        { employeeId: "b", startDate: "2026-03-09", endDate: "2026-03-11", status: "pending" },
      ],
      ["2026-03-10"],
      K,
    );
    expect([p.statuses.get("a"), p.statuses.get("b")]).toEqual([["On Leave"], ["Absent"]]);
  });
});

describe("figures", () => {
  const employees = [emp("a", "Eng"), emp("b", "Eng"), emp("c", null), emp("d", "Ops", { status: "terminated" })];
  const days = ["2026-03-09", "2026-03-10"];
  const records = [
    rec("a", "2026-03-09", { status: "present", checkInAt: at("09:00") }),
    rec("a", "2026-03-10", { status: "late", checkInAt: at("10:00") }),
    rec("b", "2026-03-10", { status: "present", checkInAt: at("09:00"), workedMinutes: 125 }),
    rec("c", "2026-03-10", { status: "absent" }),
  ];
  const p = picture(counted(employees), records, [], days, K);
  it("department rates: present or late employee-days over employees × days, largest first", () =>
    expect(departmentRates(counted(employees), p)).toEqual([
      { name: "Eng", employees: 2, percent: 75 },
      { name: "Unassigned", employees: 1, percent: 0 },
    ]));
  it.each([
    [1, 3, "33.3%"],
    [0, 0, "—"],
  ])("share %d of %d", (n, t, want) => expect(share(n, t)).toBe(want));
  it("trend labels every ceil(days / 6)-th day and the last", () => {
    const d = Array.from({ length: 14 }, (_, i) => `2026-03-${String(i + 1).padStart(2, "0")}`);
    expect(trendLabels(d, (x) => x.slice(8)).filter(Boolean)).toEqual(["01", "04", "07", "10", "13", "14"]);
  });
  it("the table filters by status and search; working hours from the record", () => {
    const rows = employeeRows(counted(employees), p, { search: "", department: "", location: "", status: "Late" });
    expect(rows.map((r) => r.name)).toEqual(["a X"]);
    const b = employeeRows(counted(employees), p, { search: "b x", department: "", location: "", status: "" });
    expect(workingText(b[0]!.record, new Date())).toBe("2h 5m");
  });
  it("the export quotes every field and doubles inner quotes", () => {
    const rows = employeeRows([emp("a", 'R&D "Lab"')], p, { search: "", department: "", location: "", status: "" });
    // Still in since 10:00: the hours count up to now.
    expect(exportText(rows, new Date(at("11:00")), () => "").split("\n")[1]).toBe('"a X","","R&D ""Lab""","","Late","","","1h 0m"');
  });
});
