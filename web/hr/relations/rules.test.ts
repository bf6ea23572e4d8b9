import { describe, expect, it } from "vitest";
import {
  caseActivity,
  caseCards,
  expectedResolution,
  filterCases,
  isOverdue,
  NO_CASE_FILTER,
  raisedBy,
  recentActivity,
  reporterEmail,
  tabCases,
  tabsFor,
  type HrCase,
} from "./rules";

const sam = { id: "e-sam", firstName: "Sam", lastName: "Ortiz", workEmail: "sam@x.test", department: { id: "d1", name: "Engineering" } };
const nina = { id: "e-nina", firstName: "Nina", lastName: "Brandt", department: { id: "d2", name: "Design" } };
const hana = { id: "e-hr", firstName: "Hana", lastName: "Sato" };
const now = new Date("2026-11-20T12:00:00Z");
const kase = (over: Partial<HrCase> = {}): HrCase => ({
  id: "c1",
  caseRef: "ER-2026-0001",
  type: "grievance",
  subject: "Workload",
  description: "Too much",
  priority: "medium",
  isAnonymous: false,
  employee: sam,
  reporter: sam,
  assigneeEmployeeId: null,
  status: "open",
  resolution: null,
  comments: [],
  createdAt: "2026-11-10T12:00:00Z",
  ...over,
});

describe("tabs", () => {
  it("managers get all five, others the three", () => {
    expect(tabsFor(true).map(([, l]) => l)).toEqual(["All Cases", "My Cases", "Assigned to Me", "My Raised Cases", "Reports"]);
    expect(tabsFor(false).map(([, l]) => l)).toEqual(["My Cases", "My Raised Cases", "Reports"]);
  });
  const cases = [
    kase({ id: "named-own" }),
    // An anonymous concern the user raised about himself: the service sends him its subject, no reporter.
    kase({ id: "anon-self", isAnonymous: true, reporter: undefined }),
    kase({ id: "about-nina", employee: nina }),
    kase({ id: "assigned", employee: nina, reporter: hana, assigneeEmployeeId: "e-sam" }),
  ];
  it.each([
    ["mine", ["named-own", "anon-self", "about-nina"]],
    ["raised", ["named-own", "anon-self", "about-nina"]],
    ["assigned", ["assigned"]],
    ["all", ["named-own", "anon-self", "about-nina", "assigned"]],
  ] as const)("%s", (tab, ids) => expect(tabCases(cases, tab, "e-sam").map((c) => c.id)).toEqual(ids));
});

describe("anonymity in table, panel and search", () => {
  // Even if a reply carried the filer, an anonymous case names nobody.
  const leaky = kase({ isAnonymous: true, reporter: sam, employee: null });
  it("table and panel say Anonymous, no e-mail", () => {
    expect(raisedBy(leaky)).toBe("Anonymous");
    expect(reporterEmail(leaky)).toBeNull();
    expect(raisedBy(kase())).toBe("Sam Ortiz");
  });
  it("search finds no anonymous case by the filer's name, but by Anonymous", () => {
    expect(filterCases([leaky], { ...NO_CASE_FILTER, search: "ortiz" }, "2026-11-20", "UTC")).toEqual([]);
    expect(filterCases([leaky], { ...NO_CASE_FILTER, search: "anonym" }, "2026-11-20", "UTC")).toHaveLength(1);
  });
  it("reports and activity name nobody", () => {
    const c = kase({
      isAnonymous: true,
      reporter: sam,
      comments: [{ id: "m", author: null, body: "hi", visibility: "shared", createdAt: "2026-11-11T00:00:00Z" }],
    });
    expect(recentActivity([c], () => null).map((a) => a.text)).toEqual(["Anonymous raised case ER-2026-0001"]);
    expect(caseActivity(c).map((a) => a.text)).toEqual(["Anonymous commented (shared)", "Case ER-2026-0001 raised"]);
  });
  it.each([
    ["anonymous", ["a"]],
    ["named", ["n"]],
  ] as const)("anonymity filter %s", (anonymity, ids) =>
    expect(
      filterCases([kase({ id: "a", isAnonymous: true }), kase({ id: "n" })], { ...NO_CASE_FILTER, anonymity }, "2026-11-20", "UTC").map((c) => c.id),
    ).toEqual(ids),
  );
});

describe("overdue and expected resolution", () => {
  it.each([
    ["open, 15 days old", kase({ createdAt: "2026-11-05T12:00:00Z" }), true],
    ["open, 10 days old", kase(), false],
    ["resolved, 30 days old", kase({ status: "resolved", createdAt: "2026-10-21T12:00:00Z" }), false],
    ["closed, 30 days old", kase({ status: "closed", createdAt: "2026-10-21T12:00:00Z" }), false],
  ])("%s → %s", (_, c, want) => expect(isOverdue(c, now)).toBe(want));
  it.each([
    [kase(), "(4 days left)"],
    [kase({ createdAt: "2026-11-01T12:00:00Z" }), "(5 days overdue)"],
    [kase({ status: "resolved" }), null],
  ])("%#", (c, note) => expect(expectedResolution(c, now).note).toBe(note));
  it("cards", () => {
    const cards = caseCards(
      [kase({ createdAt: "2026-10-01T00:00:00Z" }), kase({ status: "action_required" }), kase({ status: "closed" })],
      now,
      "2026-11-20",
      "UTC",
    );
    expect(cards).toEqual({ total: 3, thisMonth: 2, open: 1, investigating: 1, resolved: 1, resolvedPercent: 33, overdue: 1 });
  });
});

describe("activity lines", () => {
  it("comments by visibility and the mark with its outcome, newest first", () => {
    const c = kase({
      status: "resolved",
      resolution: { outcome: "warning_issued", summary: null, resolvedAt: "2026-11-15T00:00:00Z" },
      comments: [{ id: "m", author: hana, body: "x", visibility: "internal", createdAt: "2026-11-12T00:00:00Z" }],
    });
    expect(caseActivity(c).map((a) => a.text)).toEqual([
      "Marked resolved · outcome: warning issued",
      "Hana Sato commented (HR only)",
      "Case ER-2026-0001 raised",
    ]);
    const dismissed = kase({ status: "resolved", resolution: { outcome: "dismissed", summary: null, resolvedAt: "2026-11-15T00:00:00Z" } });
    expect(caseActivity(dismissed)[0]!.text).toBe("Marked dismissed · outcome: dismissed");
  });
});
