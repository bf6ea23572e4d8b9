import { describe, expect, it, vi } from "vitest";
import { cellOf, expandLeave, gridCards, gridCsv, gridRows, holidaysIn, hoursText, movePeriod, periodDays, type GridRecord } from "./grid";
import {
  currentMonday,
  defaultEntryDate,
  editedMinutes,
  entryAllowed,
  entryBody,
  entryButton,
  entryProblem,
  groupWeek,
  lineMinutes,
  myCards,
  rejectWithNote,
  type EntryForm,
  type TimeEntry,
} from "./mine";

const NOW = new Date("2026-03-18T12:00:00Z");
const TODAY = "2026-03-18"; // a Wednesday

describe("the grid's cells", () => {
  const rec = (over: Partial<GridRecord> = {}): GridRecord => ({
    employeeId: "e1",
    date: "2026-03-16",
    status: "present",
    checkInAt: "2026-03-16T08:00:00Z",
    ...over,
  });
  it.each([
    ["future", "2026-03-19", undefined, null, undefined, undefined, "–", "future"],
    ["absent", "2026-03-16", rec({ status: "absent" }), null, undefined, undefined, "A", "absent"],
    ["leave status", "2026-03-16", rec({ status: "leave" }), null, undefined, undefined, "L", "leave"],
    ["on_leave status", "2026-03-16", rec({ status: "on_leave", checkInAt: null }), null, "Annual", undefined, "L", "leave"],
    ["wfh with hours", "2026-03-16", rec({ status: "wfh" }), 450, undefined, undefined, "7.5h", "wfh"],
    ["remote without", "2026-03-16", rec({ status: "remote" }), null, undefined, undefined, "WFH", "wfh"],
    ["half day", "2026-03-16", rec({ status: "half_day" }), null, undefined, undefined, "HD", "half"],
    ["punched in", "2026-03-18", rec({ date: TODAY }), 0, undefined, undefined, "In", "work"],
    ["no minutes, no check-in", "2026-03-16", rec({ checkInAt: null }), null, undefined, undefined, "–", "none"],
    ["500 minutes", "2026-03-16", rec(), 500, undefined, undefined, "8.3h", "work"],
    ["540 minutes", "2026-03-16", rec(), 540, undefined, undefined, "9h", "overtime"],
    ["479 minutes", "2026-03-16", rec(), 479, undefined, undefined, "8h", "half"],
    ["leave without record", "2026-03-16", undefined, null, "Sick", "Founders' Day", "L", "leave"],
    ["holiday", "2026-03-16", undefined, null, undefined, "Founders' Day", "H", "holiday"],
    ["weekend", "2026-03-15", undefined, null, undefined, undefined, "–", "off"],
    ["weekday, nothing", "2026-03-17", undefined, null, undefined, undefined, "·", "blank"],
  ] as const)("%s", (_, day, record, minutes, leave, holiday, text, kind) => {
    const c = cellOf(day, TODAY, record, minutes, leave, holiday);
    expect([c.text, c.kind]).toEqual([text, kind]);
  });

  it("titles of leave, holidays and the blank day", () => {
    expect(cellOf("2026-03-16", TODAY, undefined, null, "Sick", undefined).title).toBe("Sick");
    expect(cellOf("2026-03-16", TODAY, undefined, null, undefined, "Founders' Day").title).toBe("Founders' Day");
    expect(cellOf("2026-03-17", TODAY, undefined, null, undefined, undefined).title).toBe("Not logged");
  });

  it.each([
    [500, "8.3h"],
    [540, "9h"],
    [0, "0h"],
    [90, "1.5h"],
  ])("hours of %i: %s", (m, t) => expect(hoursText(m)).toBe(t));

  it("leave is expanded day by day, at most 400 days a request, approved only", () => {
    const map = expandLeave([
      { employeeId: "e1", leaveTypeName: null, startDate: "2026-01-01", endDate: "2029-01-01", status: "approved" },
      { employeeId: "e2", leaveTypeName: "Sick", startDate: "2026-03-02", endDate: "2026-03-03", status: "pending" },
    ]);
    expect(map.size).toBe(400);
    expect(map.get("e1|2026-01-01")).toBe("Leave");
    expect(map.has("e1|2027-02-05")).toBe(false); // the 401st day
  });

  it("periods: a month, a week and their moves", () => {
    expect(periodDays("month", "2026-02-14").days).toHaveLength(28);
    expect(periodDays("month", "2026-02-14").label).toBe("February 2026");
    expect(periodDays("week", "2026-03-18")).toEqual({ days: expect.arrayContaining(["2026-03-16", "2026-03-22"]), label: "2026-03-16 – 2026-03-22" });
    expect([movePeriod("month", "2026-01-31", -1), movePeriod("month", "2026-12-05", 1), movePeriod("week", "2026-03-18", -1)]).toEqual([
      "2025-12-01",
      "2027-01-01",
      "2026-03-11",
    ]);
  });

  it("cards count overtime beyond 8 h a day (20 and 60 minutes) and the export keeps whole minutes", () => {
    const days = periodDays("week", TODAY).days;
    const rows = gridRows({
      employees: [
        { id: "e1", firstName: "Ada", lastName: "L", department: { name: "Ops" } },
        { id: "e2", firstName: "Bo" },
      ],
      records: [
        { employeeId: "e1", date: "2026-03-16", workMinutes: 500, status: "present", checkInAt: "x" },
        { employeeId: "e1", date: "2026-03-17", workedMinutes: 540, status: "present", checkInAt: "x" },
        { employeeId: "e2", date: TODAY, checkInAt: "2026-03-18T10:30:00Z", status: "present" },
      ],
      leave: [{ employeeId: "e2", startDate: "2026-03-19", endDate: "2026-03-25", status: "approved" }],
      holidays: [],
      days,
      today: TODAY,
      now: NOW,
    });
    expect(rows[1]!.total).toBe(90); // today's open record counts the minutes since check-in
    const c = gridCards(rows, days, [{ employeeId: "e2", startDate: "2026-03-19", endDate: "2026-03-25", status: "approved" }], 3);
    expect([c.totalHours, c.overtimeMinutes, c.active, c.of, c.leaveDays, c.pending]).toEqual([19, 80, 2, 2, 4, 3]);
    expect(gridCsv(rows, days).rows[0]).toEqual(["Ada L", "Ops", 500, 540, 0, 0, 0, 0, 0, 1040]);
  });
});

