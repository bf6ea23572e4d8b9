import { describe, expect, it } from "vitest";
import {
  careerCards,
  currentLevel,
  goalFigures,
  goalHealth,
  goalProgress,
  levelLines,
  matrixPreview,
  nextLevel,
  pathSize,
  proficiency,
  readinessLabel,
  topSkills,
  type CareerPath,
  type Goal,
  type Plan,
} from "./rules";

const path: CareerPath = {
  id: "p",
  name: "Engineering IC track",
  description: null,
  isActive: true,
  levels: [
    { id: "l1", sequence: 1, title: "Junior Developer", designation: null },
    { id: "l2", sequence: 2, title: "Software Engineer", designation: { id: "des-eng" } },
    { id: "l3", sequence: 3, title: "Senior Engineer", designation: null },
    { id: "l4", sequence: 4, title: "Engineering Manager", designation: { id: "des-em" } },
  ],
};
const target = (sequence: number) => ({ id: `l${sequence}`, title: path.levels[sequence - 1]!.title, sequence });

describe("where the person stands", () => {
  it.each([
    ["by designation id", { id: "des-eng", title: "Anything" }, "l2"],
    ["by title ignoring case", { id: "des-other", title: "senior engineer" }, "l3"],
    ["neither", { id: "des-other", title: "Chef" }, null],
  ])("current level %s", (_, des, want) => expect(currentLevel(path, des)?.id ?? null).toBe(want));

  it.each([
    ["no target on a four-level path measures against level 4", null, 2, 50],
    ["against the target level", target(3), 2, 67],
    ["past the target is 100", target(1), 2, 100],
  ])("%s", (_, t, at, want) => expect(goalProgress(path, { targetLevel: t }, path.levels[at - 1]!)).toBe(want));

  it("next is the level after the current one, else the target", () => {
    expect(nextLevel(path, path.levels[1]!, null)).toBe("Senior Engineer");
    expect(nextLevel(path, path.levels[3]!, { targetLevel: target(4) })).toBe("Engineering Manager");
    expect(nextLevel(path, null, { targetLevel: target(3) })).toBe("Senior Engineer");
  });
});

describe("skills", () => {
  it.each([
    ["beginner", "Beginner", 25],
    ["intermediate", "Intermediate", 50],
    ["advanced", "Proficient", 75],
    ["expert", "Advanced", 100],
    ["guru", "guru", 40],
  ])("%s → %s at %i%%", (v, label, bar) => expect(proficiency(v)).toEqual({ label, bar }));

  it("top skills count people once and share by the matrix's people", () => {
    const row = (id: string, ...names: string[]) => ({
      employeeId: id,
      name: id,
      skills: names.map((name) => ({ skillId: name, name, proficiency: "beginner" })),
    });
    const rows = [row("a", "Go", "SQL"), row("b", "Go", "Go"), row("c", "React")];
    expect(topSkills(rows)).toEqual([
      { name: "Go", count: 2, percent: 67 },
      { name: "React", count: 1, percent: 33 },
      { name: "SQL", count: 1, percent: 33 },
    ]);
    expect(topSkills([])).toEqual([]);
  });

  // Only the best few are kept as the counts go by: a name met late, and a tie at the cut, still
  // rank as a full sort would rank them (more holders first, then by name).
  it.each([
    [1, ["Rust"]],
    [2, ["Rust", "Go"]],
    [3, ["Rust", "Go", "Ada"]],
    [4, ["Rust", "Go", "Ada", "Zig"]],
    [9, ["Rust", "Go", "Ada", "Zig"]],
  ])("the top %i of names met in any order", (n, names) => {
    const row = (id: string, ...skills: string[]) => ({
      employeeId: id,
      name: id,
      skills: skills.map((name) => ({ skillId: name, name, proficiency: "expert" })),
    });
    const rows = [row("a", "Zig", "Go"), row("b", "Ada", "Go", "Rust"), row("c", "Rust"), row("d", "Rust", "Rust")];
    expect(topSkills(rows, n).map((s) => s.name)).toEqual(names);
  });
});

