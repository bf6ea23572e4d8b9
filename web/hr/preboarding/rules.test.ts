import { describe, expect, it } from "vitest";
import { vsLastQuarter } from "../kit/change";
import {
  type PreFilters,
  activity,
  byCategory,
  canTick,
  expiryText,
  filterList,
  markCompleteTargets,
  preboardingCsv,
  progress,
  statusLabel,
  statusShares,
  upcoming,
  type Preboarding,
  type PreTask,
} from "./rules";

const task = (id: string, status: string, more: Partial<PreTask> = {}): PreTask => ({
  id,
  title: id,
  category: "documents",
  assigneeRole: "employee",
  status,
  ...more,
});
const pre = (id: string, status: string, tasks: PreTask[], more: Partial<Preboarding> = {}): Preboarding => ({
  id,
  status,
  startedAt: "2026-06-01T10:00:00Z",
  tasks,
  ...more,
});

describe("progress and labels", () => {
  it("counts completed and skipped", () =>
    expect(progress([task("a", "completed"), task("b", "skipped"), task("c", "blocked"), task("d", "pending")])).toEqual({ done: 2, total: 4, pct: 50 }));
  it.each([
    ["in_progress", "In Progress"],
    ["on_hold_for_visa", "On Hold For Visa"],
  ])("%s → %s", (s, want) => expect(statusLabel(s)).toBe(want));
});

describe("the change against last quarter", () => {
  it.each([
    ["two now, one before", ["2026-05-02", "2026-06-10", "2026-02-01"], "+100%"],
    ["one now, two before", ["2026-04-02", "2026-03-10", "2026-01-01"], "-50%"],
    ["none before: no change", ["2026-05-02"], null],
    ["a year ago does not count", ["2025-05-02", "2026-05-02"], null],
  ])("%s", (_, dates, want) => expect(vsLastQuarter(dates, "2026-06-15", "UTC")?.text ?? null).toBe(want));
});

describe("filters", () => {
  const list = [
    pre("1", "in_progress", [task("a", "pending", { assigneeRole: "it" })], { candidateName: "Priya Nair", startedAt: "2026-06-10T10:00:00Z" }),
    pre("2", "blocked", [task("a", "pending")], {
      candidateName: "Tom Hale",
      candidateEmail: "tom@x.test",
      employee: { departmentName: "Design" },
      startedAt: "2026-04-01T10:00:00Z",
    }),
  ];
  const f: PreFilters = { search: "", status: "", department: "", hired: "", assignee: "" };
  const ids = (more: Partial<PreFilters>) => filterList(list, { ...f, ...more }, new Date("2026-06-15T12:00:00Z"), "UTC").map((x) => x.id);
  it.each([
    [{ search: "tom@" }, ["2"]],
    [{ status: "blocked" }, ["2"]],
    [{ department: "Design" }, ["2"]],
    [{ hired: "7" as const }, ["1"]],
    [{ assignee: "it" as const }, ["1"]],
    [{ assignee: "hr" as const }, []],
  ])("%j", (more, want) => expect(ids(more)).toEqual(want));
});

describe("the portal link's expiry", () => {
  it.each([
    ["made now: 14 days", "2026-06-29T12:00:00Z", "(14 days)"],
    ["part of a day left rounds up", "2026-06-15T13:00:00Z", "(1 days)"],
    ["past: never negative", "2026-06-10T12:00:00Z", "(0 days)"],
  ])("%s", (_, at, want) => expect(expiryText(at, new Date("2026-06-15T12:00:00Z"), () => "D")).toBe(`Expires D ${want}`));
});

describe("Mark Complete and ticking", () => {
  it("completes pending and blocked tasks, leaving skipped ones", () => {
    const x = pre("1", "in_progress", [task("a", "pending"), task("b", "skipped"), task("c", "blocked"), task("d", "completed")]);
    expect(markCompleteTargets(x).map((t) => t.id)).toEqual(["a", "c"]);
    expect(markCompleteTargets({ ...x, status: "blocked" })).toEqual([]);
  });
  it.each([
    ["manager", "u1", true, "in_progress", true],
    ["the joiner", "u-joiner", false, "blocked", true],
    ["someone else", "u1", false, "in_progress", false],
    ["manager, cancelled", "u1", true, "cancelled", false],
  ])("%s", (_, user, manager, status, want) => expect(canTick(pre("1", status, [], { employee: { userId: "u-joiner" } }), user, manager)).toBe(want));
});

describe("panels, activity and export", () => {
  it("groups tasks by category, most tasks first", () => {
    const r = byCategory([pre("1", "in_progress", [task("a", "completed"), task("b", "pending"), task("c", "skipped", { category: "bank_details" })])]);
    expect(r).toEqual({
      overall: 67,
      rows: [
        { label: "Documents", total: 2, pct: 50 },
        { label: "Bank Details", total: 1, pct: 100 },
      ],
    });
    expect(statusShares([pre("1", "blocked", []), pre("2", "blocked", []), pre("3", "completed", [])]).map((s) => [s.label, s.share])).toEqual([
      ["Blocked", 67],
      ["Completed", 33],
    ]);
  });
  it("lists joiners of the next 30 days, earliest first", () => {
    const j = (id: string, joiningDate: string, status = "in_progress") => pre(id, status, [], { employee: { joiningDate } });
    expect(
      upcoming([j("a", "2026-07-20"), j("b", "2026-06-15"), j("c", "2026-06-14"), j("d", "2026-06-20", "cancelled"), j("e", "2026-07-15")], "2026-06-15").map(
        (x) => x.id,
      ),
    ).toEqual(["b", "e"]);
  });
  it("names the portal for a guest's work, newest first", () => {
    const x = pre(
      "1",
      "completed",
      [
        task("Upload ID", "completed", { completedAt: "2026-06-02T00:00:00Z", completedBy: "guest:p@x" }),
        task("Verify", "skipped", { completedAt: "2026-06-03T00:00:00Z", completedBy: "u1" }),
      ],
      {
        completedAt: "2026-06-04T00:00:00Z",
      },
    );
    expect(activity(x).map((l) => [l.text, l.by])).toEqual([
      ["Preboarding completed", null],
      ["Skipped: Verify", "Team member"],
      ["Completed: Upload ID", "Candidate portal"],
      ["Preboarding started", null],
    ]);
  });
  it("quotes every cell and disarms what candidates typed", () => {
    const csv = preboardingCsv([pre("1", "in_progress", [task("a", "completed")], { candidateName: "@SUM(A1)", candidateEmail: "+x@y.test" })], (v) =>
      v ? v.slice(0, 10) : "",
    );
    expect(csv.split("\n")[1]).toBe(`"'@SUM(A1)","'+x@y.test","","","2026-06-01","","100","In Progress"`);
  });
});