describe("holidays in a period", () => {
  const days = periodDays("week", "2026-12-30").days; // Mon 28 Dec 2026 – Sun 3 Jan 2027
  it.each([
    ["a recurring day in the period's first year", { name: "Boxing Day", date: "2020-12-28", isRecurring: true }, "2026-12-28"],
    ["a recurring day in the period's second year", { name: "New Year's Day", date: "2020-01-01", isRecurring: true }, "2027-01-01"],
    ["a one-off day on its own date", { name: "Offsite", date: "2026-12-30" }, "2026-12-30"],
  ])("%s", (_, h, want) => {
    expect([...holidaysIn([h], days)]).toEqual([[want, h.name]]);
  });
  it("leaves out a one-off day of another year", () => {
    expect(holidaysIn([{ name: "Old", date: "2025-12-30", isRecurring: false }], days).size).toBe(0);
  });
});

describe("My Timesheet", () => {
  const access = (grants: Array<[string, string]>, pending?: [string, string]) => ({
    grants: grants.map(([fromDate, toDate]) => ({ fromDate, toDate })),
    requests: pending ? [{ status: "pending", fromDate: pending[0], toDate: pending[1] }] : [],
  });

  it("the default week starts on the organisation's Monday: 01:00 Monday in Asia/Kolkata is still Monday", () => {
    // The machine runs in UTC, where it is still Sunday 19:30.
    const at = new Date("2026-03-15T19:30:00Z");
    expect(currentMonday(at, "Asia/Kolkata")).toBe("2026-03-16");
    expect(currentMonday(at, "UTC")).toBe("2026-03-09");
  });

  it.each([
    ["manager", true, false, access([]), false, true, "add"],
    ["failed access query", false, true, undefined, false, true, "add"],
    ["granted day in the week", false, false, access([["2026-03-20", "2026-03-30"]]), false, true, "add"],
    ["no granted day", false, false, access([["2026-03-01", "2026-03-15"]]), false, false, "request"],
    ["pending request", false, false, access([], ["2026-03-16", "2026-03-22"]), false, false, "requested"],
    ["still loading", false, false, undefined, true, false, "loading"],
  ] as const)("%s", (_, manager, failed, acc, loading, allowed, kind) => {
    expect(entryAllowed(manager, failed, acc, "2026-03-16")).toBe(allowed);
    const b = entryButton(manager, loading, allowed, acc);
    expect(b.kind).toBe(kind);
    if (b.kind === "requested") expect(b.tooltip).toBe("Requested 2026-03-16 – 2026-03-22 — awaiting HR approval");
  });

  const entry = (id: string, date: string, minutes: number, over: Partial<TimeEntry> = {}): TimeEntry => ({ id, date, minutes, ...over });

  it("cards: trend against last week, billable share, days logged against weekdays so far", () => {
    const week = [entry("1", "2026-03-16", 120, { billable: true }), entry("2", "2026-03-17", 60), entry("3", "2026-03-18", 60)];
    const c = myCards(week, [entry("x", "2026-03-10", 120)], "2026-03-16", TODAY);
    expect([c.trend?.text, c.billableShare, c.nonBillableShare, c.logged, c.weekdays, c.onTrack]).toEqual(["↑ 100%", 50, 50, 3, 3, true]);
    expect(myCards(week.slice(0, 2), [], "2026-03-16", TODAY)).toMatchObject({ trend: null, logged: 2, weekdays: 3, onTrack: false });
    // A week ahead: no weekday has passed, shown as 1, and nothing logged is on track.
    expect(myCards([], [], "2026-03-23", TODAY)).toMatchObject({ weekdays: 1, onTrack: true, billableShare: 0 });
  });

  it("the grid groups by project (code from the id, INT for ad-hoc), rows by task or label", () => {
    const g = groupWeek(
      [
        entry("1", "2026-03-16", 60, { projectId: "p-0000abcdef", project: { name: "Apollo" }, taskId: "t1", task: { title: "Build" } }),
        entry("2", "2026-03-16", 30, { projectId: "p-0000abcdef", project: { name: "Apollo" }, taskId: "t1", task: { title: "Build" } }),
        entry("3", "2026-03-17", 45, { label: null }),
        entry("4", "2026-03-18", 15, { projectId: "p-2", project: { name: "Beacon" }, label: "Copy" }),
      ],
      "2026-03-16",
    );
    expect(g.groups.map((x) => [x.name, x.code, x.total, x.rows.map((r) => r.name)])).toEqual([
      ["Apollo", "ABCDEF", 90, ["Build"]],
      ["Beacon", "P-2", 15, ["Copy"]],
      ["Internal / Ad-hoc", "INT", 45, ["General"]],
    ]);
    expect(g.daily.slice(0, 3)).toEqual([90, 45, 15]);
    expect(new Set(g.groups.map((x) => x.colour)).size).toBe(3);
  });

  const form = (over: Partial<EntryForm> = {}): EntryForm => ({
    projectId: "",
    taskId: "",
    label: "Meeting",
    date: TODAY,
    hours: "1",
    minutes: "0",
    billable: true,
    description: "",
    ...over,
  });
  it.each([
    ["24 h 30 m", form({ hours: "24", minutes: "30" }), null, "Enter between 1 minute and 24 hours."],
    ["no minutes", form({ hours: "0" }), null, "Enter between 1 minute and 24 hours."],
    ["no label", form({ label: " " }), null, "Enter a label."],
    ["future", form({ date: "2026-03-19" }), null, "Time can't be logged for a future date."],
    [
      "outside the ranges",
      form({ date: "2026-03-16" }),
      [
        { fromDate: "2026-03-17", toDate: "2026-03-18" },
        { fromDate: "2026-03-01", toDate: "2026-03-02" },
      ],
      "HR approved time entry for 2026-03-17 – 2026-03-18, 2026-03-01 – 2026-03-02 only.",
    ],
    ["inside", form({ date: "2026-03-17" }), [{ fromDate: "2026-03-17", toDate: "2026-03-18" }], null],
    ["24 hours", form({ hours: "24" }), null, null],
  ] as const)("entry check: %s", (_, f, grants, problem) => expect(entryProblem(f, TODAY, grants)).toBe(problem));

  it("the entry's body and the default date", () => {
    expect(entryBody(form({ projectId: "p", taskId: "t", label: "x", description: " Notes " }))).toEqual({
      projectId: "p",
      taskId: "t",
      description: "Notes",
      date: TODAY,
      minutes: 60,
      billable: true,
    });
    expect(entryBody(form({ hours: "1", minutes: "30" }))).toEqual({ label: "Meeting", date: TODAY, minutes: 90, billable: true });
    expect(defaultEntryDate(TODAY, "2026-03-16", [{ fromDate: "2026-03-17", toDate: "2026-03-17" }])).toBe("2026-03-17");
    expect(defaultEntryDate(TODAY, "2026-03-16", null)).toBe(TODAY);
  });

  it.each([
    ["0.5", 30],
    ["24", 1440],
    ["24.5", null],
    ["0", null],
    ["x", null],
  ] as const)("cell editor hours %s → %s minutes", (h, m) => expect(editedMinutes(h)).toBe(m));
});

describe("weekly timesheets", () => {
  it.each([
    ["1.5", 90],
    ["0.25", 15],
    ["2.5", 150],
    ["0.2", null],
    ["", null],
  ] as const)("line hours %s → %s", (h, m) => expect(lineMinutes(h)).toBe(m));

  it("reject: a dismissed note sends nothing; an empty note rejects without one", async () => {
    const send = vi.fn(async () => undefined);
    expect(await rejectWithNote(async () => null, send)).toBe(false);
    expect(send).not.toHaveBeenCalled();
    await rejectWithNote(async () => "  ", send);
    await rejectWithNote(async () => " Split it ", send);
    expect(send.mock.calls).toEqual([[undefined], ["Split it"]]);
  });
});
