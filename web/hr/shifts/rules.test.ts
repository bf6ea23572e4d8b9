import { describe, expect, it } from "vitest";
import {
  assignmentState,
  clock12,
  deleteManyText,
  durationText,
  filterShifts,
  shiftBody,
  shiftCards,
  shiftCsvRows,
  shiftSpan,
  spanText,
  timeline,
  toggleDay,
  weekSchedule,
  weeklyOffChoices,
  workMinutes,
  emptyShiftForm,
  type Shift,
  type ShiftAssignment,
} from "./rules";

const shift = (over: Partial<Shift> = {}): Shift => ({
  id: "s1",
  name: "General",
  code: "GEN",
  startTime: "09:00",
  endTime: "18:00",
  graceMinutes: 15,
  breakMinutes: 60,
  weeklyOff: [0, 6],
  isActive: true,
  ...over,
});

describe("span, work and timeline", () => {
  it.each([
    ["22:00", "06:00", 60, 480, 420, "10:00 PM – 06:00 AM"],
    ["09:00", "18:00", 60, 540, 480, "09:00 AM – 06:00 PM"],
    ["00:30", "12:30", 0, 720, 720, "12:30 AM – 12:30 PM"],
    ["08:00", "08:00", 30, 1440, 1410, "08:00 AM – 08:00 AM"], // an end at the start is the next day
    ["10:00", "11:00", 90, 60, 0, "10:00 AM – 11:00 AM"], // a break longer than the span
  ])("%s–%s with %i min break: span %i, work %i, %s", (startTime, endTime, breakMinutes, span, work, text) => {
    const s = shift({ startTime, endTime, breakMinutes });
    expect([shiftSpan(startTime, endTime).span, workMinutes(s), spanText(s)]).toEqual([span, work, text]);
  });

  it("centres the break on the bar and clamps it to the span", () => {
    const night = timeline(shift({ startTime: "22:00", endTime: "06:00", breakMinutes: 60 }));
    expect(night.segments.map((x) => [x.kind, x.from, x.to])).toEqual([
      ["work", 0, 210 / 480],
      ["break", 210 / 480, 270 / 480],
      ["work", 270 / 480, 1],
    ]);
    expect(night.markers.map((m) => m.at)).toEqual(["10:00 PM", "01:30 AM", "02:30 AM", "06:00 AM"]);
    expect(night.caption).toBe("7h work time (including 60m break)");
    const long = timeline(shift({ startTime: "10:00", endTime: "11:00", breakMinutes: 90 }));
    expect(long.segments.map((x) => [x.from, x.to])).toEqual([
      [0, 0],
      [0, 1],
      [1, 1],
    ]);
    expect(long.caption).toBe("0h work time (including 60m break)");
  });

  it.each([
    [0, "12:00 AM"],
    [5, "12:05 AM"],
    [719, "11:59 AM"],
    [720, "12:00 PM"],
    [1320, "10:00 PM"],
    [1440 + 360, "06:00 AM"],
  ])("clock %i → %s", (m, text) => expect(clock12(m)).toBe(text));

  it.each([
    [480, "8h"],
    [450, "7h 30m"],
    [5, "0h 5m"],
    [0, "0h"],
  ])("duration %i → %s", (m, text) => expect(durationText(m)).toBe(text));
});

