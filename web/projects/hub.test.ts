import { expect, it } from "vitest";
import { orderMilestones } from "./ProjectsHub";

it("milestones: open ones first, then by due date, undated last", () => {
  const m = (name: string, status: string, dueDate: string | null) => ({ id: name, projectId: "p", name, status, dueDate });
  const out = orderMilestones([
    m("done early", "completed", "2026-01-01"),
    m("undated", "open", null),
    m("late", "open", "2026-05-01"),
    m("soon", "in_progress", "2026-02-01"),
  ]);
  expect(out.map((x) => x.name)).toEqual(["soon", "late", "undated", "done early"]);
});
