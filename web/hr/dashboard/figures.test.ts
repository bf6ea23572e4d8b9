import { describe, expect, it } from "vitest";
import {
  ageOf,
  approvalRows,
  attendanceTrend,
  currentCycle,
  cycleProgress,
  greeting,
  onLeaveToday,
  peopleActivity,
  rate,
  recommendation,
  summaryPoints,
  taskIcon,
  totalEmployees,
  upcomingTasks,
  NOTHING_URGENT,
  type BriefFacts,
  type DashLeave,
} from "./figures";

const TODAY = "2026-03-10";
const leave = (over: Partial<DashLeave>): DashLeave => ({
  id: "l-0000-ab12",
  status: "approved",
  startDate: TODAY,
  endDate: TODAY,
  leaveTypeName: "Sick",
  employeeName: "Sam",
  ...over,
});

describe("figures", () => {
  it.each([
    [11, "Good morning"],
    [12, "Good afternoon"],
    [17, "Good afternoon"],
    [18, "Good evening"],
  ])("greeting at %s", (h, want) => expect(greeting(h)).toBe(want));

  it("total employees: overview, else analytics, else the list", () => {
    expect(totalEmployees(5, 9, [1])).toBe(5);
    expect(totalEmployees(undefined, 9, [1])).toBe(9);
    expect(totalEmployees(undefined, undefined, [1, 2])).toBe(2);
  });

  it("on leave today: approved and covering today; a leave ending yesterday does not count", () => {
    const list = [
      leave({ id: "a" }),
      leave({ id: "b", startDate: "2026-03-08", endDate: "2026-03-09" }),
      leave({ id: "c", status: "pending" }),
      leave({ id: "d", startDate: "2026-03-09", endDate: "2026-03-11T00:00:00Z" }),
    ];
    expect(onLeaveToday(list, TODAY).map((l) => l.id)).toEqual(["a", "d"]);
  });

  it("no employees: 0 % and 4 % bars; presence counts distinct people with a check-in or a present status", () => {
    expect(rate(3, 0)).toBe(0);
    expect(attendanceTrend([], TODAY, 0).map((d) => [d.rate, d.height])).toEqual(Array(7).fill([0, 4]));
    const recs = [
      { date: TODAY, employeeId: "a", checkInAt: "x", status: "absent" },
      { date: TODAY, employeeId: "a", checkInAt: "y", status: "present" },
      { date: TODAY, employeeId: "b", checkInAt: null, status: "wfh" },
      { date: TODAY, employeeId: "c", checkInAt: null, status: "absent" },
    ];
    const t = attendanceTrend(recs, TODAY, 4);
    expect(t[6]).toEqual({ day: TODAY, weekday: "Tue", rate: 50, height: 50 });
    expect(t[0]!.day).toBe("2026-03-04");
  });

  it("current cycle: the active one ending last, else the latest not closed; progress counts", () => {
    const cycles = [
      { id: "1", name: "H1", status: "active", endDate: "2026-06-30" },
      { id: "2", name: "Q4", status: "active", endDate: "2026-12-31" },
      { id: "3", name: "Old", status: "closed", endDate: "2027-01-01" },
    ];
    expect(currentCycle(cycles)?.name).toBe("Q4");
    expect(currentCycle([cycles[2]!, { id: "4", name: "Draft", status: "draft", endDate: "2026-01-01" }])?.name).toBe("Draft");
    const reviews = ["acknowledged", "submitted", "pending", "in_progress"].map((status, i) => ({ id: String(i), cycleId: "2", status }));
    expect(cycleProgress(cycles[1]!, reviews)).toEqual({ total: 4, completed: 1, submitted: 1, pending: 2, percent: 50 });
  });
});