describe("goals", () => {
  const TODAY = "2026-05-15";
  const g = (who: string, status: Goal["status"], targetDate: string | null): Goal => ({
    id: who + status,
    employee: { id: who, firstName: who, lastName: "" },
    path: null,
    targetLevel: null,
    targetDate,
    status,
  });
  it.each([
    [g("a", "achieved", "2020-01-01"), "Achieved"],
    [g("a", "dropped", null), "Dropped"],
    [g("a", "active", "2026-05-14"), "Overdue"],
    [g("a", "active", TODAY), "On Track"],
    [g("a", "active", null), "On Track"],
  ])("health %#", (goal, want) => expect(goalHealth(goal, TODAY)).toBe(want));

  it("coverage counts people with an active goal once; the rest have none", () => {
    const f = goalFigures([g("a", "active", null), g("a", "dropped", null), g("b", "active", "2026-01-01"), g("c", "achieved", null)], 5, TODAY);
    expect([f.withGoal, f.achieved, f.without, f.coverage]).toEqual([2, 1, 3, 40]);
    expect(f.health).toEqual([
      { label: "On Track", count: 1, percent: 25 },
      { label: "Overdue", count: 1, percent: 25 },
      { label: "Achieved", count: 1, percent: 25 },
      { label: "Dropped", count: 1, percent: 25 },
    ]);
  });

  it.each([
    [1, 0, "1 level · 0 pursuing"],
    [4, 2, "4 levels · 2 pursuing"],
  ])("a path of %i levels with %i goals reads %s", (n, goals, want) => expect(pathSize({ levels: path.levels.slice(0, n), _count: { goals } })).toBe(want));

  it("a path's levels are its non-empty lines, trimmed, in order", () => {
    expect(levelLines(" Junior \n\n Senior\n  \nLead")).toEqual([{ title: "Junior" }, { title: "Senior" }, { title: "Lead" }]);
  });
});

describe("succession and the cards", () => {
  it.each([
    ["ready_now", "Ready", "Ready Now"],
    ["within_year", "Within a year", "Within a Year"],
    ["long_term", "Long term", "Long Term"],
  ])("%s reads %s for HR and %s in self-service", (r, hr, self) => {
    expect(readinessLabel(r)).toBe(hr);
    expect(readinessLabel(r, true)).toBe(self);
  });

  it("key roles count distinct titles of active plans; ready now counts active plans", () => {
    const plan = (roleTitle: string, readiness: Plan["readiness"], status: Plan["status"] = "active"): Plan => ({
      id: roleTitle + readiness + status,
      roleTitle,
      employee: null,
      readiness,
      notes: null,
      status,
    });
    const goal = (who: string, status: Goal["status"]): Goal => ({
      id: who + status,
      employee: { id: who, firstName: who, lastName: "" },
      path: null,
      targetLevel: null,
      targetDate: null,
      status,
    });
    const c = careerCards(
      [path, { ...path, id: "q", isActive: false }],
      [goal("a", "active"), goal("a", "dropped"), goal("b", "active"), goal("c", "achieved")],
      [
        plan("Engineering Manager", "ready_now"),
        plan("Engineering Manager ", "within_year"),
        plan("Head of People", "ready_now", "withdrawn"),
        plan("CTO", "long_term"),
      ],
    );
    expect(c).toEqual({ paths: 2, activePaths: 1, withGoals: 2, goals: 4, activeGoals: 2, keyRoles: 2, readyNow: 1, activePlans: 3 });
  });

  it("the matrix preview takes the four most held skills and each person's proficiency in them", () => {
    const row = (id: string, skills: Array<[string, string]>) => ({
      employeeId: id,
      name: id,
      skills: skills.map(([name, p]) => ({ skillId: name, name, proficiency: p })),
    });
    const rows = [
      row("a", [
        ["Go", "expert"],
        ["SQL", "beginner"],
        ["Rust", "advanced"],
      ]),
      row("b", [
        ["Go", "intermediate"],
        ["React", "advanced"],
        ["SQL", "expert"],
      ]),
      row("c", [["Figma", "expert"]]),
      row("d", [
        ["React", "beginner"],
        ["Go", "beginner"],
      ]),
    ];
    const p = matrixPreview(rows);
    expect(p.skills).toEqual(["Go", "React", "SQL", "Figma"]);
    expect(p.rows.map((r) => [r.name, r.cells])).toEqual([
      ["a", ["expert", null, "beginner", null]],
      ["b", ["intermediate", "advanced", "expert", null]],
      ["c", [null, null, null, "expert"]],
      ["d", ["beginner", "beginner", null, null]],
    ]);
  });
});
