import { describe, expect, it } from "vitest";
import { changeFromEmpty } from "@/hr/kit/change";
import {
  benefitCards,
  claimPlanChoices,
  filterClaims,
  filterPlans,
  claimReviewActions,
  reviewBody,
  claimReference,
  claimStatus,
  dependentEnrollments,
  enrollmentReference,
  inRange,
  panelEnrollment,
  planCategory,
  receiptFileName,
  typeName,
  type Claim,
  type Enrollment,
} from "./rules";

const claim = (over: Partial<Claim>): Claim => ({
  id: "c-0001",
  enrollmentId: "en1",
  planId: "p1",
  amount: 100,
  currency: "INR",
  description: "x",
  status: "submitted",
  createdAt: "2026-03-01T00:00:00Z",
  ...over,
});
const enr = (over: Partial<Enrollment>): Enrollment => ({
  id: "en-abcdef12",
  planId: "p1",
  enrolledAt: "2026-01-01T00:00:00Z",
  status: "active",
  dependents: [],
  ...over,
});

describe("plans and references", () => {
  it.each([
    ["health_insurance", "Health"],
    ["life_insurance", "Insurance"],
    ["meal", "Lifestyle"],
    ["transport", "Lifestyle"],
    ["wellness", "Wellness"],
    ["custom", "Other"],
  ])("%s is %s", (type, cat) => expect(planCategory(type)).toBe(cat));
  it("words types and references", () => {
    expect(typeName("health_insurance")).toBe("Health Insurance");
    expect(claimReference({ id: "5f2e-ab12", createdAt: "2026-04-01T00:00:00Z" })).toBe("CLM-2026-AB12");
    expect(enrollmentReference("en-abcdef12")).toBe("ENR-CDEF12");
    expect([claimStatus("submitted"), claimStatus("paid"), claimStatus("rejected"), claimStatus("on_hold")]).toEqual([
      { label: "Under Review", tone: "amber" },
      { label: "Paid", tone: "green" },
      { label: "Rejected", tone: "red" },
      { label: "On_hold", tone: "neutral" },
    ]);
  });
  it("keeps the stored file's extension on a saved receipt", () => {
    const c = { id: "x-ab12", createdAt: "2026-01-01T00:00:00Z" };
    expect([receiptFileName(c, "scan.PDF"), receiptFileName(c, "photo.jpeg"), receiptFileName(c, "noext")]).toEqual([
      "CLM-2026-AB12-receipt.pdf",
      "CLM-2026-AB12-receipt.jpeg",
      "CLM-2026-AB12-receipt",
    ]);
  });
});

describe("My Benefits cards", () => {
  it.each([
    [3, 0, "+100%"],
    [0, 0, "0%"],
    [1, 2, "-50%"],
    [3, 2, "+50%"],
  ])("%i this year against %i last year: %s", (now, last, want) => expect(changeFromEmpty(now, last)).toBe(want));
  it("counts a rejected claim in Claims Filed but not in Total Claimed", () => {
    const claims = [
      claim({ id: "1", status: "paid", amount: 500, createdAt: "2025-06-01T00:00:00Z" }),
      claim({ id: "2", status: "approved", amount: 300 }),
      claim({ id: "3", status: "rejected", amount: 9000 }),
      claim({ id: "4", status: "submitted", amount: 40 }),
    ];
    const cards = benefitCards([enr({}), enr({ status: "cancelled", dependents: [{ id: "d", name: "A", relationship: "Son" }] })], claims, 2026);
    expect(cards.enrolled).toEqual({ value: 1, change: "+100%" });
    expect(cards.dependents.value).toBe(1);
    expect(cards.claims).toEqual({ value: 4, change: "+200%" });
    expect(cards.claimed).toEqual({ value: 800, currency: "INR", change: "-40%" });
  });
});

