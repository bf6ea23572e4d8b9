// Run also with TZ=Asia/Kolkata and TZ=America/Los_Angeles: no answer may depend on the time zone.
import { afterEach, describe, expect, it, vi } from "vitest";
import { calc } from "./fixture";

const cells = { A1: "45352", A2: "45356", H1: "2024-03-05", H2: "March 6, 2024" };

describe("dates in UTC", () => {
  it.each([
    ['=DATEVALUE("2024-03-01")', 45352],
    ['=DATEVALUE("2024/03/01")', 45352],
    ['=DATEVALUE("March 1, 2024")', 45352],
    ['=DATEVALUE("1 Mar 2024")', 45352],
    ['=DATEVALUE("2024-03-01T23:30:00")', 45352],
    ['=DATEVALUE("2024-03-01T23:30:00Z")', 45352],
    ['=DATEVALUE("not a date")', "#VALUE!"],
    ["=DATE(2024,3,1)", 45352],
    ["=DATE(2024,14,1)", 45689], // months overflow into the next year
    ["=DATE(2024,3,0)", 45351],
    ["=YEAR(45352)", 2024],
    ["=MONTH(45352.99)", 3],
    ["=DAY(45352)", 1],
    ["=DAY(0)", 30],
    ["=NETWORKDAYS(A1,A2)", 3], // Fri 1 → Tue 5 March
    ["=NETWORKDAYS(A2,A1)", 3],
    ['=NETWORKDAYS(A1,A2,"2024-03-04")', 2],
    ["=NETWORKDAYS(A1,A2,H1)", 2],
    ["=NETWORKDAYS(A1,A2+1,H2)", 3],
    ["=WORKDAY(A1,1)", 45355], // Friday → Monday
    ["=WORKDAY(A1,-1)", 45351],
    ["=WORKDAY(A1,2,H1:H2)", 45358], // Monday, then both holidays skipped
    ["=WORKDAY(A1,0)", 45352],
  ])("%s → %s", (f, want) => {
    expect(calc(f, cells)).toBe(want);
  });

  afterEach(() => vi.useRealTimers());

  it("TODAY and NOW follow the UTC clock", () => {
    vi.useFakeTimers();
    vi.setSystemTime(new Date(Date.UTC(2024, 2, 1, 22, 30)));
    expect(calc("=TODAY()")).toBe(45352);
    expect(calc("=NOW()") as number).toBeCloseTo(45352 + 22.5 / 24, 9);
  });
});