describe("assignments and the schedule", () => {
  const night = shift({ id: "n", name: "Night", code: "NGT", startTime: "22:00", endTime: "06:00", weeklyOff: [5, 6] });
  const general = shift();
  const a = (id: string, s: Shift, effectiveFrom: string, effectiveTo: string | null = null): ShiftAssignment => ({
    id,
    employeeId: "e1",
    shift: s,
    effectiveFrom,
    effectiveTo,
  });

  it.each([
    ["2026-03-11", null, "Upcoming"],
    ["2026-03-10", null, "Active"],
    ["2026-01-01", "2026-03-10", "Active"],
    ["2026-01-01", "2026-03-09", "Ended"],
  ] as const)("from %s to %s on 2026-03-10 is %s", (from, to, state) =>
    expect(assignmentState({ effectiveFrom: from, effectiveTo: to }, "2026-03-10")).toBe(state),
  );

  it("two assignments, one ended: the active shift is in force; weekly offs and days without one", () => {
    // Week of Monday 2026-03-09; the night shift ended on the Tuesday, the general one began on Wednesday.
    const list = [a("old", night, "2026-01-01", "2026-03-10"), a("new", general, "2026-03-11")];
    const week = weekSchedule(list, [night, general], "2026-03-12");
    expect(week.monday).toBe("2026-03-09");
    expect(week.days.map((d) => d.text)).toEqual([
      "NGT 22:00 - 06:00",
      "NGT 22:00 - 06:00",
      "GEN 09:00 - 18:00",
      "GEN 09:00 - 18:00",
      "GEN 09:00 - 18:00",
      "Weekly Off",
      "Weekly Off",
    ]);
    expect(week.legend).toBe("NGT Night (22:00 - 06:00)");
    expect(assignmentState(list[0]!, "2026-03-12")).toBe("Ended");
    // Overlapping assignments: the latest effectiveFrom wins; before any, "—".
    const overlap = weekSchedule([a("x", general, "2026-03-01"), a("y", night, "2026-03-13")], [], "2026-03-02");
    expect(overlap.days.map((d) => d.kind)).toEqual(["shift", "shift", "shift", "shift", "shift", "off", "off"]);
    expect(weekSchedule([a("y", night, "2026-03-13")], [], "2026-03-09").days.map((d) => d.text)).toEqual([
      "—",
      "—",
      "—",
      "—",
      "Weekly Off",
      "Weekly Off",
      "NGT 22:00 - 06:00",
    ]);
  });

  it("cards: distinct assigned employees, unassigned never below 0, upcoming after today", () => {
    const list = [a("1", general, "2026-01-05"), { ...a("2", night, "2026-04-01"), employeeId: "e2" }, a("3", night, "2026-02-01")];
    const c = shiftCards([general, night], list, 1, "2026-03-10", "UTC");
    expect([c.total, c.assigned, c.unassigned, c.upcoming]).toEqual([2, 2, 0, 1]);
  });
});

describe("definitions, dialog and export", () => {
  const list = [
    shift(),
    shift({ id: "2", name: "Night", code: "NGT", weeklyOff: [6, 5], isActive: false }),
    shift({ id: "3", name: "Flex", code: null, weeklyOff: [] }),
  ];

  it("weekly-off filter entries are the distinct sets, labelled in day order", () => {
    expect(weeklyOffChoices(list)).toEqual([
      ["0,6", "Sun, Sat"],
      ["5,6", "Fri, Sat"],
      ["", "—"],
    ]);
    expect(filterShifts(list, { search: "ngt", status: "", weeklyOff: "" }).map((s) => s.id)).toEqual(["2"]);
    expect(filterShifts(list, { search: "", status: "active", weeklyOff: "0,6" }).map((s) => s.id)).toEqual(["s1"]);
  });

  it("bulk confirmation text", () => {
    expect([deleteManyText(1), deleteManyText(2)]).toEqual(["Delete 1 shift?", "Delete 2 shifts?"]);
  });

  it("the dialog's body: defaults, sorted weekly offs, unparsable numbers 0, blank code left out", () => {
    const f = { ...emptyShiftForm(), name: " Late ", code: "  ", graceMinutes: "abc", weeklyOff: toggleDay(toggleDay([0, 6], 3), 0) };
    expect(emptyShiftForm()).toMatchObject({ startTime: "09:30", endTime: "18:00", graceMinutes: "15", breakMinutes: "60", weeklyOff: [0, 6] });
    expect(shiftBody(f)).toEqual({ name: "Late", startTime: "09:30", endTime: "18:00", graceMinutes: 0, breakMinutes: 60, weeklyOff: [3, 6] });
  });

  it("export rows: times as stored, short weekly offs, status words", () => {
    expect(shiftCsvRows([list[1]!])).toEqual([["Night", "NGT", "09:00", "18:00", 60, 15, "Fri, Sat", 0, "Inactive"]]);
  });
});
