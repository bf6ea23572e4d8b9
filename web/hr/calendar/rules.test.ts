import { describe, expect, it } from "vitest";
import { badgeOf, cellTitles, eventBody, monthBounds, newEventForm, placeItems, sundayGrid, upcoming, type CalendarItem } from "./rules";

const K = "Asia/Kolkata";
const item = (id: string, startAt: string, endAt: string, more: Partial<CalendarItem> = {}): CalendarItem => ({ id, title: id, startAt, endAt, ...more });

describe("month", () => {
  it("the grid starts on Sunday: March 2026 begins on a Sunday, April on a Wednesday", () => {
    expect(sundayGrid(2026, 3).slice(0, 1)).toEqual(["2026-03-01"]);
    expect(sundayGrid(2026, 4).slice(0, 4)).toEqual([null, null, null, "2026-04-01"]);
    expect(sundayGrid(2026, 4).filter(Boolean)).toHaveLength(30);
  });
  it("is fetched from its first day 00:00 to its last 23:59:59 in the organisation's zone, sent in ISO", () =>
    expect(monthBounds(2026, 3, K)).toEqual({ from: "2026-02-28T18:30:00.000Z", to: "2026-03-31T18:29:59.000Z" }));
});

describe("placement", () => {
  it("a three-day event sits on its first day only", () => {
    const m = placeItems([item("Offsite", "2026-03-10T04:00:00Z", "2026-03-12T12:00:00Z")], K);
    expect([...m.keys()]).toEqual(["2026-03-10"]);
  });
  it("a start late in the UTC day is the next day in Kolkata", () =>
    expect([...placeItems([item("x", "2026-03-10T20:00:00Z", "2026-03-10T21:00:00Z")], K).keys()]).toEqual(["2026-03-11"]));
  it.each([
    [3, ["0", "1", "2"], null],
    [5, ["0", "1", "2"], "+2 more"],
  ])("%d items show three titles and %s", (n, titles, more) => {
    const items = Array.from({ length: n }, (_, i) => item(String(i), "2026-03-10T04:00:00Z", "2026-03-10T05:00:00Z"));
    expect(cellTitles(items)).toEqual({ titles, more });
  });
  it("upcoming: not yet ended, earliest first, at most 12", () => {
    const now = new Date("2026-03-10T06:00:00Z");
    const items = [
      item("ended", "2026-03-09T04:00:00Z", "2026-03-10T05:59:00Z"),
      ...Array.from({ length: 14 }, (_, i) => item(`n${i}`, `2026-03-${String(i + 11)}T04:00:00Z`, `2026-03-${String(i + 11)}T05:00:00Z`)),
      item("running", "2026-03-10T05:00:00Z", "2026-03-10T07:00:00Z"),
    ];
    const list = upcoming(items, now);
    expect(list).toHaveLength(12);
    expect(list[0]!.id).toBe("running");
  });
  it.each([
    [{ type: "holiday", visibility: "organisation" }, "holiday"],
    [{ type: "leave" }, "leave"],
    [{ type: "event", visibility: "organisation" }, "org"],
    [{ type: "event", visibility: "private" }, "private"],
  ])("badge of %o", (more, want) => expect(badgeOf(item("x", "", "", more))).toBe(want));
});

describe("new event", () => {
  it("all day runs 00:00:00–23:59:59 on the Kolkata clock", () => {
    const b = eventBody({ ...newEventForm("2026-03-10"), title: " Holi party ", description: " " }, K, true);
    expect(b).toEqual({ title: "Holi party", startAt: "2026-03-09T18:30:00.000Z", endAt: "2026-03-10T18:29:59.000Z", allDay: true, visibility: "private" });
  });
  it("timed events send their times; without the right the visibility stays private", () => {
    const b = eventBody({ ...newEventForm("2026-03-10"), title: "Sync", allDay: false, visibility: "organisation" }, K, false);
    expect([b.startAt, b.endAt, b.visibility]).toEqual(["2026-03-10T03:30:00.000Z", "2026-03-10T04:30:00.000Z", "private"]);
  });
});
