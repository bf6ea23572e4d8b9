import { describe, expect, it } from "vitest";
import { dayKey, formatDate, formatDateTime, formatTime } from "./dates";

// 04:57 UTC on 17 December: 05:57 in Berlin, still the 16th at 23:57 in New York.
const AT = "2026-12-17T04:57:00.000Z";

describe("one format per kind, in the given zone", () => {
  it.each([
    ["Europe/Berlin", "Dec 17, 2026", "Dec 17, 2026, 5:57 AM", "5:57 AM", "2026-12-17"],
    ["UTC", "Dec 17, 2026", "Dec 17, 2026, 4:57 AM", "4:57 AM", "2026-12-17"],
    ["America/New_York", "Dec 16, 2026", "Dec 16, 2026, 11:57 PM", "11:57 PM", "2026-12-16"],
  ])("%s", (zone, date, dateTime, time, day) => {
    expect([formatDate(AT, zone), formatDateTime(AT, zone), formatTime(AT, zone), dayKey(AT, zone)]).toEqual([date, dateTime, time, day]);
  });

  it.each([null, undefined, "", "not a date"])("%j gives an empty text", (v) => {
    expect([formatDate(v, "UTC"), formatDateTime(v, "UTC"), formatTime(v, "UTC"), dayKey(v, "UTC")]).toEqual(["", "", "", ""]);
  });

  it.each(["Pacific/Kiritimati", "America/Los_Angeles"])("a bare calendar day stays that day in %s", (zone) => {
    expect(formatDate("2026-11-27", zone)).toBe("Nov 27, 2026");
  });

  it("takes Date objects and epoch milliseconds alike", () => {
    expect(formatDate(new Date(AT), "UTC")).toBe(formatDate(Date.parse(AT), "UTC"));
  });
});
