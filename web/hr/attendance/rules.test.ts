import { describe, expect, it } from "vitest";
import {
  comparison,
  correctionBody,
  daySummary,
  figureCards,
  greeting,
  periods,
  productionCell,
  productionMinutes,
  reportText,
  sumProduction,
  timeline,
  timelinePosition,
  type AttendanceRecord,
} from "./rules";
import { clockDuration, hoursDotMinutes, minutesOfDay } from "../kit/time";

const K = "Asia/Kolkata";
const rec = (date: string, more: Partial<AttendanceRecord> = {}): AttendanceRecord => ({ id: `r-${date}`, employeeId: "e", date, ...more });

describe("production minutes", () => {
  // 08:00 to 12:30 in Kolkata is 270 minutes; a finished 30-minute break and a running 15-minute one.
  const open = rec("2026-03-10", { checkInAt: "2026-03-10T02:30:00.000Z", breakMinutes: 30, breakStartedAt: "2026-03-10T06:45:00.000Z" });
  const now = new Date("2026-03-10T07:00:00.000Z");
  it.each([
    ["today's open record counts the running break", open, 225, "3.45", "03:45:00"],
    ["a closed day reads workMinutes", rec("2026-03-09", { workMinutes: 600, workedMinutes: 10 }), 600, "10.00", null],
    ["else workedMinutes", rec("2026-03-09", { workedMinutes: 545 }), 545, "9.05", null],
    ["else 0", rec("2026-03-09"), 0, "0.00", null],
  ])("%s", (_, r, minutes, dotted, live) => {
    const p = productionMinutes(r, "2026-03-10", now);
    expect(p).toBe(minutes);
    expect(hoursDotMinutes(p)).toBe(dotted);
    if (live) expect(clockDuration(p)).toBe(live);
  });
  it("an open record of another day is not live", () => expect(productionMinutes({ ...open, date: "2026-03-09" }, "2026-03-10", now)).toBe(0));
  it("a 600-minute day shows 60 Min overtime and 10.00 Hrs", () => {
    const r = rec("2026-03-09", { workMinutes: 600, checkInAt: "x", checkOutAt: "y" });
    expect(productionCell(r, "2026-03-10", now)).toBe("10.00 Hrs");
    expect(reportText([r], "2026-03-10", now).split("\n")[1]).toBe("2026-03-09,x,y,,600,60");
  });
});

describe("sums and cards", () => {
  it("weeks start on Monday, and a week can cross a month boundary", () => {
    // Wednesday 2026-04-01: this week runs from Monday 30 March.
    const p = periods("2026-04-01");
    expect(p.week).toEqual({ from: "2026-03-30", to: "2026-04-01" });
    expect(p.lastWeek).toEqual({ from: "2026-03-23", to: "2026-03-29" });
    expect(p.lastMonth).toEqual({ from: "2026-03-01", to: "2026-03-31" });
    const records = ["2026-03-29", "2026-03-30", "2026-03-31", "2026-04-01"].map((d) => rec(d, { workMinutes: 480 }));
    expect(sumProduction(records, p.week, "2026-04-01", new Date())).toBe(1440);
    expect(sumProduction(records, p.month, "2026-04-01", new Date())).toBe(480);
  });
  it.each([
    [600, 500, { percent: 20, up: true }],
    [400, 500, { percent: 20, up: false }],
    [500, 500, { percent: 0, up: true }],
    [300, 0, null],
  ])("%d against %d", (cur, prev, want) => expect(comparison(cur, prev)).toEqual(want));
  it("cards hide a comparison whose previous value is 0", () => {
    const cards = figureCards([rec("2026-04-01", { workMinutes: 545 })], "2026-04-01", new Date());
    expect(cards.map((c) => [c.label, c.value, c.target, c.caption, c.change])).toEqual([
      ["Total Hours Today", "9.05", 9, "by Yesterday", null],
      ["Total Hours Week", "9.05", 40, "by Last Week", null],
      ["Total Hours Month", "9.05", 160, "by Last Month", null],
      ["Overtime this Month", "0.05", 28, "by Last Month", null],
    ]);
  });
});

describe("the clock's texts", () => {
  it.each([
    ["2026-03-10T06:29:00Z", "Good Morning, Sam"],
    ["2026-03-10T06:30:00Z", "Good Afternoon, Sam"],
    ["2026-03-10T12:30:00Z", "Good Evening, Sam"],
  ])("at %s UTC in Kolkata", (iso, want) => {
    const hour = Math.floor(minutesOfDay(new Date(iso), K) / 60);
    expect(greeting(hour, "Sam Ortiz")).toBe(want);
  });
  it("no name greets there", () => expect(greeting(9, "  ")).toBe("Good Morning, there"));

  it.each([
    [300, 0],
    [360, 0],
    [780, 0.5],
    [1200, 1],
    [1300, 1],
  ])("minute %d sits at %d on the line", (m, pos) => expect(timelinePosition(m)).toBe(pos));
  it("the worked span ends at now while open; its productive part follows the production", () => {
    const r = rec("2026-03-10", { checkInAt: "2026-03-10T00:00:00.000Z" }); // 05:30 in Kolkata: clamped to the start
    const t = timeline(r, 120, new Date("2026-03-10T03:30:00.000Z"), K)!; // 09:00
    expect(t.start).toBe(0);
    expect(t.end).toBeCloseTo(180 / 840);
    expect(t.productiveEnd).toBeCloseTo((330 + 120 - 360) / 840);
  });
  it("day summary: breaks are working less productive", () => {
    const r = rec("2026-03-10", { checkInAt: "2026-03-10T00:00:00.000Z", checkOutAt: "2026-03-10T10:00:00.000Z" });
    expect(daySummary(r, 560, new Date())).toEqual({ working: 600, productive: 560, breaks: 40, overtime: 20 });
    expect(daySummary(undefined, 0, new Date()).working).toBeNull();
  });
});

describe("report and correction", () => {
  it("the report covers every filtered record, not a page", () => {
    const records = Array.from({ length: 37 }, (_, i) => rec(`2026-01-${String((i % 28) + 1).padStart(2, "0")}`, { status: "present", workMinutes: 60 }));
    expect(reportText(records, "2026-03-10", new Date()).split("\n")).toHaveLength(38);
  });
  it("times are the record's date, T, HH:MM and :00; blanks are left out", () => {
    expect(correctionBody(rec("2026-03-09"), "08:05", "", " forgot ")).toEqual({
      attendanceId: "r-2026-03-09",
      reason: "forgot",
      requestedCheckInAt: "2026-03-09T08:05:00",
    });
  });
});
