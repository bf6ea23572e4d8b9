import { describe, expect, it } from "vitest";
import {
  activity,
  canToggle,
  casesCsv,
  csvRows,
  dateEdited,
  displayState,
  exitStepper,
  filterCases,
  handoverChoices,
  initialLastDay,
  lastDayText,
  markAllTargets,
  noticeChanged,
  ownerText,
  pageCards,
  tabTasks,
  withLine,
  withoutLine,
  type ExitCase,
  type ExitTask,
} from "./rules";

const t = (id: string, category: string | null, status = "pending", assigneeUserId: string | null = null): ExitTask => ({
  id,
  title: id,
  category,
  status,
  assigneeUserId,
  completedAt: status === "completed" ? `2026-06-0${id.length}T10:00:00Z` : null,
});
const kase = (status: string, tasks: ExitTask[], more: Partial<ExitCase> = {}): ExitCase => ({
  id: "c",
  type: "resignation",
  status,
  tasks,
  createdAt: "2026-06-01T09:00:00Z",
  ...more,
});

describe("display state and stepper", () => {
  it.each([
    ["cancelled", [], "Cancelled"],
    ["completed", [], "Completed"],
    ["in_progress", [], "In Progress"],
    ["initiated", [t("a", "assets", "completed")], "In Progress"],
    ["initiated", [t("a", "assets")], "Scheduled"],
  ])("%s with %j → %s", (status, tasks, want) => expect(displayState(kase(status, tasks as ExitTask[]))).toBe(want));

  const steps = (x: ExitCase) => exitStepper(x, (v) => v ?? "").map((s) => `${s.label}:${s.done ? "done" : s.current ? "current" : "todo"}`);
  it("an initiated case with one completed task has Approvals done", () => {
    expect(steps(kase("initiated", [t("a", "approvals", "completed"), t("b", "assets")]))).toEqual([
      "Initiated:done",
      "Approvals:done",
      "Task Completion:current",
      "Asset Return:todo",
      "Access Revocation:todo",
      "Completed:todo",
    ]);
  });
  it.each([
    ["no assets tasks, one open", [t("a", "access", "completed"), t("b", "other")], false],
    ["no assets tasks, all done", [t("a", "access", "completed"), t("b", "other", "completed")], true],
    ["equipment counts as assets", [t("a", "Equipment", "completed"), t("b", "other")], true],
  ])("Asset Return: %s", (_, tasks, done) => expect(exitStepper(kase("in_progress", tasks as ExitTask[]), () => "")[3]!.done).toBe(done));
  it("a cancelled case ends on Cancelled", () =>
    expect(exitStepper(kase("cancelled", []), () => "")[5]).toMatchObject({ label: "Cancelled", cancelled: true, done: false }));
});

describe("the last working day", () => {
  it.each([
    ["2026-06-12", "3 days overdue"],
    ["2026-06-14", "1 day overdue"],
    ["2026-06-15", "Today"],
    ["2026-06-16", "1 day left"],
    ["2026-07-15", "30 days left"],
  ])("%s", (day, want) => expect(lastDayText({ status: "initiated", lastWorkingDate: day }, "2026-06-15")).toBe(want));
  it("says nothing for a closed case", () => expect(lastDayText({ status: "completed", lastWorkingDate: "2026-06-01" }, "2026-06-15")).toBeNull());

  it("follows today plus the notice until the date is typed, then stays", () => {
    const s = initialLastDay(new Date("2026-06-15T08:00:00Z"), "Europe/Berlin");
    expect(s.date).toBe("2026-07-15");
    const longer = noticeChanged(s, "45");
    expect(longer.date).toBe("2026-07-30");
    const typed = dateEdited(longer, "2026-08-01");
    expect(noticeChanged(typed, "10").date).toBe("2026-08-01");
  });
  it("opens on the Indian date at 01:30 in Kolkata while UTC is still on the day before", () => {
    const now = new Date("2026-06-30T20:00:00Z");
    expect(now.toISOString().slice(0, 10)).toBe("2026-06-30");
    expect(initialLastDay(now, "Asia/Kolkata", "0")).toMatchObject({ today: "2026-07-01", date: "2026-07-01" });
    expect(initialLastDay(now, "Asia/Kolkata").date).toBe("2026-07-31");
  });
});

describe("cards, tabs, search and type", () => {
  const list = [
    kase("in_progress", [], { id: "1", lastWorkingDate: "2026-06-10", employee: { firstName: "Nina", lastName: "Brandt", designationName: "Designer" } }),
    kase("initiated", [], { id: "2", lastWorkingDate: "2026-07-10", type: "termination", employee: { firstName: "Milo", lastName: "F" } }),
    kase("completed", [], { id: "3", completedAt: "2026-06-03T10:00:00Z" }),
    kase("completed", [], { id: "4", completedAt: "2026-05-30T10:00:00Z" }),
    kase("cancelled", [], { id: "5", lastWorkingDate: "2026-06-01" }),
  ];
  it("counts", () =>
    expect(pageCards(list, "2026-06-15", (v) => v?.slice(0, 10) ?? null)).toEqual({ inProgress: 1, completedThisMonth: 1, scheduled: 1, overdue: 1 }));
  it.each([
    ["In Progress", "", "", ["1"]],
    ["In Progress", "desig", "", ["1"]],
    ["Scheduled", "", "resignation", []],
    ["Scheduled", "milo", "termination", ["2"]],
  ] as const)("%s %j %j", (tab, q, type, want) => expect(filterCases(list, tab, q, type).map((x) => x.id)).toEqual(want));
});

