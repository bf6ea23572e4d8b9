// The machine sits in India while the organisation works in New York: every day below is New York's.
process.env.TZ = "Asia/Kolkata";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { applyOrganisationTimeZone } from "@/api/timezone";
import type { Post } from "./api";
import { calendarMatches, cellPosts, hourLabel, monthCells, moveAnchor, placement, requestRange, shortZoneLabel, weekHours } from "./calendar";

beforeAll(() => applyOrganisationTimeZone("America/New_York"));
afterAll(() => applyOrganisationTimeZone(null));
const ZONE = "America/New_York";

describe("request ranges", () => {
  it.each([
    // view, anchor, from, to
    ["week", "2026-03-11", "2026-03-08", "2026-03-17"], // Monday the 9th
    ["week", "2026-03-09", "2026-03-08", "2026-03-17"],
    ["week", "2026-03-15", "2026-03-08", "2026-03-17"], // a Sunday still belongs to the week before
    ["month", "2026-03-20", "2026-02-22", "2026-04-07"], // grid from Monday 23 Feb
    ["month", "2026-06-05", "2026-05-31", "2026-07-14"], // the 1st a Monday
    ["list", "2026-12-31", "2026-11-30", "2027-03-31"],
  ] as const)("%s around %s asks from %s to %s", (view, anchor, from, to) => {
    expect(requestRange(view, anchor)).toEqual({ from: `${from}T00:00:00.000Z`, to: `${to}T00:00:00.000Z` });
  });

  it.each([
    ["week", "2026-03-30", 1, "2026-04-06"],
    ["week", "2026-01-02", -1, "2025-12-26"],
    ["month", "2026-01-31", 1, "2026-02-01"],
    ["month", "2026-01-15", -1, "2025-12-01"],
    ["list", "2026-11-10", 1, "2027-03-01"],
    ["list", "2026-02-10", -1, "2025-10-01"],
  ] as const)("%s from %s by %i lands on %s", (view, anchor, dir, want) => {
    expect(moveAnchor(view, anchor, dir)).toBe(want);
  });

  it("a month grid has 42 days from the Monday on or before the 1st", () => {
    const cells = monthCells("2026-02-14");
    expect([cells.length, cells[0], cells[41]]).toEqual([42, "2026-01-26", "2026-03-08"]);
  });
});

describe("placement in the organisation's zone", () => {
  it.each([
    // instant, day, hour
    ["2026-03-10T10:30:00.000Z", "2026-03-10", 6], // 06:30 EDT (after the change on 8 March)
    ["2026-03-07T11:30:00.000Z", "2026-03-07", 6], // 06:30 EST before it
    ["2026-03-08T06:59:00.000Z", "2026-03-08", 1], // the last minute before the clocks jump
    ["2026-03-08T07:00:00.000Z", "2026-03-08", 3],
    ["2026-02-01T03:00:00.000Z", "2026-01-31", 22], // a month end: still January in New York, 08:30 in India
  ])("%s sits on %s at hour %i", (at, day, hour) => {
    expect(placement({ scheduledAt: at }, ZONE)).toEqual({ day, hour });
  });
  it("no time, no place", () => expect(placement({ scheduledAt: null }, ZONE)).toBeNull());
});

describe("week rows and labels", () => {
  it.each([
    [[], 8, 19],
    [[6], 6, 19],
    [[23], 8, 23],
    [[0, 12], 0, 19],
    [[10, 19], 8, 19],
  ])("posts at %j give rows %i to %i", (hours, first, last) => {
    const rows = weekHours(hours);
    expect([rows[0], rows.at(-1), rows.length]).toEqual([first, last, last - first + 1]);
  });
  it.each([
    [0, "12 AM"],
    [6, "6 AM"],
    [12, "12 PM"],
    [19, "7 PM"],
  ])("hour %i reads %s", (h, text) => expect(hourLabel(h)).toBe(text));

  it.each([
    ["Europe/London", "2026-01-15T12:00:00Z", "GMT"],
    ["Europe/London", "2026-07-15T12:00:00Z", "GMT+1"],
    ["Asia/Kolkata", "2026-07-15T12:00:00Z", "GMT+5:30"],
    ["America/New_York", "2026-03-10T12:00:00Z", "GMT-4"],
  ])("%s at %s heads the hours as %s", (zone, at, short) => {
    expect(shortZoneLabel(zone, new Date(at))).toBe(short);
  });
});

describe("month cells and local filters", () => {
  it.each([
    [2, 2, 0],
    [3, 3, 0],
    [5, 3, 2],
  ])("%i posts show %i and %i more", (n, shown, more) => {
    const r = cellPosts(Array.from({ length: n }, (_, i) => i));
    expect([r.shown.length, r.more]).toEqual([shown, more]);
  });

  const post = {
    id: "p",
    status: "scheduled",
    currentVersion: 1,
    createdAt: "",
    title: null,
    versions: [{ caption: "Spring is here" }],
    campaign: { id: "c", name: "Webinar week" },
    targets: [{ id: "t", accountId: "a", provider: "LinkedIn", status: "pending" }],
  } as Post;
  it.each([
    ["", "", true],
    ["linkedin", "", true],
    ["facebook", "", false],
    ["", "SPRING", true],
    ["", "webinar", true],
    ["", "autumn", false],
  ])("network %j and search %j: %s", (net, q, want) => expect(calendarMatches(post, net, q)).toBe(want));
});
