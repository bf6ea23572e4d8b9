import { describe, expect, it } from "vitest";
import { actionBody, canCreate, cycleLine, revisionActions, revisionBody, revisionWhen, salarySummary, structureLines, type RevisionForm } from "./rules";

const form = (over: Partial<RevisionForm>): RevisionForm => ({
  employeeId: "e1",
  type: "increment",
  cycleId: "",
  bonusAmount: "",
  base: "",
  hra: "",
  special: "",
  other: "",
  effectiveDate: "",
  reason: "",
  ...over,
});

describe("revision dialog", () => {
  it("sends a bonus as its amount only, the others as a salary with 0 for empty parts", () => {
    expect(revisionBody(form({ type: "bonus", bonusAmount: "5000", base: "9" }))).toEqual({ employeeId: "e1", type: "bonus", bonusAmount: 5000 });
    expect(revisionBody(form({ base: "120000", cycleId: "c1", reason: " Promo " }))).toEqual({
      employeeId: "e1",
      type: "increment",
      cycleId: "c1",
      proposedSalary: { base: 120000, hra: 0, specialAllowance: 0, otherAllowances: 0 },
      reason: "Promo",
    });
  });
  it.each([
    [form({ base: "1" }), true],
    [form({ employeeId: "", base: "1" }), false],
    [form({ type: "bonus", base: "1" }), false],
    [form({ type: "bonus", bonusAmount: "10" }), true],
  ])("Create draft enabled: %j → %s", (f, want) => expect(canCreate(f)).toBe(want));
});

describe("revision panel", () => {
  it("summarises the parts above 0", () => {
    expect(salarySummary({ base: 100, hra: 0, specialAllowance: 20 }, String)).toBe("base 100 · special 20");
    expect(salarySummary(null, String)).toBe("—");
  });
  const create = { create: true, manage: false };
  const manage = { create: false, manage: true };
  it.each([
    ["draft", create, ["submit", "cancel"]],
    ["draft", manage, ["submit", "cancel"]],
    ["pending", create, ["cancel"]],
    ["pending", manage, ["hr-review", "approve", "reject", "cancel"]],
    ["hr_review", manage, ["approve", "reject"]],
    ["approved", manage, ["apply"]],
    ["approved", create, []],
    ["applied", manage, []],
  ])("%s with %j", (status, rights, want) => expect(revisionActions(status, rights)).toEqual(want));
  it("a dismissed rejection prompt sends nothing; an empty note rejects without one", () => {
    expect(actionBody("reject", null)).toBeNull();
    expect(actionBody("reject", "  ")).toEqual({});
    expect(actionBody("reject", "Over budget")).toEqual({ note: "Over budget" });
    expect(actionBody("approve", undefined)).toEqual({});
  });
});

it("drops incomplete structure lines and numbers the rest from 0", () => {
  expect(
    structureLines([
      { componentId: "", computation: "fixed", value: "5" },
      { componentId: "a", computation: "percent_of_ctc", value: "50" },
      { componentId: "b", computation: "fixed", value: "" },
      { componentId: "c", computation: "fixed", value: "2200" },
    ]),
  ).toEqual([
    { componentId: "a", computation: "percent_of_ctc", value: 50, sortOrder: 0 },
    { componentId: "c", computation: "fixed", value: 2200, sortOrder: 1 },
  ]);
});

describe("row lines", () => {
  const day = (d: string) => d.slice(0, 10);
  it.each([
    [{ cycle: { name: "FY27" }, effectiveDate: "2026-04-01", createdAt: "2026-01-10T00:00:00Z" }, "FY27 · effective 2026-04-01"],
    [{ cycle: null, effectiveDate: null, createdAt: "2026-01-10T00:00:00Z" }, "2026-01-10"],
  ])("a revision's cycle and date", (r, want) => expect(revisionWhen(r, day)).toBe(want));
  it.each([
    [
      { startDate: "2026-04-01", endDate: "2026-06-30", budgetAmount: 2500000, _count: { revisions: 4 } },
      "2026-04-01 – 2026-06-30 · 4 revisions · budget ₹2500000",
    ],
    [{ startDate: null, endDate: null, budgetAmount: null, _count: { revisions: 0 } }, "no window · 0 revisions"],
  ])("a cycle's window, count and budget", (c, want) => expect(cycleLine(c, day, (v) => `₹${v}`)).toBe(want));
});
