import { describe, expect, it } from "vitest";
import { allowedNext, isOpen, resolvedRecently, sortBugs, type Workflow } from "./workflow";

const wf: Workflow = {
  statuses: [],
  transitions: [
    { from: "new", to: "triaged", roles: ["QA_LEAD"], actors: [] },
    { from: "new", to: "assigned", roles: ["QA_LEAD", "DEV"], actors: [] },
    { from: "resolved", to: "reopened", roles: ["QA_LEAD"], actors: ["reporter"] },
    { from: "in_progress", to: "fix_ready", roles: [], actors: ["assignee"] },
  ],
};
const bug = (o: object) => ({ title: "t", status: "new", reporterId: "r", assigneeId: "a", ...o });

describe("allowed next statuses", () => {
  it.each([
    ["lead from new", bug({}), "QA_LEAD", "x", ["triaged", "assigned"]],
    ["dev from new", bug({}), "DEV", "x", ["assigned"]],
    ["reporter without the role", bug({ status: "resolved" }), "DEV", "r", ["reopened"]],
    ["not the reporter", bug({ status: "resolved" }), "DEV", "x", []],
    ["assignee actor", bug({ status: "in_progress" }), "DEV", "a", ["fix_ready"]],
    ["unassigned bug never matches", bug({ status: "in_progress", assigneeId: null }), "DEV", "", []],
    ["external capability gets none, even as reporter", bug({ status: "resolved" }), "EXTERNAL_CLIENT", "r", []],
    ["no capability", bug({}), null, "x", []],
  ] as const)("%s", (_n, b, cap, me, out) => expect(allowedNext(b, wf, cap, me)).toEqual(out));
  it("no workflow allows nothing", () => expect(allowedNext(bug({}), null, "QA_LEAD", "x")).toEqual([]));
});

it.each([
  ["new", true],
  ["blocked", true],
  ["verified", false],
  ["cannot_reproduce", false],
  ["odd", false],
])("%s open: %s", (s, o) => expect(isOpen(s)).toBe(o));

describe("sorts", () => {
  const bugs = [
    { title: "b", status: "new", priority: "weird", severity: "minor", createdAt: "2026-12-01T00:00:00Z", updatedAt: null },
    { title: "a", status: "new", priority: "low", severity: null, createdAt: null, updatedAt: "2026-12-10T00:00:00Z" },
    { title: "c", status: "new", priority: "urgent", severity: "blocker", createdAt: "2026-12-05T00:00:00Z", updatedAt: "2026-12-02T00:00:00Z" },
  ];
  it.each([
    ["Priority", "cab"],
    ["Severity", "cba"],
    ["Created On", "cba"],
    ["Updated On", "acb"],
    ["Title", "abc"],
  ] as const)("%s → %s (unknown priority and missing dates last)", (by, order) =>
    expect(
      sortBugs(bugs, by)
        .map((b) => b.title)
        .join(""),
    ).toBe(order),
  );
});

it.each([
  [{ status: "closed", closedAt: "2026-11-20T00:00:00Z" }, true],
  [{ status: "resolved", resolvedAt: "2026-10-01T00:00:00Z", updatedAt: "2026-10-02T00:00:00Z" }, false],
  [{ status: "wont_fix", updatedAt: "2026-12-13T00:00:00Z" }, true],
  [{ status: "new", updatedAt: "2026-12-13T00:00:00Z" }, false],
])("resolved in the last 30 days: %o → %s", (b, out) => expect(resolvedRecently({ title: "t", ...b }, new Date("2026-12-14T12:00:00Z"))).toBe(out));
