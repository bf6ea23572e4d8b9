import { describe, expect, it } from "vitest";
import { decisionBody, endOf, overdueCount, reviewBody, reviewLine, startBody } from "./rules";

describe("probation", () => {
  const review = (dueAt: string, completedAt: string | null = null) => ({ id: dueAt, kind: "30-day", dueAt, completedAt });
  it("counts reviews past their due day and not completed", () => {
    const p = { reviews: [review("2026-06-10"), review("2026-06-14", "2026-06-14"), review("2026-06-15"), review("2026-06-20")] };
    expect(overdueCount(p, new Date("2026-06-15T12:00:00Z"))).toBe(1);
  });
  it("ends on the extended end when there is one", () => {
    expect(endOf({ endDate: "2026-09-01", extendedEndDate: null })).toBe("2026-09-01");
    expect(endOf({ endDate: "2026-09-01", extendedEndDate: "2026-10-01" })).toBe("2026-10-01");
  });
  it("writes a review's line", () =>
    expect(reviewLine({ id: "r", kind: "Final", dueAt: "D1", completedAt: "D2", rating: 4, recommendation: "Confirm" }, (v) => v)).toBe(
      "due D1 · completed D2 · 4/5 · Confirm",
    ));
  it.each([
    ["confirm sends no extension", "confirmed", "10", "", { decision: "confirmed" }],
    ["extend sends the days", "extended", "15", " late ", { decision: "extended", extensionDays: 15, reason: "late" }],
    ["extend without days sends 30", "extended", "", "", { decision: "extended", extensionDays: 30 }],
  ])("%s", (_, d, ext, reason, want) => expect(decisionBody(d, ext, reason)).toEqual(want));
  it("leaves blanks out", () => {
    expect(reviewBody(" ", "ok")).toEqual({ comments: "ok" });
    expect(startBody("e1", "", "90", "")).toEqual({ employeeId: "e1", durationDays: 90 });
  });
});
