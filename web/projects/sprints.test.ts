import { describe, expect, it } from "vitest";
import { burndown, completion, sprintStatus, velocity } from "./sprints";

const sprint = { id: "s1", name: "S1", startDate: "2026-12-10", endDate: "2026-12-16" };
const now = new Date(2026, 11, 14, 15, 0);

it.each([
  [{ ...sprint, startDate: "2026-12-15" }, "Upcoming"],
  [{ ...sprint, endDate: "2026-12-14" }, "Active"], // the last day still counts
  [{ ...sprint, startDate: "2026-12-14" }, "Active"],
  [{ ...sprint, endDate: "2026-12-13" }, "Completed"],
] as const)("%o is %s", (s, out) => expect(sprintStatus(s, now)).toBe(out));

it.each([
  [[], 0],
  [[{ status: "done" }, { status: "todo" }, { status: "todo" }], 33],
] as const)("completion %j → %i", (t, p) => expect(completion(t as never)).toBe(p));

describe("burndown", () => {
  const tasks = [
    { status: "done", completedAt: new Date(2026, 11, 11, 9).toISOString() },
    { status: "done", completedAt: new Date(2026, 11, 13, 23, 30).toISOString() },
    { status: "todo", completedAt: null },
  ] as const;
  it("counts tasks open at each day's end and stops at today", () =>
    expect(burndown(sprint, tasks as never, now).map((p) => p.remaining)).toEqual([3, 2, 2, 1, 1]));
  it("a sprint not yet started has no points", () =>
    expect(burndown({ ...sprint, startDate: "2026-12-20", endDate: "2026-12-22" }, tasks as never, now)).toEqual([]));
});

it("velocity: done tasks per sprint", () =>
  expect(
    velocity([sprint, { ...sprint, id: "s2", name: "S2" }], [
      { status: "done", sprintId: "s1" },
      { status: "todo", sprintId: "s1" },
      { status: "done", sprintId: null },
    ] as never),
  ).toEqual([
    { name: "S1", done: 1 },
    { name: "S2", done: 0 },
  ]));
