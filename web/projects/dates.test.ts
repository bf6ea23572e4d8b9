// DST cases need a zone that has them; Node honours TZ changes at run time.
process.env.TZ = "Europe/Berlin";
import { describe, expect, it } from "vitest";
import { addDays, dateField, dayDiff, isoWeek, localDay, startOfWeek, toDateText } from "./dates";

describe("localDay", () => {
  it.each([
    ["2026-03-29", "2026-03-29"],
    ["2026-03-29T23:30:00Z", "2026-03-30"], // 01:30 local next day
    ["2026-03-29T12:00:00+02:00", "2026-03-29"],
  ])("%s is the local day %s", (text, day) => {
    expect(toDateText(localDay(text)!)).toBe(day);
  });
  it.each([[""], [null], ["garbage"], ["xT"]])("%s is no day", (t) => expect(localDay(t as string)).toBeNull());
});

it.each([
  ["2026-03-28", "2026-03-30", 2], // spring forward: 47 h
  ["2026-10-24", "2026-10-26", 2], // fall back: 49 h
  ["2026-03-29", "2026-03-29", 0],
  ["2026-12-31", "2027-01-01", 1],
])("days from %s to %s = %d", (a, b, n) => {
  expect(dayDiff(localDay(a)!, localDay(b)!)).toBe(n);
});

it("adds calendar days across DST", () => {
  expect(toDateText(addDays(localDay("2026-03-28")!, 2))).toBe("2026-03-30");
});

it.each([
  ["2020-12-31", 53],
  ["2021-01-01", 53],
  ["2021-01-03", 53],
  ["2021-01-04", 1],
  ["2024-12-30", 1],
  ["2025-12-29", 1],
  ["2026-01-01", 1],
  ["2026-12-31", 53],
  ["2027-01-03", 53],
  ["2027-01-04", 1],
  ["2026-06-15", 25],
])("ISO week of %s is %d", (d, w) => expect(isoWeek(localDay(d)!)).toBe(w));

it.each([
  ["2026-12-14", "2026-12-14"], // Monday
  ["2026-12-20", "2026-12-14"], // Sunday
  ["2027-01-01", "2026-12-28"],
])("week of %s starts %s", (d, m) => expect(toDateText(startOfWeek(localDay(d)!))).toBe(m));

it.each([
  ["2026-05-01T10:00:00Z", "2026-05-01"],
  ["", null],
  [null, null],
])("date field %s → %s", (v, out) => expect(dateField(v)).toBe(out));
