import { describe, expect, it } from "vitest";
import { actionBody, canCreate, revisionActions, revisionBody, salarySummary, structureLines, type RevisionForm } from "./rules";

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
