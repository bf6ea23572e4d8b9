import { describe, expect, it } from "vitest";
import { cannotDeleteManyText, cannotDeleteText } from "../kit/assigned";
import type { Employee } from "../kit/types";
import { departmentBody, designationBody, filterEntries, keepListed, splitForDelete, toggleAll, type CatalogueFilters, type Entry } from "./rules";

describe("dialog bodies", () => {
  it.each([
    [{ name: " Ops ", description: "", isActive: true }, false, { name: "Ops" }],
    [{ name: "Ops", description: " Runs it ", isActive: true }, false, { name: "Ops", description: "Runs it" }],
    [{ name: "Ops", description: " ", isActive: false }, true, { name: "Ops", description: null, isActive: false }],
  ])("department %j editing %s", (d, editing, want) => expect(departmentBody(d, editing)).toEqual(want));
  it.each([
    [{ title: "Lead", departmentId: "", level: "", isActive: true }, false, { title: "Lead" }],
    [{ title: "Lead", departmentId: "d1", level: "L3", isActive: true }, false, { title: "Lead", departmentId: "d1", level: "L3" }],
    [{ title: "Lead", departmentId: "", level: "", isActive: true }, true, { title: "Lead", level: null, departmentId: null, isActive: true }],
  ])("designation %j editing %s", (d, editing, want) => expect(designationBody(d, editing)).toEqual(want));
});

const now = new Date("2026-06-15T10:00:00Z");
const entries: Entry[] = [
  { id: "a", title: "Analyst", departmentId: "d1", isActive: true, createdAt: "2026-06-10T00:00:00Z" },
  { id: "b", name: "Old Builder", departmentId: "d2", isActive: false, createdAt: "2025-01-01T00:00:00Z" },
  { id: "c", title: "Coach", departmentId: null, createdAt: "2026-04-01T00:00:00Z" },
];
const F = (o: Partial<CatalogueFilters>): CatalogueFilters => ({ search: "", status: "all", created: 0, departmentId: "", ...o });

describe("page filters", () => {
  it.each([
    [{}, ["a", "b", "c"]],
    [{ search: "BUILD" }, ["b"]],
    [{ status: "active" as const }, ["a", "c"]],
    [{ status: "inactive" as const }, ["b"]],
    [{ created: 7 as const }, ["a"]],
    [{ created: 90 as const }, ["a", "c"]],
    [{ departmentId: "d1" }, ["a"]],
  ])("%j", (f, want) => expect(filterEntries("designation", entries, F(f), now, "Asia/Kolkata").map((e) => e.id)).toEqual(want));
});

describe("selection", () => {
  it.each([
    [[], ["a", "b"], ["a", "b"]],
    [["a"], ["a", "b"], ["a", "b"]],
    [["a", "b", "z"], ["a", "b"], ["z"]],
  ])("select all from %j over page %j", (sel, page, want) => expect([...toggleAll(new Set(sel), page)].sort()).toEqual(want));
  it("drops what is no longer listed", () => expect([...keepListed(new Set(["a", "gone"]), entries)]).toEqual(["a"]));
});

describe("deleting", () => {
  const staff: Employee[] = [
    { id: "e1", firstName: "A", lastName: "B", designationId: "a", status: "active" },
    { id: "e2", firstName: "C", lastName: "D", designationId: "c", status: "terminated" },
  ];
  it("memberCount first, else the non-terminated holders", () => {
    const { free, held } = splitForDelete("designation", [{ ...entries[0]! }, { ...entries[1]!, memberCount: 3 }, entries[2]!], staff);
    expect(free.map((e) => e.id)).toEqual(["c"]);
    expect(held.map((h) => [h.entry.id, h.count])).toEqual([
      ["a", 1],
      ["b", 3],
    ]);
  });
  it.each([
    [1, "department", "1 selected department has assigned employees. Reassign them before deleting."],
    [2, "designation", "2 selected designations have assigned employees. Reassign them before deleting."],
  ] as const)("%i %s held", (n, kind, want) => expect(cannotDeleteManyText(kind, n)).toBe(want));
  it("names the entry", () => expect(cannotDeleteText("Ops", 3)).toBe('"Ops" is assigned to 3 employee(s). Reassign them before deleting it.'));
});
