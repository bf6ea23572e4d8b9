import { describe, expect, it } from "vitest";
import { addDays, calendarParts, dayStart, daysBetween, monthGrid, quarterBounds, shiftDays, weekStart, withinLastDays } from "./timezone";

describe("calendar days in a zone", () => {
  it.each([
    // Berlin moves its clocks on 29 March 2026: the day has 23 hours but still counts as one.
    ["2026-03-28", 2, "2026-03-30"],
    ["2026-03-01", -1, "2026-02-28"],
    ["2024-02-28", 1, "2024-02-29"],
    ["2026-12-31", 1, "2027-01-01"],
  ])("%s plus %i days is %s", (day, n, want) => expect(addDays(day, n)).toBe(want));

  it("counts whole days across the change", () => expect(daysBetween("2026-03-25", "2026-04-01")).toBe(7));

  it.each([
    ["Europe/Berlin", "2026-03-29", "2026-03-28T23:00:00.000Z"],
    ["Europe/Berlin", "2026-03-30", "2026-03-29T22:00:00.000Z"],
    ["Asia/Kolkata", "2026-06-01", "2026-05-31T18:30:00.000Z"],
  ])("a day in %s begins at its midnight (%s)", (zone, day, want) => expect(dayStart(day, zone).toISOString()).toBe(want));

  it("keeps the wall-clock time when days are added over a change", () => {
    const at = new Date("2026-03-28T08:30:00Z"); // 09:30 in Berlin
    expect(shiftDays(at, 1, "Europe/Berlin").toISOString()).toBe("2026-03-29T07:30:00.000Z");
    expect(calendarParts(shiftDays(at, 1, "Europe/Berlin"), "Europe/Berlin")).toMatchObject({ day: 29, hour: 9, minute: 30, weekday: 7 });
  });

  it("reads the parts in the zone, not in UTC", () =>
    expect(calendarParts(new Date("2026-06-30T20:00:00Z"), "Asia/Kolkata")).toMatchObject({ year: 2026, month: 7, day: 1, hour: 1, weekday: 3 }));

  it.each([
    ["2026-03-29", "2026-03-23"],
    ["2026-03-30", "2026-03-30"],
    ["2026-01-01", "2025-12-29"],
  ])("the week of %s begins on Monday %s", (day, want) => expect(weekStart(day)).toBe(want));

  it("a month grid covers the month in whole Monday-first weeks", () => {
    const g = monthGrid(2026, 3);
    expect(g[0]![0]).toBe("2026-02-23");
    expect(g.at(-1)!.at(-1)).toBe("2026-04-05");
    expect(g.every((w) => w.length === 7)).toBe(true);
  });
});

describe("quarters", () => {
  it.each([
    ["2026-02-14", 0, { first: "2026-01-01", last: "2026-03-31", quarter: 1, year: 2026 }],
    ["2026-02-14", -1, { first: "2025-10-01", last: "2025-12-31", quarter: 4, year: 2025 }],
    ["2026-11-30", 1, { first: "2027-01-01", last: "2027-03-31", quarter: 1, year: 2027 }],
    ["2024-05-01", 0, { first: "2024-04-01", last: "2024-06-30", quarter: 2, year: 2024 }],
  ])("%s offset %i", (day, offset, want) => expect(quarterBounds(day, offset)).toEqual(want));
});

describe("within the last n days", () => {
  it.each([
    // 18:40 UTC is already the next day in Kolkata: the thirty days count from there.
    ["Asia/Kolkata", "2026-06-30T18:40:00Z", "2026-06-01", 30, true],
    ["Asia/Kolkata", "2026-06-30T18:20:00Z", "2026-05-31", 30, true],
    ["Asia/Kolkata", "2026-06-30T18:40:00Z", "2026-05-31", 30, false],
    ["Asia/Kolkata", "2026-06-30T18:40:00Z", "2026-05-31T18:30:00Z", 30, true],
    // Across the March change in Berlin every day still counts once.
    ["Europe/Berlin", "2026-04-05T10:00:00Z", "2026-03-29", 7, true],
    ["Europe/Berlin", "2026-04-05T10:00:00Z", "2026-03-28T22:59:00Z", 7, false],
    ["Europe/Berlin", "2026-04-05T10:00:00Z", "2026-03-28T23:00:00Z", 7, true],
    ["Europe/Berlin", "2026-04-05T10:00:00Z", "", 7, false],
  ])("in %s at %s: %s within %i days → %s", (zone, now, value, n, want) => expect(withinLastDays(value, n, new Date(now), zone)).toBe(want));
});