describe("side panel and lists", () => {
  const list = [
    enr({ id: "a", status: "cancelled" }),
    enr({ id: "b" }),
    enr({ id: "c", status: "cancelled", dependents: [{ id: "d", name: "A", relationship: "Son" }] }),
  ];
  it("picks the chosen enrollment, else the first active, else the first", () => {
    expect([panelEnrollment(list, "c")?.id, panelEnrollment(list, null)?.id, panelEnrollment([list[0]!], null)?.id, panelEnrollment([], null)]).toEqual([
      "c",
      "b",
      "a",
      undefined,
    ]);
    expect(dependentEnrollments(list).map((e) => e.id)).toEqual(["b", "c"]);
  });
  it("filters claims by date range", () => {
    const now = Date.parse("2026-12-17T00:00:00Z");
    expect([
      inRange("2026-10-01T00:00:00Z", "Last 90 days", now),
      inRange("2026-09-01T00:00:00Z", "Last 90 days", now),
      inRange("2025-02-01T00:00:00Z", "Last year", now),
      inRange("2025-02-01T00:00:00Z", "This year", now),
    ]).toEqual([true, false, true, false]);
  });
});

describe("claim review", () => {
  it.each([
    ["submitted", true, ["Approve", "Reject"]],
    ["approved", true, ["Mark paid"]],
    ["paid", true, []],
    ["rejected", true, []],
    ["submitted", false, []],
  ] as const)("%s (manage %s)", (status, manage, want) => expect(claimReviewActions(status, manage)).toEqual(want));
  it("a dismissed rejection prompt sends nothing; a note goes only when given", () => {
    expect(reviewBody("Reject", null)).toBeNull();
    expect(reviewBody("Reject", " ")).toEqual({ status: "rejected" });
    expect(reviewBody("Reject", "No receipt")).toEqual({ status: "rejected", reviewNote: "No receipt" });
    expect(reviewBody("Mark paid", null)).toEqual({ status: "paid" });
  });
});

describe("filters", () => {
  const plans = [
    { id: "h", name: "Health", type: "health_insurance" },
    { id: "m", name: "Meal", type: "meal" },
    { id: "t", name: "Metro", type: "transport" },
  ];
  it.each([
    ["", "", ["h", "m", "t"]],
    ["Lifestyle", "", ["m", "t"]],
    ["", "Enrolled", ["m"]],
    ["Lifestyle", "Not enrolled", ["t"]],
  ])("plans in %j, %j", (category, enrollment, want) => expect(filterPlans(plans, category, enrollment, new Set(["m"])).map((p) => p.id)).toEqual(want));

  const claim = (id: string, planId: string, status: string, createdAt: string, description: string) =>
    ({ id, enrollmentId: "e", planId, plan: { name: planId === "h" ? "Family Health" : "Meal Card" }, amount: 1, description, status, createdAt }) as const;
  const claims = [
    claim("c-00ab12", "h", "submitted", "2026-11-01T00:00:00Z", "Glasses"),
    claim("c-00cd34", "m", "paid", "2026-02-01T00:00:00Z", "Lunch"),
    claim("c-00ef56", "h", "rejected", "2025-05-01T00:00:00Z", "Spa"),
  ];
  const now = Date.parse("2026-12-17T00:00:00Z");
  const none = { search: "", status: "", planId: "", range: "" };
  it.each([
    [{ search: "ab12" }, ["c-00ab12"]],
    [{ search: "family" }, ["c-00ab12", "c-00ef56"]],
    [{ search: "LUNCH" }, ["c-00cd34"]],
    [{ status: "paid" }, ["c-00cd34"]],
    [{ planId: "h", range: "This year" }, ["c-00ab12"]],
    [{ range: "Last 90 days" }, ["c-00ab12"]],
  ])("claims with %j", (f, want) => expect(filterClaims(claims, { ...none, ...f }, now).map((c) => c.id)).toEqual(want));
  it("offers the claims' plans and the plans offered, each once", () =>
    expect(
      claimPlanChoices(claims, [
        { id: "g", name: "Gym" },
        { id: "h", name: "Health" },
      ]),
    ).toEqual([
      ["h", "Family Health"],
      ["m", "Meal Card"],
      ["g", "Gym"],
    ]));
});
