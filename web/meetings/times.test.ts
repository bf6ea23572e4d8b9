import { describe, expect, it } from "vitest";
import {
  accentIndex,
  calendarEntries,
  countdown,
  dayHeading,
  meetingEnd,
  meetingStart,
  nextSevenDays,
  pastGroups,
  roundToQuarter,
  wallClock,
  fromWallClock,
  startTooEarly,
  upcomingGroups,
} from "./times";
import type { Meeting } from "./types";

const T = Date.parse("2026-03-10T12:00:00Z");
const iso = (offsetMin: number) => new Date(T + offsetMin * 60_000).toISOString();
const mk = (p: Partial<Meeting>): Meeting => ({
  id: "m",
  title: "M",
  type: "meeting",
  status: "scheduled",
  scheduledAt: null,
  startedAt: null,
  endedAt: null,
  createdAt: iso(-600),
  durationMinutes: null,
  recurrence: null,
  joinCode: null,
  createdBy: "u",
  ...p,
});

describe("meeting times", () => {
  it.each([
    ["scheduled with duration", mk({ scheduledAt: iso(60), durationMinutes: 45 }), iso(60), iso(105)],
    ["scheduled without duration is open ended", mk({ scheduledAt: iso(60) }), iso(60), null],
    ["started without duration runs 60 minutes", mk({ status: "started", startedAt: iso(-10) }), iso(-10), iso(50)],
    ["started keeps its schedule as start", mk({ status: "started", scheduledAt: iso(-15), startedAt: iso(-10), durationMinutes: 30 }), iso(-15), iso(20)],
    ["ended", mk({ status: "ended", startedAt: iso(-90), endedAt: iso(-30) }), iso(-90), iso(-30)],
    ["instant, only created", mk({}), iso(-600), null],
  ])("%s", (_n, m, start, end) => {
    expect(meetingStart(m)).toBe(Date.parse(start));
    expect(meetingEnd(m)).toBe(end === null ? null : Date.parse(end));
  });

  it("groups upcoming by day ascending with live meetings first under today, and past newest first", () => {
    const list = [
      mk({ id: "tomorrow", scheduledAt: iso(24 * 60) }),
      mk({ id: "later", scheduledAt: iso(120) }),
      mk({ id: "soon", scheduledAt: iso(30) }),
      mk({ id: "live", status: "started", startedAt: iso(-5) }),
      mk({ id: "old", status: "ended", endedAt: iso(-3 * 24 * 60) }),
      mk({ id: "recent", status: "ended", startedAt: iso(-60), endedAt: null }),
    ];
    expect(upcomingGroups(list, T, "UTC").map((g) => [g.day, g.meetings.map((m) => m.id)])).toEqual([
      ["2026-03-10", ["live", "soon", "later"]],
      ["2026-03-11", ["tomorrow"]],
    ]);
    expect(upcomingGroups(list, T, "UTC", "2026-03-11").map((g) => g.meetings.map((m) => m.id))).toEqual([["tomorrow"]]);
    expect(pastGroups(list, "UTC").map((g) => g.meetings.map((m) => m.id))).toEqual([["recent"], ["old"]]);
  });

  it("groups by the organisation's zone, not UTC", () => {
    const late = mk({ id: "late", scheduledAt: "2026-03-10T23:30:00Z" });
    expect(upcomingGroups([late], T, "Asia/Tokyo")[0]!.day).toBe("2026-03-11");
    expect(upcomingGroups([late], T, "America/New_York")[0]!.day).toBe("2026-03-10");
  });

  it.each([
    ["2026-03-10", "Today", "Tuesday, March 10, 2026"],
    ["2026-03-11", "Tomorrow", "Wednesday, March 11, 2026"],
    ["2026-03-09", "Yesterday", "Monday, March 9, 2026"],
    ["2026-03-20", "Fri, Mar 20", null],
  ])("day heading %s", (day, label, long) => {
    expect(dayHeading(day, T, "UTC")).toEqual({ label, long });
  });

  it.each([
    [25, "In 25 min"],
    [59, "In 59 min"],
    [60, "In 1h"],
    [125, "In 2h 5m"],
    [24 * 60, "In 24h"],
    [24 * 60 + 1, null],
    [0, null],
    [-5, null],
  ])("countdown %i minutes ahead → %s", (min, text) => {
    expect(countdown(T + min * 60_000, T)).toBe(text);
  });

  it.each([
    ["", 0],
    ["a", 97 % 6],
    ["ab", (97 * 31 + 98) % 6],
    // Long ids overflow 32 bits: the hash wraps and its absolute value is used.
    ["m-standup-with-a-long-identifier", null],
  ])("accent of %j", (id, want) => {
    const got = accentIndex(id);
    expect(got).toBeGreaterThanOrEqual(0);
    expect(got).toBeLessThan(6);
    if (want !== null) expect(got).toBe(want);
    let h = 0;
    for (const c of id) h = (h * 31 + c.charCodeAt(0)) | 0;
    expect(got).toBe(Math.abs(h) % 6);
  });

  it("next seven days keeps overdue meetings, drops later ones, shows six", () => {
    const list = [
      mk({ id: "overdue", scheduledAt: iso(-90) }),
      mk({ id: "far", scheduledAt: iso(8 * 24 * 60) }),
      ...Array.from({ length: 7 }, (_, i) => mk({ id: "n" + i, scheduledAt: iso(60 * (i + 1)) })),
    ];
    expect(nextSevenDays(list, T).map((m) => m.id)).toEqual(["overdue", "n0", "n1", "n2", "n3", "n4"]);
  });

  it("counts a meeting once when a calendar event stands for it", () => {
    const m1 = mk({ id: "m1", title: "Standup", scheduledAt: iso(60) });
    const m2 = mk({ id: "m2", title: "Review", scheduledAt: iso(90) });
    const days = calendarEntries(
      [
        { id: "e1", title: "Standup", startsAt: iso(60), sourceId: "m1" },
        { id: "e2", title: "Lunch", startsAt: iso(30) },
      ],
      [m1, m2],
      "UTC",
    );
    expect(days.get("2026-03-10")!.map((e) => e.title)).toEqual(["Lunch", "Standup", "Review"]);
  });

  it("rounds to the nearest quarter hour and refuses starts over 60 s past", () => {
    expect(new Date(roundToQuarter(Date.parse("2026-03-10T12:07:29Z"))).toISOString()).toBe("2026-03-10T12:00:00.000Z");
    expect(new Date(roundToQuarter(Date.parse("2026-03-10T12:07:31Z"))).toISOString()).toBe("2026-03-10T12:15:00.000Z");
    expect([startTooEarly(T - 60_000, T), startTooEarly(T - 61_000, T)]).toEqual([false, true]);
  });

  it("shows and reads the date-time field on the organisation's clock, across a clock change", () => {
    const cases: Array<[string, string | null, string]> = [
      ["2026-12-17T10:45:00.000Z", "Europe/Berlin", "2026-12-17T11:45"],
      ["2026-12-17T10:45:00.000Z", "America/New_York", "2026-12-17T05:45"],
      ["2026-12-17T10:45:00.000Z", "Asia/Kathmandu", "2026-12-17T16:30"],
      ["2026-12-17T23:30:00.000Z", "Asia/Tokyo", "2026-12-18T08:30"],
      ["2026-03-29T01:00:00.000Z", "Europe/Berlin", "2026-03-29T03:00"],
      ["2026-10-25T02:30:00.000Z", "Europe/Berlin", "2026-10-25T03:30"],
    ];
    for (const [iso, zone, field] of cases) {
      expect(wallClock(Date.parse(iso), zone)).toBe(field);
      expect(new Date(fromWallClock(field, zone)).toISOString()).toBe(iso);
    }
    // 02:30 does not exist in Berlin on the spring change: it lands after the gap.
    expect(new Date(fromWallClock("2026-03-29T02:30", "Europe/Berlin")).toISOString()).toBe("2026-03-29T01:30:00.000Z");
    expect(fromWallClock("17/12/2026 10:45", "UTC")).toBeNaN();
  });
});
