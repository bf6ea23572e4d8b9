import { describe, expect, it } from "vitest";
import { canChangeEligibility, cards, employmentPeriod, filterAlumni, notesBody, statusText, tenureText, type Alumni } from "./rules";

const al = (id: string, status: string, eligibleForRehire: boolean, more: Partial<Alumni> = {}): Alumni => ({
  id,
  employeeId: id,
  employee: { firstName: id, lastName: "X", workEmail: `${id}@corp.test` },
  status,
  eligibleForRehire,
  ...more,
});

describe("alumni", () => {
  it.each([
    [400, "1y 1m"],
    [365, "1y 0m"],
    [45, "1m"],
    [20, "20d"],
    [null, "—"],
  ])("tenure %j → %s", (days, want) => expect(tenureText(days)).toBe(want));
  it("employment period from the exit date back by the tenure", () =>
    expect(employmentPeriod({ exitDate: "2026-06-15", tenureDays: 400 })).toBe("May 2025 – Jun 2026"));
  it("cards share over every record; eligibility counts only active ones", () => {
    const list = [
      al("a", "active", true, { tenureDays: 730 }),
      al("b", "active", false, { tenureDays: 365 }),
      al("c", "rehired", true),
      al("d", "archived", false),
    ];
    expect(cards(list)).toEqual({
      total: 4,
      eligible: 1,
      eligibleShare: "25% of alumni",
      notEligible: 1,
      notEligibleShare: "25% of alumni",
      averageTenure: "1.5 yrs",
    });
    expect(cards([]).averageTenure).toBe("—");
  });
  it.each([
    ["active", true, true, "Eligible"],
    ["active", false, true, "Not Eligible"],
    ["rehired", true, false, "Rehired"],
    ["archived", true, false, "Archived"],
  ])("%s eligible=%s: switch %s, %s", (status, eligible, change, text) => {
    expect(canChangeEligibility({ status })).toBe(change);
    expect(statusText({ status, eligibleForRehire: eligible })).toBe(text);
  });
  it("filters by tab, search and exit type, newest exit first unless turned", () => {
    const list = [
      al("a", "active", true, { exitDate: "2026-01-01", exitType: "resignation", departmentName: "Ops" }),
      al("b", "active", false, { exitDate: "2026-03-01", exitType: "termination" }),
      al("c", "rehired", true, { exitDate: "2025-01-01", exitType: "resignation" }),
    ];
    expect(filterAlumni(list, "all", "", "", true).map((a) => a.id)).toEqual(["b", "a", "c"]);
    expect(filterAlumni(list, "all", "", "", false).map((a) => a.id)).toEqual(["c", "a", "b"]);
    expect(filterAlumni(list, "eligible", "", "", true).map((a) => a.id)).toEqual(["a"]);
    expect(filterAlumni(list, "all", "ops", "", true).map((a) => a.id)).toEqual(["a"]);
    expect(filterAlumni(list, "all", "", "resignation", true).map((a) => a.id)).toEqual(["a", "c"]);
  });
  it("sends notes trimmed or null", () => {
    expect(notesBody("  ok ")).toEqual({ notes: "ok" });
    expect(notesBody("   ")).toEqual({ notes: null });
  });
});