describe("brief texts", () => {
  const base: BriefFacts = { approvals: 0, onLeave: 0, cycle: null, openReviews: 0, period: null, employees: 0, attendanceRate: 0 };

  it("summary points in order with singular forms; no attendance point without employees", () => {
    expect(summaryPoints(base)).toEqual([]);
    expect(
      summaryPoints({
        approvals: 1,
        onLeave: 1,
        cycle: { id: "c", name: "H1", status: "active" },
        openReviews: 1,
        period: { id: "p", name: "March 2026", status: "hr_review", endDate: "x" },
        employees: 10,
        attendanceRate: 70,
      }),
    ).toEqual([
      "1 request needs your approval.",
      "1 employee is on leave today.",
      'Review cycle "H1" is in progress (1 review open).',
      'Payroll "March 2026" is hr review.',
      "Team attendance is 70% today.",
    ]);
    expect(summaryPoints({ ...base, approvals: 3, onLeave: 2 })).toEqual(["3 requests need your approval.", "2 employees are on leave today."]);
  });

  it("the recommendation with two approvals, one open review in H1 and a paid payroll", () => {
    const text = recommendation({
      approvals: 2,
      cycle: { id: "c", name: "H1", status: "active" },
      openReviews: 1,
      period: { id: "p", name: "March", status: "paid", endDate: "x" },
    });
    expect(text).toBe('Prioritize the 2 pending approvals, and review the 1 outstanding review in "H1".');
  });

  it.each([
    [{ approvals: 1 }, "Prioritize the 1 pending approval."],
    [{ period: { id: "p", name: null, status: "draft", endDate: "x" } }, "Complete the current period payroll review."],
    [
      { approvals: 3, cycle: { id: "c", name: "Q4", status: "active" }, openReviews: 2, period: { id: "p", name: "March", status: "approved", endDate: "x" } },
      'Prioritize the 3 pending approvals, review the 2 outstanding reviews in "Q4", and complete the March payroll review.',
    ],
    [{}, NOTHING_URGENT],
  ])("recommendation %#", (over, want) => expect(recommendation({ ...base, ...over } as BriefFacts)).toBe(want));
});

describe("tables and lists", () => {
  it("one leave request and two corrections fill the approvals table", () => {
    const rows = approvalRows(
      [leave({ id: "lv-1111-ab-cd", status: "manager_approved", startDate: "2026-03-12", endDate: "2026-03-13" }), leave({ id: "x", status: "approved" })],
      [
        { id: "ac-0000-0000-9f3e", date: "2026-03-09", employeeName: "Tara", status: "pending" },
        { id: "c2", date: "2026-03-08", employeeName: "Lena", status: "pending" },
        { id: "c3", date: "2026-03-07", employeeName: "Owen", status: "pending" },
      ],
    );
    expect(rows).toEqual([
      { ref: "LV-ABCD", type: "Sick", employee: "Sam", dates: "12 Mar – 13 Mar", status: "Awaiting HR", kind: "leave" },
      { ref: "AC-9F3E", type: "Attendance Correction", employee: "Tara", dates: "9 Mar", status: "Pending", kind: "correction" },
      { ref: "AC-C2", type: "Attendance Correction", employee: "Lena", dates: "8 Mar", status: "Pending", kind: "correction" },
    ]);
  });

  it("activity within the period, newest first, six at most", () => {
    const now = new Date("2026-03-10T12:00:00Z");
    const emps = [
      { id: "1", firstName: "New", lastName: "Joiner", joiningDate: "2026-03-09T00:00:00Z" },
      { id: "2", firstName: "Old", lastName: "Hand", joiningDate: "2020-01-01" },
    ];
    const leaves = [leave({ id: "l", status: "rejected", employeeName: null, createdAt: "2026-03-10T11:00:00Z" })];
    const reviews = [{ id: "r", status: "submitted", employeeName: "Rita", submittedAt: "2026-03-10T11:58:00Z" }];
    expect(peopleActivity(emps, leaves, reviews, 7, now).map((a) => `${a.who} ${a.what} ${ageOf(a.at, now)}`)).toEqual([
      "Rita submitted a performance review 2 min ago",
      "Someone had a leave request rejected 1 hr ago",
      "New Joiner joined the company 1 day ago",
    ]);
    expect(peopleActivity(emps, [], [], null, now)).toHaveLength(2);
  });

  it("upcoming tasks: four open ones, nearest first, undated last; icons by title", () => {
    const todos = [
      { id: "a", title: "a", dueDate: null },
      { id: "b", title: "b", dueDate: "2026-03-12" },
      { id: "c", title: "c", dueDate: "2026-03-11", completedAt: "x" },
      { id: "d", title: "d", dueDate: "2026-03-11" },
      { id: "e", title: "e", dueDate: "2026-04-01" },
      { id: "f", title: "f", dueDate: "2026-05-01" },
    ];
    expect(upcomingTasks(todos).map((t) => t.id)).toEqual(["d", "b", "e", "f"]);
    expect(["Run payroll", "Performance check", "Send survey", "Policy update", "Lunch"].map(taskIcon)).toEqual([
      "payroll",
      "review",
      "survey",
      "policy",
      "calendar",
    ]);
  });
});
