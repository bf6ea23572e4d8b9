import { expect, it } from "vitest";
import { groupRecordings } from "./recordings";

it("groups recordings by meeting, groups ordered by their newest file", () => {
  const f = (id: string, meeting: string, day: number) => ({ id, resourceId: meeting, createdAt: `2026-03-${String(day).padStart(2, "0")}T10:00:00Z` });
  const groups = groupRecordings([f("a1", "A", 1), f("b1", "B", 2), f("a2", "A", 5), f("c1", "C", 3)]);
  expect(groups.map((g) => [g.meetingId, g.files.map((x) => x.id)])).toEqual([
    ["A", ["a2", "a1"]],
    ["C", ["c1"]],
    ["B", ["b1"]],
  ]);
});