describe("tasks", () => {
  const tasks = [t("a", "Assets"), t("b", "access"), t("c", "approvals", "completed"), t("d", null)];
  it("tabs compare categories lower-cased", () => {
    expect(tabTasks(tasks, "assets").map((x) => x.id)).toEqual(["a"]);
    expect(tabTasks(tasks, "access").map((x) => x.id)).toEqual(["b"]);
    expect(tabTasks(tasks, "approvals").map((x) => x.id)).toEqual(["c"]);
  });
  it("Mark All Complete on any tab takes every open task of the case", () =>
    expect(markAllTargets(kase("in_progress", tasks)).map((x) => x.id)).toEqual(["a", "b", "d"]));
  it.each([
    ["manager", "x", true, "in_progress", true],
    ["leaver", "u-leaver", false, "in_progress", true],
    ["assignee", "u-assignee", false, "initiated", true],
    ["someone else", "u-other", false, "in_progress", false],
    ["manager on a closed case", "x", true, "completed", false],
  ])("%s", (_, user, manager, status, want) => {
    const x = kase(status, [], { employee: { userId: "u-leaver" } });
    expect(canToggle(x, t("a", "assets", "pending", "u-assignee"), user, manager)).toBe(want);
  });
  it.each([
    ["the assignee's name", t("a", "exit_interview", "pending", "u1"), "Lena Vogel"],
    ["an unknown assignee: the category in capitals", t("a", "exit_interview", "pending", "u9"), "Exit Interview"],
    ["nothing to go on", t("a", null), "—"],
  ])("owner: %s", (_, task, want) => expect(ownerText(task, (id) => (id === "u1" ? "Lena Vogel" : null))).toBe(want));
  it("hands over to nobody leaving, gone, or the leaver", () => {
    const people = [{ id: "e1" }, { id: "e2", status: "terminated" }, { id: "e3" }, { id: "e4" }];
    expect(handoverChoices(people, "e1", [kase("cancelled", [], { employee: { id: "e3" } })]).map((e) => e.id)).toEqual(["e4"]);
  });
});

describe("settlement lines", () => {
  const s = {
    status: "calculated",
    currency: "INR",
    earningsTotal: 0,
    deductionsTotal: 0,
    netAmount: 0,
    components: [
      { key: "salary", label: "Salary", kind: "earning" as const, amount: 100, auto: true },
      { key: "m1", label: "Bonus", kind: "earning" as const, amount: 10, auto: false },
    ],
  };
  it("removes only a line of its own and adds one with label and amount", () => {
    expect(withoutLine(s, "salary").map((l) => l.key)).toEqual(["salary", "m1"]);
    expect(withoutLine(s, "m1").map((l) => l.key)).toEqual(["salary"]);
    expect(withLine(s, " ", "deduction", "5")).toBeNull();
    expect(withLine(s, "Laptop damage", "deduction", "")).toBeNull();
    expect(withLine(s, "Laptop damage", "deduction", "5")!.at(-1)).toMatchObject({ label: "Laptop damage", kind: "deduction", amount: 5, auto: false });
  });
});

describe("activity and export", () => {
  it("lists the case's events newest first", () => {
    const x = kase("completed", [t("ab", "assets", "completed"), t("abc", "access", "completed"), t("z", "x")], {
      completedAt: "2026-06-09T00:00:00Z",
      type: "contract_end",
    });
    expect(activity(x).map((l) => l.text)).toEqual(["Offboarding completed", "Completed: abc", "Completed: ab", "Offboarding initiated (Contract end)"]);
  });
  it("writes one row per case with the day only", () => {
    expect(
      csvRows([kase("initiated", [t("a", "x", "completed"), t("b", "x")], { lastWorkingDate: "2026-07-01", employee: { firstName: "=cmd", lastName: "X" } })]),
    ).toEqual([["=cmd X", "Resignation", "In Progress", "2026-07-01", "1", "2"]]);
  });
  it("quotes every cell and disarms a name typed as a formula", () => {
    const x = kase("initiated", [], { lastWorkingDate: "2026-07-01", employee: { firstName: '=HYPERLINK("x")', lastName: "Y" } });
    expect(casesCsv([x]).split("\n")).toEqual([
      '"Employee","Type","Status","Last working day","Tasks done","Total tasks"',
      '"\'=HYPERLINK(""x"") Y","Resignation","Scheduled","2026-07-01","0","0"',
    ]);
  });
});
